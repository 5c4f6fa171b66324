// Whole print runs from the printer menu, on the test console with a recording printer: which
// wines are printed, in which order, how often, and what stands at the top of a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "testing/print_fixture.h"
#include "testing/print_keys.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

class PrintRunTest : public PrintFixture {
 protected:
  void SetUp() override { create(kCellar); }

  // The wines whose heading lines stand on the paper, in order.
  std::vector<int> wines_on_paper(const std::vector<int>& candidates) {
    std::vector<int> printed;
    std::map<std::string, int> by_heading;
    for (int n : candidates) by_heading[heading_of(n)] = n;
    for (const std::string& line : paper())
      if (auto it = by_heading.find(line); it != by_heading.end()) printed.push_back(it->second);
    return printed;
  }
  std::vector<int> all_wines() {
    std::vector<int> all;
    for (int n = 1; n <= static_cast<int>(kCellar.size()); ++n) all.push_back(n);
    return all;
  }

  Screen start_screen_;
};

TEST_F(PrintRunTest, EachIndexOrderPrintsEveryWineInItsOrder) {
  for (int index = 1; index <= 4; ++index) {
    SCOPED_TRACE(index);
    printer_.jobs.clear();
    run_menu(std::to_string(index) + "|" + kNoCriteria + PrinterRun{}.keys());
    EXPECT_EQ(wines_on_paper(all_wines()), order_on_disk(index));
  }
}

TEST_F(PrintRunTest, ProducerCriterionPrintsOnlyItsWinesAndMatchesTheOtherCriteria) {
  // HILL CREST made wines 6 (1985) and 9 (1991); the vintage criterion keeps only 9.
  run_menu(std::string("2|") + "~2|HILL|3|1990|1995||" + PrinterRun{}.keys());
  EXPECT_EQ(wines_on_paper(all_wines()), std::vector<int>({9}));
}

TEST_F(PrintRunTest, CtrlQInTheCriteriaEntryGoesBackToTheMenuWithNothingPrinted) {
  run_menu("1|^");
  EXPECT_TRUE(printer_.bytes().empty());
  EXPECT_EQ(row(1).find("PRINTER MENU") != std::string::npos, true);
}

// Appellations beginning with BO share the bucket of B with a second letter from M to R with
// BRUNELLO; the run prints the BO wines and stops at the first wine past BO.
TEST_F(PrintRunTest, AppellationCriterionWalksOneBucketAndStopsPastTheCriterion) {
  const int brunello = add({"BRUNELLO", "ALTESINO", "1990", "RED", "ITALY", "MONTALCINO"});
  const int bonnezeaux = add({"BONNEZEAUX", "CHATEAU FESLES", "1989", "WHITE", "FRANCE", "ANJOU"});
  const int bourgueil = add({"BOURGUEIL", "DOMAINE AMIRAULT", "1990", "RED", "FRANCE", "TOURAINE"});
  add({"BOURGOGNE", "ROUX PERE", "1991", "RED", "FRANCE", "BURGUNDY"});
  state_.cellar.files->reopen();
  const long reads_before = WineFileSetProbe::inventory_reads(*state_.cellar.files);

  run_menu(std::string("1|") +
           "~1|BO|"
           "|" +
           PrinterRun{}.keys());
  const long reads = WineFileSetProbe::inventory_reads(*state_.cellar.files) - reads_before;

  // BONNEZEAUX, BORDEAUX (1 and 7), BOURGOGNE, BOURGUEIL; never BRUNELLO.
  std::vector<int> bo;
  for (int n : order_on_disk(1)) {
    const std::string a = heading_of(n).substr(4, 2);
    if (a == "BO") bo.push_back(n);
  }
  ASSERT_EQ(bo.size(), 5u);
  std::vector<int> candidates = all_wines();
  for (int n : {brunello, bonnezeaux, bourgueil, bourgueil + 1}) candidates.push_back(n);
  EXPECT_EQ(wines_on_paper(candidates), bo);
  // The five BO wines and BRUNELLO, which ends the walk, are all that is read.
  EXPECT_EQ(reads, 6);
}

