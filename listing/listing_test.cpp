// The index and bin listing on the test console: the menu, pages of every order, the walk
// across pages and around the order, Select, and printing a page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/listing_fixture.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

// Five wines whose orders all differ; wine 5 has fields longer than their columns, wine 3 an
// empty quantity, price and bin.
const std::vector<ListedWine> kFive = {
    {"BORDEAUX", "CHATEAU MARSAN", "1982", "RED", "FRANCE", "PAUILLAC", "6", "12.50", "A1"},
    {"CHABLIS", "DOMAINE FOREST", "1992", "WHITE", "FRANCE", "BURGUNDY", "12", "9.75", "B2"},
    {"BAROLO", "CONTI", "1985", "RED", "ITALY", "PIEDMONT", "", "", ""},
    {"ZINFANDEL", "ALTA VISTA", "NV", "RED", "USA", "NAPA", "1", "8", "C3"},
    {"CABERNET SAUVIGNON GRAN RESERVA", "BODEGAS DEL MAR Y LA SIERRA", "1990", "RED", "FRANCE", "PAUILLAC", "24",
     "105.00", "D4"},
};

// The blanks put PRODUCER at column 35, VNT. at 58, QUA. at 63, PRICE at 68 and BIN at 76, the
// same columns at which the expected wine lines below start those fields.
const std::string kHeadings =
    "NO.  APPELLATION or VARIETAL" + std::string(6, ' ') + "PRODUCER" + std::string(15, ' ') + "VNT. QUA. PRICE   BIN";

// `count` wines of one producer order: producer "P 001", "P 002", ... in number order.
std::vector<ListedWine> producers(int count, std::string region = "MEDOC") {
  std::vector<ListedWine> wines;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    // The zeros keep text order equal to number order. Unpadded, "P 10" would sort before "P 2"
    // and the tests could not expect the wines in the order they were made.
    std::snprintf(name, sizeof name, "P %03d", i);
    wines.push_back({"BORDEAUX", name, "1985", "RED", "FRANCE", region});
  }
  return wines;
}

using ListingTest = ListingFixture;

// Keys 7, 0 and x are each refused with a beep and 5 leaves for the main menu, so four keys meet
// four drawn menus. The screen checks look at the last of them.
TEST_F(ListingTest, MenuOffersTheFourIndexesAndWaitsForOneToSix) {
  create(kFive);
  const auto next = run("70x5");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->where, Destination::MainMenu);
  EXPECT_EQ(console_.beeps(), 3);
  ASSERT_EQ(waits_.size(), 4u);  // drawn again after every refused key
  EXPECT_EQ(row(3), std::string(30, ' ') + "INDEX and BIN LISTING");
  EXPECT_EQ(last_screen().text(6, 25, 30), "1.  Appellation/Varietal Index");
  EXPECT_EQ(last_screen().text(8, 25, 18), "2.  Producer Index");
  EXPECT_EQ(last_screen().text(10, 25, 26), "3.  Type and Country Index");
  EXPECT_EQ(last_screen().text(12, 25, 17), "4.  Vintage Index");
  EXPECT_EQ(last_screen().text(14, 25, 13), "5.  Main Menu");
  EXPECT_EQ(last_screen().text(16, 25, 20), "6.  Exit the Program");
  EXPECT_EQ(row(20), std::string(24, ' ') + "Select a number from 1 to 6:");
  EXPECT_EQ(last_screen().at(4, 20).ch, 201);  // the frame's corners: rows 4-18, columns 20-59
  EXPECT_EQ(last_screen().at(18, 59).ch, 188);
  EXPECT_TRUE(last_screen().cursor_visible);
  // The prompt's 28 characters fill columns 25 to 52, so the cursor waits one blank after the
  // colon.
  EXPECT_EQ(last_screen().cursor_col, 54);

  EXPECT_EQ(run("6")->where, Destination::ExitScreen);
}

// The x answers the message and not a menu: the single wait shows that the listing menu is not
// offered first, and that one key is enough to leave.
TEST_F(ListingTest, AFileWithoutWinesGivesTheNoWinesMessageAndTheMainMenu) {
  create({});
  const auto next = run("x");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->where, Destination::MainMenu);
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(waits_.size(), 1u);
  EXPECT_EQ(row(1), "There are no wines in this file.");
}

