#include "search/record_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/named_case.h"
#include "testing/search_fixture.h"
#include "kit/screen_kit.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

// The shared cellar in Producer order: 138 BODEGAS ALTA 8; 141 CASA NOVA 12; 142 CHATEAU
// ANDRON 10, 7, CHATEAU MARSAN 1, CLOS DU PUY 13; 143 CONTI 3; 148 DOMAINE FOREST 4,
// DOMAINE VERNAY 2; ...

const std::string kFullChoiceRow23 = std::string(9, ' ') + "(E)dit, (P)rint, (T)asting notes, (D)elete, Mar(K),";
const std::string kFullChoiceRow24 = std::string(9, ' ') + "(B)ack, (F)orward, (C)hange search, (M)ain menu:";

std::string criteria(const std::string& lines) { return "|~" + lines + "|"; }

class RecordViewTest : public SearchFixture {
 protected:
  void SetUp() override {
    create(kCellar);
    state_.today = "05/01/24";
  }

  // Every file of the set, for before-and-after comparisons.
  struct Snapshot {
    std::string inventory, tasting, heads, free;
  };
  Snapshot snapshot() const { return {file(".W"), file(".WA"), file(".WPO"), file(".WAV")}; }

  static std::vector<int> records_that_differ(const std::string& a, const std::string& b, int size) {
    std::vector<int> differ;
    const std::size_t records = std::max(a.size(), b.size()) / static_cast<std::size_t>(size);
    for (std::size_t r = 0; r < records; ++r) {
      const std::size_t at = r * static_cast<std::size_t>(size);
      if (a.compare(at, size, b, at, size) != 0) differ.push_back(static_cast<int>(r) + 1);
    }
    return differ;
  }
};

TEST_F(RecordViewTest, ShownWineWithTheFullChoiceLineAndTheFormSwitch) {
  script(console_, "7|");
  run_search_until_script_ends();
  EXPECT_EQ(wine_in_title(console_.screen()), 7);
  EXPECT_EQ(shown_field(3, 28, 14), "CHATEAU ANDRON");
  EXPECT_EQ(row(23), kFullChoiceRow23);
  EXPECT_EQ(row(24), kFullChoiceRow24);
  // The inventory form needs nothing of the tasting record: it is read when a key asks for it.
  EXPECT_EQ(WineFileSetProbe::tasting_reads(*state_.cellar.files), 0);

  script(console_, "7|T");
  run_search_until_script_ends();
  EXPECT_EQ(WineFileSetProbe::tasting_reads(*state_.cellar.files), 1);
  EXPECT_EQ(row(23), std::string(9, ' ') + "(E)dit, (P)rint, (I)nventory, (D)elete, Mar(K),");
  EXPECT_EQ(shown_field(14, 11, 18), "tasted at number 7");

  script(console_, "7|TI");
  run_search_until_script_ends();
  EXPECT_EQ(row(23), kFullChoiceRow23);
  EXPECT_EQ(wine_in_title(console_.screen()), 7);
  EXPECT_EQ(console_.beeps(), 0);
}

TEST_F(RecordViewTest, WrongKeyBeepsAndAsksAgain) {
  script(console_, "7|X");
  run_search_until_script_ends();
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(row(24), kFullChoiceRow24);
}

TEST_F(RecordViewTest, EditOnTheInventoryGoesStraightToTheLineChanges) {
  script(console_, "7|E");
  run_search_until_script_ends();
  EXPECT_EQ(row(22), std::string(18, ' ') + "Enter the number of the line to change,");
  EXPECT_EQ(state_.form.mode, ModeLetter::Record);
}

TEST_F(RecordViewTest, EditOnTheTastingAsksTheTastingChoiceFirst) {
  script(console_, "7|TEX");  // a wrong key asks again without a beep
  run_search_until_script_ends();
  EXPECT_EQ(row(22), std::string(20, ' ') + "(E)dit, (N)ew Tasting, (G)roup Tasting");
  EXPECT_EQ(console_.beeps(), 0);
}