// Type & Country order with only a type visits the ten buckets of that type, country OTHER
// included, and nothing of another type.
TEST_F(PrintRunTest, TypeOnlyCriterionVisitsEveryCountryOfThatType) {
  const int chile = add({"SAUVIGNON BLANC", "VINA SOL", "1993", "WHITE", "CHILE", "CASABLANCA"});
  state_.cellar.files->reopen();
  run_menu(std::string("3|") +
           "~4|2|"
           "|" +
           PrinterRun{}.keys());
  std::vector<int> candidates = all_wines();
  candidates.push_back(chile);
  std::vector<int> printed = wines_on_paper(candidates);
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, std::vector<int>({4, 9, chile}));
}

TEST_F(PrintRunTest, CountryOnlyCriterionVisitsThatCountryUnderEveryType) {
  run_menu(std::string("3|") +
           "~5|5"
           "|" +
           PrinterRun{}.keys());  // SPAIN
  std::vector<int> printed = wines_on_paper(all_wines());
  EXPECT_EQ(printed, std::vector<int>({8, 12}));  // RED before SPARKLING
}

TEST_F(PrintRunTest, OrderOfEntrySkipsADeletedWineInsideTheRange) {
  delete_wine(3);
  run_menu(std::string("6|") + "2|5|" + PrinterRun{}.keys());
  EXPECT_EQ(wines_on_paper(all_wines()), std::vector<int>({2, 4, 5}));
}

TEST_F(PrintRunTest, OrderOfEntryAsksNumbersAsWideAsTheHighestAndWithinRange) {
  // 13 wines: two-character entries. 0 and 14 are asked again, an end before the start too.
  run_menu(std::string("6|") + "0|14|12|5|13|" + PrinterRun{}.keys());
  EXPECT_EQ(wines_on_paper(all_wines()), std::vector<int>({12, 13}));
}

TEST_F(PrintRunTest, OrderOfEntryShowsTheRangeAndCtrlQLeavesIt) {
  console_.on_wait = [this](const Screen& s) {
    if (s.row_utf8(6).find("Start printing with wine # ") != std::string::npos) start_screen_ = s;
  };
  run_menu("6|^");
  EXPECT_EQ(trimmed_row(start_screen_, 1), std::string(20, ' ') + "Wines are numbered from 1 TO  13");
  // The entry after the prompt holds two characters.
  EXPECT_EQ(start_screen_.text(6, 48, 3), "** ");
  EXPECT_TRUE(printer_.bytes().empty());
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

TEST_F(PrintRunTest, MarkedWinesInMarkingOrderTwiceMarkedTwiceDeletedPassedOver) {
  state_.memory.marked = {7, 3, 11, 7};
  delete_wine(11);
  run_menu(std::string("5|") + PrinterRun{}.keys());
  EXPECT_EQ(wines_on_paper(all_wines()), std::vector<int>({7, 3, 7}));
}

TEST_F(PrintRunTest, NoMarkedWinesAndNoWinesAreSaidSo) {
  run_menu("5|");
  EXPECT_EQ(row(1), std::string(20, ' ') + "There are no marked wines.  Press");
  EXPECT_EQ(row(3), std::string(20, ' ') + "any key to continue:");
}

TEST_F(PrintRunTest, ClearMarkedWinesEmptiesTheList) {
  state_.memory.marked = {1, 2};
  run_menu("8|");
  EXPECT_TRUE(state_.memory.marked.empty());
  EXPECT_EQ(row(1), std::string(20, ' ') + "Wines are no longer marked.  Press any");
  EXPECT_EQ(row(3), std::string(20, ' ') + "key to continue:");
}

// Copies: the heading and criteria block of an index-order run stand only before the first
// copy; a range or marked run prints its heading before each copy. Each copy prints the same
// wines.
TEST_F(PrintRunTest, CopiesRepeatTheWinesAndTheHeadingByKindOfRun) {
  state_.today = "12/22/26";
  const std::string index_heading = "    File: CELLAR -- Printed in Producer order.  -- Date: 12/22/26";
  const std::string range_heading = "    File: CELLAR -- Printed in Record Number order.  -- Date: 12/22/26";
  const std::string marked_heading = "    File: CELLAR -- Printed in Marked Records order.  -- Date: 12/22/26";
  state_.memory.marked = {5, 2};
  struct Case {
    std::string keys, heading;
    std::vector<int> wines;
    int headings;
  };
  const std::vector<Case> cases = {
      {"2|~2|HILL||", index_heading, {6, 9, 6, 9}, 1},
      {"6|2|3|", range_heading, {2, 3, 2, 3}, 2},
      {"5|", marked_heading, {5, 2, 5, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    printer_.jobs.clear();
    PrinterRun run;
    run.copies = "2";
    run.heading = 'Y';
    run_menu(c.keys + run.keys());
    EXPECT_EQ(wines_on_paper(all_wines()), c.wines);
    std::vector<std::string> lines = paper();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.heading), c.headings);
    // Without the heading, nothing of it.
    printer_.jobs.clear();
    run.heading = 'N';
    run_menu(c.keys + run.keys());
    EXPECT_EQ(wines_on_paper(all_wines()), c.wines);
    lines = paper();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.heading), 0);
  }
}