TEST_F(ListingTest, AnIndexSwitchedOffIsRefusedAndTheMenuShownAgain) {
  ControlSettings settings;
  // Slot 2 is the Producer index, the same number as its menu key.
  settings.index_on[2] = 0;
  create(kFive, settings);
  // 2 brings the message, x dismisses it and 5 answers the redrawn menu, which makes three waits.
  // There is one beep in all, so the x is not treated as a wrong menu key.
  const auto next = run("2x5");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->where, Destination::MainMenu);
  EXPECT_EQ(console_.beeps(), 1);
  ASSERT_EQ(waits_.size(), 3u);
  EXPECT_EQ(without_trailing_blanks(waits_[1].row_utf8(1)), "Sorry, the Producer Index is not used in this data file.");
  EXPECT_NE(waits_[2].row_utf8(3).find("INDEX and BIN LISTING"), std::string::npos);
}

TEST_F(ListingTest, AnIndexWithNoWineInAnyBucketShowsTheMenuAgain) {
  // The wines were filed while the Vintage index was off; it is on now but its chains are empty.
  ControlSettings off;
  off.index_on[4] = 0;
  create(kFive, off);
  state_.cellar.control.index_on[4] = 1;
  // 4 finds nothing to list and falls back to the menu, which takes the 5. Unlike an index that is
  // switched off, this gives no beep, and no page prompt is reached.
  const auto next = run("45");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->where, Destination::MainMenu);
  EXPECT_EQ(console_.beeps(), 0);
  EXPECT_TRUE(prompt_screens().empty());
}

struct OrderCase {
  const char* key;
  std::vector<int> numbers;  // down the page; 0 a group line
  const char* prompt;
};

TEST_F(ListingTest, APageOfEachOrderListsItsWinesUnderTheHeadings) {
  // The numbers are the wines' places in kFive, counted from 1. Vintage order runs 1982, 1985,
  // 1990, 1992 and then NV, since letters sort after digits, which gives 1, 3, 5, 2, 4. In the
  // third case a 0 stands before the wines of each type, country and region.
  const std::vector<OrderCase> cases = {
      {"1", {3, 1, 5, 2, 4}, "Appellation/Varietal order.  (S)elect record, (P)rint, (F)orward, (M)enu:"},
      {"2", {4, 5, 1, 3, 2}, "Producer order.  (S)elect record, (P)rint, (F)orward, (M)enu:"},
      {"3", {0, 1, 5, 0, 4, 0, 3, 0, 2}, "Type & Country order.  (S)elect record, (P)rint, (F)orward, (M)enu:"},
      {"4", {1, 3, 5, 2, 4}, "Vintage order.  (S)elect record, (P)rint, (F)orward, (M)enu:"},
  };
  create(kFive);
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.key);
    // Recorded screens pile up from run to run, so those of the case before are dropped; otherwise
    // the check for exactly one prompt would fail from the second case on.
    waits_.clear();
    run(c.key);
    ASSERT_EQ(prompt_screens().size(), 1u);
    // Kept in a local so that the reference to its first screen stays valid through the checks
    // below.
    const auto pages = prompt_screens();
    const Screen& page = pages[0];
    EXPECT_EQ(without_trailing_blanks(page.row_utf8(1)), kHeadings);
    EXPECT_EQ(page.at(1, 1).attr, Attr::of(4, 7));  // Inverse title
    EXPECT_EQ(numbers_on(page), c.numbers);
    EXPECT_EQ(without_trailing_blanks(page.row_utf8(23)), "    " + std::string(c.prompt));
    EXPECT_EQ(page.at(23, 5).attr, Attr::of(14, 1));  // Heading
    EXPECT_EQ(page.cursor_row, 23);
    EXPECT_TRUE(page.cursor_visible);
  }
}