TEST_F(RecordViewTest, VendorOnlyEditRewritesTheWinesTwoRecordsInPlace) {
  const Snapshot before = snapshot();
  const std::string old_record = inventory_record(7);
  const long inventory_writes = WineFileSetProbe::inventory_writes(*state_.cellar.files);
  const long tasting_writes = WineFileSetProbe::tasting_writes(*state_.cellar.files);
  script(console_, "7|E7|NEW SHOP||N");
  run_search_until_script_ends();

  EXPECT_EQ(row(22), std::string(20, ' ') + "Choices: (P)rint, Mar(K), (B)acK, (F)orward,");
  EXPECT_EQ(row(23), std::string(20, ' ') + "(C)hange Search, (M)ain Menu:");
  EXPECT_FALSE(ever_presented(console_, 23, "Updating sort and search indexes."));
  EXPECT_EQ(WineFileSetProbe::inventory_writes(*state_.cellar.files) - inventory_writes, 1);
  EXPECT_EQ(WineFileSetProbe::tasting_writes(*state_.cellar.files) - tasting_writes, 1);

  const Snapshot after = snapshot();
  EXPECT_EQ(records_that_differ(before.inventory, after.inventory, kInventoryRecordSize), std::vector<int>{7});
  EXPECT_EQ(after.tasting, before.tasting);
  EXPECT_EQ(after.heads, before.heads);
  EXPECT_EQ(after.free, before.free);
  // The header as read, the vendor (bytes 139-165) changed, everything else as it was.
  std::string expected = old_record;
  expected.replace(138, 27, std::string("NEW SHOP") + std::string(19, ' '));
  EXPECT_EQ(inventory_record(7), expected);
  expect_sound_set();
}

TEST_F(RecordViewTest, TastingNotesEditLeavesTheInventoryAlone) {
  const Snapshot before = snapshot();
  script(console_, "7|TEE35|lovely and long||N");
  run_search_until_script_ends();
  EXPECT_FALSE(ever_presented(console_, 23, "Updating sort and search indexes."));
  const Snapshot after = snapshot();
  EXPECT_EQ(after.inventory, before.inventory);
  EXPECT_EQ(records_that_differ(before.tasting, after.tasting, kTastingRecordSize), std::vector<int>{7});
  EXPECT_EQ(tasting_record(7).substr(27, 65), "lovely and long" + std::string(50, ' '));
  // The reduced line follows, under the inventory form drawn again.
  EXPECT_EQ(wine_in_title(console_.screen()), 7);
  EXPECT_EQ(row(22), std::string(20, ' ') + "Choices: (P)rint, Mar(K), (B)acK, (F)orward,");
}

TEST_F(RecordViewTest, ReviewQuestionsAlternateUntilOneIsAnsweredNo) {
  script(console_, "7|E|Y");
  run_search_until_script_ends();
  // Y to the tasting notes: the tasting form and, the first time, the tasting choice.
  EXPECT_EQ(row(22), std::string(20, ' ') + "(E)dit, (N)ew Tasting, (G)roup Tasting");

  script(console_, "7|E|YE|Y");
  run_search_until_script_ends();
  // Back on the inventory form, titled for record mode, in the line-change loop.
  EXPECT_EQ(shown_field(1, 11, 25), "Wine #  7  in File CELLAR");
  EXPECT_EQ(row(22), std::string(18, ' ') + "Enter the number of the line to change,");

  script(console_, "7|E|YE|Y|Y");
  run_search_until_script_ends();
  // The tasting choice is offered once per cycle: straight to the line changes now.
  EXPECT_EQ(row(22), std::string(18, ' ') + "Enter the number of the line to change,");
  EXPECT_NE(row(23).find("<RETURN> when OK"), std::string::npos);
}

TEST_F(RecordViewTest, CancelledEditWritesNothingAndShowsTheWineAsStored) {
  const Snapshot before = snapshot();
  script(console_, "7|E7|NEW SHOP|^");
  run_search_until_script_ends();
  const Snapshot after = snapshot();
  EXPECT_EQ(after.inventory, before.inventory);
  EXPECT_EQ(after.tasting, before.tasting);
  EXPECT_EQ(row(24), kFullChoiceRow24);
  EXPECT_EQ(shown_field(8, 28, 11), "CORNER SHOP");
  EXPECT_EQ(state_.form.mode, ModeLetter::Search);
}

TEST_F(RecordViewTest, GroupTastingAveragesAndSaves) {
  // G: the whole tasting form; today's date kept, ESC at the breathing time, then Body by
  // three tasters (2, 3, 2: average 2.3, stored 2).
  script(console_, "7|TEG|~28|232||N");
  run_search_until_script_ends();
  EXPECT_EQ(tasting_record(7).substr(0, 8), "05/01/24");
  EXPECT_EQ(tasting_record(7)[18], '2');  // Body, field 28
  EXPECT_FALSE(state_.form.group_tasting);
  expect_sound_set();
}