// The copies of an earlier printer run do not carry over to the screen: one pass is shown,
// and nothing goes to the printer. (The earlier run was cancelled at its first pause, so its
// copy counter still stands at 1.)
TEST_F(PrintRunTest, AScreenRunShowsOnePassWhateverCopiesWereAskedBefore) {
  PrinterRun on_paper;
  on_paper.copies = "3";
  on_paper.pause = 'Y';
  run_menu("6|2|3|" + on_paper.keys() + "X");
  ASSERT_EQ(state_.print.copies, 3);
  const std::string paper_before = printer_.bytes();

  std::vector<std::string> shown;
  console_.on_wait = [&shown](const Screen& s) {
    const std::string title = s.text(1, 11, 25);
    if (title.rfind("Wine #", 0) == 0) shown.push_back(title);
  };
  PrinterRun on_screen;
  on_screen.destination = 'S';
  run_menu("6|2|3|" + on_screen.keys() + "||||");
  EXPECT_EQ(shown, std::vector<std::string>({"Wine #  2  in File CELLAR", "Wine #  3  in File CELLAR"}));
  EXPECT_EQ(printer_.bytes(), paper_before);
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

TEST_F(PrintRunTest, IndexHeadingListsTheCriteriaByLabel) {
  state_.today = "12/22/26";
  PrinterRun run;
  run.heading = 'Y';
  run.one_per_page = 'Y';
  run_menu(std::string("2|") +
           "~2|HILL|7|SHOP|"
           "|" +
           run.keys());
  const std::vector<std::string> lines = paper();
  ASSERT_GE(lines.size(), 8u);
  const std::vector<std::string> top(lines.begin(), lines.begin() + 7);
  EXPECT_EQ(top, std::vector<std::string>({
                     "    File: CELLAR -- Printed in Producer order.  -- Date: 12/22/26",
                     "    Record Selection Criteria",
                     "    " + std::string(55, '-'),
                     "    Producer:           HILL",
                     "    Vendor:             SHOP",
                     "",
                     "",
                 }));
  EXPECT_EQ(lines[7], heading_of(6));
}

TEST_F(PrintRunTest, RangeHeadingNamesTheNumbers) {
  state_.today = "";
  PrinterRun run;
  run.heading = 'Y';
  run.one_per_page = 'Y';
  run_menu(std::string("6|") + "2|3|" + run.keys());
  const std::vector<std::string> lines = paper();
  ASSERT_GE(lines.size(), 5u);
  const std::vector<std::string> top(lines.begin(), lines.begin() + 5);
  EXPECT_EQ(top, std::vector<std::string>({
                     "    File: CELLAR -- Printed in Record Number order.  -- Date: ",
                     "    Records  2  to  3 ",
                     "",
                     "",
                     heading_of(2),
                 }));
}

TEST_F(PrintRunTest, TastingLayoutsReadTheTastingAndInventoryDoesNot) {
  struct Case {
    char layout;
    long tastings;
  };
  for (const Case c : {Case{'1', 0}, Case{'2', 2}, Case{'3', 2}, Case{'6', 0}}) {
    SCOPED_TRACE(c.layout);
    const long before = WineFileSetProbe::tasting_reads(*state_.cellar.files);
    PrinterRun run;
    run.layout = c.layout;
    run_menu(std::string("6|") + "2|3|" + run.keys());
    EXPECT_EQ(WineFileSetProbe::tasting_reads(*state_.cellar.files) - before, c.tastings);
  }
}

TEST_F(PrintRunTest, WineNumberEndsEachWineHeading) {
  PrinterRun run;
  run.wine_number = 'Y';
  run.one_per_page = 'Y';
  run.lines = "12";
  run_menu(std::string("6|") + "12|13|" + run.keys());
  const std::vector<std::string> lines = paper();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], heading_of(12) + "  #12");
  EXPECT_EQ(lines[12], heading_of(13) + "  #13");
}