// An appellation is cut to 27 characters and a producer to 22, which still leaves two blanks and
// one blank before the next column.
TEST_F(ListingTest, WineLinesKeepFixedColumnsWhateverTheFieldsHold) {
  create(kFive);
  run("1");
  ASSERT_EQ(prompt_screens().size(), 1u);
  const auto pages = prompt_screens();
  const Screen& page = pages[0];
  // Cut to their columns (wine 5), empty quantity, price and bin (wine 3), and plain fields.
  EXPECT_EQ(without_trailing_blanks(page.row_utf8(2)),
            "3    BAROLO                       CONTI                  1985      $");
  EXPECT_EQ(without_trailing_blanks(page.row_utf8(3)),
            "1    BORDEAUX                     CHATEAU MARSAN         1982 6    $12.50  A1");
  EXPECT_EQ(without_trailing_blanks(page.row_utf8(4)),
            "5    CABERNET SAUVIGNON GRAN RES  BODEGAS DEL MAR Y LA S 1990 24   $105.00 D4");
  // The dollar sign is printed even for wine 3, which has no price, so column 68 must hold it on
  // all five lines.
  for (int r = 2; r <= 6; ++r) EXPECT_EQ(page.text(r, 68, 1), "$") << "row " << r;
}

// Appellation, producer and vintage are all empty here. The wine is still found through the
// producer order, and its quantity stays at column 63: one digit and 61 blanks come before it.
TEST_F(ListingTest, AnEmptyKeyFieldStillLeavesTheLaterColumnsInPlace) {
  create({{"", "", "", "RED", "FRANCE", "", "3", "7.00", "Z9"}});
  run("2");
  ASSERT_EQ(prompt_screens().size(), 1u);
  EXPECT_EQ(without_trailing_blanks(prompt_screens().at(0).row_utf8(2)),
            "1" + std::string(61, ' ') + "3    $7.00   Z9");
}

TEST_F(ListingTest, TypeAndCountryGroupLinesStandInTheHeadingStyle) {
  create(kFive);
  run("3");
  ASSERT_EQ(prompt_screens().size(), 1u);
  const auto pages = prompt_screens();
  const Screen& page = pages[0];
  // Type takes 10 columns and country 11, so the region starts at column 22. Wines 1 and 5 agree
  // in all three fields and share one group line.
  const std::vector<std::string> expected = {
      "RED       FRANCE     PAUILLAC",
      "1    BORDEAUX                     CHATEAU MARSAN         1982 6    $12.50  A1",
      "5    CABERNET SAUVIGNON GRAN RES  BODEGAS DEL MAR Y LA S 1990 24   $105.00 D4",
      "RED       USA        NAPA",
      "4    ZINFANDEL                    ALTA VISTA             NV   1    $8      C3",
      "RED       ITALY      PIEDMONT",
      "3    BAROLO                       CONTI                  1985      $",
      "WHITE     FRANCE     BURGUNDY",
      "2    CHABLIS                      DOMAINE FOREST         1992 12   $9.75   B2",
  };
  // Row 1 holds the headings, so entry 0 is expected on row 2 and the last of the nine on row 10.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(without_trailing_blanks(page.row_utf8(static_cast<int>(i) + 2)), expected[i]) << "line " << i + 1;
  EXPECT_EQ(page.at(2, 1).attr, Attr::of(14, 1));   // group line: Heading
  EXPECT_EQ(page.at(2, 41).attr, Attr::of(14, 1));  // all 41 characters of it
  EXPECT_EQ(page.at(3, 6).attr, Attr::of(15, 1));   // wine line: Normal
}

TEST_F(ListingTest, AGroupLineAtTheTwentiethLineMakesAPageOf21) {
  // One group line and 18 wines fill 19 lines; the next wine's new group is the 20th line and
  // the wine itself the 21st. The next page starts with a group line again.
  std::vector<ListedWine> wines = producers(18, "MEDOC");
  // These become wines 19 to 21. Their producer names repeat those of wines 1 to 3, so it is the
  // region that sets them apart as a second group.
  for (const ListedWine& w : producers(3, "PAUILLAC")) wines.push_back(w);
  create(wines);
  run("3F");
  const auto pages = prompt_screens();
  ASSERT_EQ(pages.size(), 2u);
  const std::vector<int> first = numbers_on(pages[0]);
  ASSERT_EQ(first.size(), 21u);
  // Line n of the page is entry n - 1 here and row n + 1 on the screen: the 20th line is first[19]
  // and row 21.
  EXPECT_EQ(first[19], 0);
  EXPECT_EQ(first[20], 19);
  EXPECT_EQ(without_trailing_blanks(pages[0].row_utf8(21)), "RED       FRANCE     PAUILLAC");
  // The group began on the page before, yet its line is repeated, so wines 20 and 21 still stand
  // under their type, country and region.
  EXPECT_EQ(numbers_on(pages[1]), (std::vector<int>{0, 20, 21}));
  EXPECT_EQ(without_trailing_blanks(pages[1].row_utf8(2)), "RED       FRANCE     PAUILLAC");
}