TEST_F(RecordViewTest, ProducerEditMovesTheWineAndForwardContinuesFromItsOldPlace) {
  const std::vector<int> appellation = order_on_disk(1), type_country = order_on_disk(3), vintage = order_on_disk(4);
  // Producer search "C": CASA NOVA (12) first; it becomes CRUZ, which files after CONTI.
  script(console_, criteria("2|C|") + "E2|CRUZ||N" + "FFFFFF" + "F");
  run_search_until_script_ends();

  EXPECT_TRUE(ever_presented(console_, 23, "Updating sort and search indexes."));
  for (const Screen& s : console_.presented) {
    if (s.text(23, 21, 34) == "Updating sort and search indexes. ") {
      EXPECT_EQ(s.at(23, 21).attr, Attr::of(20, 7));  // Alert
    }
  }
  // Forward goes on from CASA NOVA's old place (bucket 142 onwards) and meets it again at
  // its new place after CONTI.
  EXPECT_EQ(shown_, (std::vector<int>{12, 12, 10, 7, 1, 13, 3, 12}));
  EXPECT_EQ(row(22), std::string(20, ' ') + "Wine not found. CHOICES: (B)ack,");

  EXPECT_EQ(order_on_disk(2), (std::vector<int>{8, 10, 7, 1, 13, 3, 12, 4, 2, 6, 9, 5, 11}));
  EXPECT_EQ(order_on_disk(1), appellation);
  EXPECT_EQ(order_on_disk(3), type_country);
  EXPECT_EQ(order_on_disk(4), vintage);
  EXPECT_EQ(inventory_record(12).substr(64, 31), "CRUZ" + std::string(27, ' '));
  EXPECT_EQ(inventory_record(12)[0], '1');
  expect_sound_set();
}

TEST_F(RecordViewTest, AppellationEditMovesTheWineInEveryOrderThatUsesIt) {
  // BAROLO (3) becomes ZINFANDEL: last in the Appellation order, later among the 1985
  // vintages, and re-filed in the Producer order with the same neighbours.
  script(console_, "3|E1|ZINFANDEL||N");
  run_search_until_script_ends();
  EXPECT_EQ(order_on_disk(1), (std::vector<int>{10, 13, 7, 1, 2, 6, 12, 4, 5, 9, 11, 8, 3}));
  EXPECT_EQ(order_on_disk(4), (std::vector<int>{1, 7, 6, 3, 8, 13, 2, 10, 9, 4, 12, 5, 11}));
  expect_sound_set();
}

TEST_F(RecordViewTest, DeletingTheHighestAndThenAMiddleWine) {
  const std::string record13 = inventory_record(13);
  script(console_, "13|DD");
  run_search_until_script_ends();
  EXPECT_TRUE(ever_presented(console_, 22, "Wine deleted.  Updating sort and search indexes."));
  EXPECT_EQ(row(22), std::string(20, ' ') + "CHOICES: (B)ack, (F)orward, (C)hange search,");
  EXPECT_EQ(row(23), std::string(20, ' ') + "(M)ain menu:");
  EXPECT_EQ(int_record(".WPO", kWineCountEntry), 12);
  EXPECT_EQ(int_record(".WPO", kHighestNumberEntry), 12);
  EXPECT_EQ(int_record(".WAV", 1), 2);
  EXPECT_EQ(int_record(".WAV", 2), 13);
  EXPECT_EQ(inventory_record(13), std::string(kHeaderSize, '0') + record13.substr(kHeaderSize));
  expect_sound_set();

  script(console_, "7|KDD");  // marked first: the number stays in the marked list
  run_search_until_script_ends();
  EXPECT_EQ(state_.memory.marked, std::vector<int>{7});
  EXPECT_EQ(int_record(".WPO", kWineCountEntry), 11);
  EXPECT_EQ(int_record(".WPO", kHighestNumberEntry), 12);  // a middle number leaves it
  EXPECT_EQ(int_record(".WAV", 1), 3);
  EXPECT_EQ(int_record(".WAV", 3), 7);
  EXPECT_EQ(state_.cellar.heads.wine_count(), 11);
  expect_sound_set();
  for (int index = 1; index <= 4; ++index) {
    const std::vector<int> order = order_on_disk(index);
    EXPECT_EQ(order.size(), 11u) << "index " << index;
    EXPECT_EQ(std::count(order.begin(), order.end(), 7), 0) << "index " << index;
    EXPECT_EQ(std::count(order.begin(), order.end(), 13), 0) << "index " << index;
  }
}