TEST_F(PrintRunTest, BlankTastingFormsPrintOneFormPerCopyInTheColourAsked) {
  PrinterRun run;
  run.layout = 0;  // no layout menu, no destination question
  run.copies = "3";
  run.one_per_page = 'Y';
  run.lines = "37";
  run_menu(std::string("7|") + "2" + run.keys());  // white
  const std::vector<std::string> lines = paper();
  ASSERT_EQ(lines.size(), 3u * 37);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_NE(std::find_if(lines.begin(), lines.begin() + 37,
                         [](const std::string& l) { return l.find("(1)Yellow-Green") != std::string::npos; }),
            lines.begin() + 37);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 37),
            std::vector<std::string>(lines.begin() + 37, lines.begin() + 74));
}

TEST_F(PrintRunTest, CtrlQBetweenWinesEndsTheRunWithinAWine) {
  // After the first line of the second wine, CTRL-Q is pressed: that wine is finished and no
  // other follows.
  class PressingPrinter : public Printer {
   public:
    PressingPrinter(Printer& inner, TestConsole& console, std::string trigger)
        : inner_(inner), console_(console), trigger_(std::move(trigger)) {}
    void write(std::string_view bytes) override {
      inner_.write(bytes);
      if (bytes.substr(0, trigger_.size()) == trigger_) console_.while_busy(keys::kCtrlQ);
    }
    void end_job() override { inner_.end_job(); }

   private:
    Printer& inner_;
    TestConsole& console_;
    std::string trigger_;
  };
  PressingPrinter pressing(printer_, console_, heading_of(3));
  AppState state(console_, *disk_, pressing);
  state.cellar.control = state_.cellar.control;
  state.cellar.heads = state_.cellar.heads;
  state.cellar.files = std::move(state_.cellar.files);
  script(console_, std::string("6|") + "2|13|" + PrinterRun{}.keys());
  try {
    printer_menu(state);
  } catch (const KeyScriptEnded&) {}
  state_.cellar.files = std::move(state.cellar.files);
  EXPECT_EQ(wines_on_paper(all_wines()), std::vector<int>({2, 3}));
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

// A run that finds no wine still hears CTRL-Q between its copies: the empty pages stop.
TEST_F(PrintRunTest, CtrlQStopsTheCopiesOfARunThatFindsNoWine) {
  PrinterRun run;
  run.copies = "9";
  run_menu("2|~2|NOBODY||" + run.keys());
  const std::size_t all_copies = paper().size();
  printer_.jobs.clear();
  script(console_, "2|~2|NOBODY||" + run.keys());
  console_.while_busy(keys::kCtrlQ);
  try {
    printer_menu(state_);
  } catch (const KeyScriptEnded&) {}
  EXPECT_TRUE(wines_on_paper(all_wines()).empty());
  EXPECT_LT(paper().size() * 4, all_copies) << "the first copy's page, not nine";
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

TEST_F(PrintRunTest, OtherKeysPressedDuringARunAreDropped) {
  script(console_, std::string("6|") + "2|4|" + PrinterRun{}.keys());
  console_.while_busy("X").while_busy("Y");
  try {
    printer_menu(state_);
  } catch (const KeyScriptEnded&) {}
  EXPECT_EQ(wines_on_paper(all_wines()), std::vector<int>({2, 3, 4}));
  EXPECT_EQ(console_.keys_left(), 0u);
}

TEST_F(PrintRunTest, CtrlQAtTheStartPromptPrintsNothing) {
  PrinterRun run;
  run.begin = "^";
  run_menu(std::string("6|") + "1|13|" + run.keys());
  EXPECT_TRUE(printer_.bytes().empty());
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

}  // namespace
}  // namespace corklore::test