TEST_F(ListingTest, ForwardPagesThroughTheOrderAndAfterTheLastPageStartsItAgain) {
  create(producers(25));
  run("2FFF");
  const auto pages = prompt_screens();
  ASSERT_EQ(pages.size(), 4u);
  // The 25 wines split into 1 to 20 and 21 to 25, and the third and fourth prompts must show the
  // same two pages again.
  std::vector<int> first(20), second(5);
  for (int i = 0; i < 20; ++i) first[static_cast<std::size_t>(i)] = i + 1;
  for (int i = 0; i < 5; ++i) second[static_cast<std::size_t>(i)] = i + 21;
  EXPECT_EQ(numbers_on(pages[0]), first);
  EXPECT_EQ(numbers_on(pages[1]), second);
  EXPECT_EQ(numbers_on(pages[2]), first);
  EXPECT_EQ(numbers_on(pages[3]), second);
  // Five wines fill rows 2 to 6, so row 7 is the first that would still show a wine of the page
  // before if it were not cleared.
  EXPECT_EQ(without_trailing_blanks(pages[1].row_utf8(7)), "");  // the rest of a short page is clear
  EXPECT_EQ(console_.beeps(), 0);
}

// The order ends exactly on the page's 20th line, the boundary where an empty second page could
// slip in. F must show wines 1 to 20 again instead.
TEST_F(ListingTest, AnExactlyFullLastPageIsFollowedByTheFirstPage) {
  create(producers(20));
  run("2F");
  const auto pages = prompt_screens();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(numbers_on(pages[1]), numbers_on(pages[0]));
  EXPECT_EQ(numbers_on(pages[0]).size(), 20u);
}

TEST_F(ListingTest, ADeletedWineInTheMiddleOfAPageTakesNoLineAndIsNotCounted) {
  create(producers(22));
  mark_deleted_in_place(5);
  // Setting up the file may already have read the inventory, so only the difference over the run
  // is compared.
  const long reads_before = WineFileSetProbe::inventory_reads(*state_.cellar.files);
  run("2");
  ASSERT_EQ(prompt_screens().size(), 1u);
  std::vector<int> expected;
  // Wine 21 moves up into the line that wine 5 gives up, so the page still lists 20 wines.
  for (int i = 1; i <= 21; ++i)
    if (i != 5) expected.push_back(i);
  EXPECT_EQ(numbers_on(prompt_screens()[0]), expected);
  // The 20 listed wines and the skipped one make 21 reads, so wine 22 is not read ahead.
  EXPECT_EQ(WineFileSetProbe::inventory_reads(*state_.cellar.files) - reads_before, 21);  // one read per wine passed
}

TEST_F(ListingTest, WrongKeysAtThePromptBeepAndMenuGoesBackToTheListingMenu) {
  create(kFive);
  // The three keys between 1 and M each beep and bring the prompt back, which with the first
  // showing makes four prompt screens. M then returns to the listing menu, where 5 leaves.
  const auto next = run("1xQ|M5");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->where, Destination::MainMenu);
  EXPECT_EQ(console_.beeps(), 3);
  EXPECT_EQ(prompt_screens().size(), 4u);
  // M, lower case: back at the listing menu.
  waits_.clear();
  run("1m6");
  EXPECT_EQ(prompt_screens().size(), 1u);
  EXPECT_NE(waits_.back().row_utf8(3).find("INDEX and BIN LISTING"), std::string::npos);
}

}  // namespace
}  // namespace corklore::test