TEST_F(RecordViewTest, ForwardAfterADeleteAndBackPassingOverIt) {
  // Appellation "B": 3, 10, 13, 7; delete 7; Forward shows 1 (7's old next); Back passes
  // over 7 to 13.
  script(console_, criteria("1|B|") + "FFF" + "DD" + "F" + "B");
  run_search_until_script_ends();
  EXPECT_EQ(shown_, (std::vector<int>{3, 10, 13, 7, 1, 13}));
  expect_sound_set();
}

TEST_F(RecordViewTest, BackAtTheSecondDialogToAWineDeletedMeanwhile) {
  // BAROLO is the only BA wine: deleted, Forward ends the search; B finds it deleted with no
  // earlier wine, so the screen is cleared and the after-delete choices are given.
  script(console_, criteria("1|BA|") + "DD" + "F" + "B");
  run_search_until_script_ends();
  EXPECT_EQ(shown_, std::vector<int>{3});
  EXPECT_EQ(row(22), std::string(20, ' ') + "CHOICES: (B)ack, (F)orward, (C)hange search,");
  EXPECT_EQ(row(23), std::string(20, ' ') + "(M)ain menu:");
}

TEST_F(RecordViewTest, DeleteAnsweredWithAnotherKeyKeepsTheWine) {
  script(console_, "7|Dd");  // a lower-case d deletes too
  run_search_until_script_ends();
  EXPECT_EQ(row(22), std::string(20, ' ') + "CHOICES: (B)ack, (F)orward, (C)hange search,");
  const Snapshot before = snapshot();
  script(console_, "8|DX");
  run_search_until_script_ends();
  EXPECT_EQ(row(24), kFullChoiceRow24);
  const Snapshot after = snapshot();
  EXPECT_EQ(after.inventory, before.inventory);
  EXPECT_EQ(after.heads, before.heads);
  EXPECT_EQ(after.free, before.free);
}

// A write-protected file of the set: the delete is refused before anything is written, in a
// line of its own under the wine on show, and the record view goes on where it was.
TEST_F(RecordViewTest, ADeleteOnAWriteProtectedSetSaysWhyAndKeepsTheWine) {
  const std::string protected_file = dir_.file(std::string(kBase) + ".WPO");
  std::filesystem::permissions(protected_file, std::filesystem::perms::owner_read);
  const Snapshot before = snapshot();
  script(console_, "8|DD");
  run_search_until_script_ends();
  EXPECT_EQ(wine_in_title(console_.screen()), 8);
  const std::string why = "Nothing was deleted: " + std::string(kBase) + ".WPO is write-protected.";
  EXPECT_EQ(row(22), std::string(centred_column(static_cast<int>(why.size())) - 1, ' ') + why);
  EXPECT_EQ(row(24), std::string(26, ' ') + "Press any key to continue:");
  EXPECT_FALSE(std::filesystem::exists(dir_.file(std::string(kBase) + ".WJ")));
  script(console_, "8|DD ");
  run_search_until_script_ends();
  EXPECT_EQ(row(24), kFullChoiceRow24);
  EXPECT_EQ(wine_in_title(console_.screen()), 8);
  const Snapshot after = snapshot();
  EXPECT_EQ(after.inventory, before.inventory);
  EXPECT_EQ(after.heads, before.heads);
  EXPECT_EQ(after.free, before.free);
  std::filesystem::permissions(protected_file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(RecordViewTest, AfterDeleteChoices) {
  // No earlier wine: B gives the same choices, a wrong key beeps; C starts a new search.
  script(console_, "13|DDBX");
  run_search_until_script_ends();
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(row(22), std::string(20, ' ') + "CHOICES: (B)ack, (F)orward, (C)hange search,");
  script(console_, "12|DDC");
  run_search_until_script_ends();
  EXPECT_EQ(row(20), std::string(20, ' ') + "Wines are numbered from 1 to  11 .");
  script(console_, "5|DDM");
  const auto left = run_search_until_script_ends();
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->where, Destination::MainMenu);
}

TEST_F(RecordViewTest, MarkFiftyTimesThenRefuse) {
  script(console_, "1|K");
  run_search_until_script_ends();
  EXPECT_EQ(shown_field(20, 52, 6), "MARKED");
  EXPECT_EQ(console_.screen().at(20, 52).attr, Attr::of(4, 7));  // Title
  EXPECT_EQ(state_.memory.marked, std::vector<int>{1});

  state_.memory.marked.clear();
  script(console_, "1|" + std::string(51, 'K'));
  run_search_until_script_ends();
  EXPECT_EQ(state_.memory.marked, std::vector<int>(kMaxMarked, 1));
  EXPECT_EQ(row(22), std::string(20, ' ') + "No more Wines may be marked.  Press");
  EXPECT_EQ(row(23), std::string(20, ' ') + "any key to continue:");
  script(console_, "2|K ");
  run_search_until_script_ends();
  EXPECT_EQ(state_.memory.marked.size(), static_cast<std::size_t>(kMaxMarked));
  EXPECT_EQ(row(24), kFullChoiceRow24);  // after the key, the choice line again
}

TEST_F(RecordViewTest, ReducedChoiceLineKeys) {
  // After a save: K marks, B with no earlier wine and a wrong key give the line again.
  script(console_, "7|E7|X||NKBX");
  run_search_until_script_ends();
  EXPECT_EQ(state_.memory.marked, std::vector<int>{7});
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(row(22), std::string(20, ' ') + "Choices: (P)rint, Mar(K), (B)acK, (F)orward,");
  // F goes on by wine number.
  script(console_, "7|E7|X||NF");
  run_search_until_script_ends();
  EXPECT_EQ(wine_in_title(console_.screen()), 8);
}

TEST_F(RecordViewTest, PrintWithoutAPrinterBeeps) {
  state_.cellar.control.printer_flag = 'N';
  script(console_, "7|P");
  run_search_until_script_ends();
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(state_.form.mode, ModeLetter::Search);
  EXPECT_EQ(row(24), kFullChoiceRow24);
  EXPECT_TRUE(printer_.bytes().empty());
}

TEST_F(RecordViewTest, PrintOpensThePromptAndEndPrintComesBackToTheChoices) {
  script(console_, "7|P");
  run_search_until_script_ends();
  EXPECT_EQ(row(24), std::string(14, ' ') + "Tasting with Inventory, (6)Bin Listing, (7)End Print:");
  EXPECT_EQ(state_.form.mode, ModeLetter::FoundWine);

  script(console_, "7|P67");
  run_search_until_script_ends();
  EXPECT_EQ(console_.beeps(), 0);
  EXPECT_EQ(state_.form.mode, ModeLetter::Search);
  EXPECT_EQ(row(24), kFullChoiceRow24);
  ASSERT_EQ(printer_.jobs.size(), 1u);
  EXPECT_EQ(printer_.lines().size(), 5u);  // the bin line, two empty lines, two at End Print
  EXPECT_EQ(printer_.lines()[0].substr(0, 14), "7    BORDEAUX ");
}

// The printer failing in the middle of a layout: the user is told the printer is not ready,
// then sees the wine as before; nothing on disk or in the search's memory changes.
TEST_F(RecordViewTest, PrinterFailureTellsTheUserAndShowsTheWineAgainUnchanged) {
  const Snapshot before = snapshot();
  printer_faults_.fail_from(3, PrinterCondition::no_response);
  std::vector<std::string> message_rows;
  const auto record_choice_lines = console_.on_wait;
  console_.on_wait = [&](const Screen& s) {
    record_choice_lines(s);
    message_rows.push_back(trimmed_row(s, 1) + "|" + trimmed_row(s, 14));
  };
  script(console_, "7|TKP3 ");
  run_search_until_script_ends();
  ASSERT_GE(message_rows.size(), 2u);
  EXPECT_EQ(message_rows[message_rows.size() - 2], std::string(26, ' ') + "The printer is not turned on.|" +
                                                       std::string(26, ' ') + "Press any key to continue:");
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(row(23), std::string(9, ' ') + "(E)dit, (P)rint, (I)nventory, (D)elete, Mar(K),");
  EXPECT_EQ(shown_field(14, 11, 18), "tasted at number 7");
  EXPECT_EQ(state_.form.mode, ModeLetter::Search);
  EXPECT_EQ(state_.print.destination, PrintDestination::Screen);
  EXPECT_EQ(state_.memory.marked, std::vector<int>{7});
  EXPECT_EQ(printer_.lines().size(), 2u);  // the two lines written before the failure
  const Snapshot after = snapshot();
  EXPECT_EQ(after.inventory, before.inventory);
  EXPECT_EQ(after.tasting, before.tasting);
  EXPECT_EQ(after.heads, before.heads);
}

}  // namespace
}  // namespace corklore::test
