// Printing a listing page (P) and choosing a wine from it (S).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/listing_fixture.h"

namespace corklore::test {
namespace {

const std::vector<ListedWine> kThree = {
    {"BORDEAUX", "CHATEAU MARSAN", "1982", "RED", "FRANCE", "PAUILLAC", "6", "12.50", "A1"},
    {"CHABLIS", "DOMAINE FOREST", "1992", "WHITE", "FRANCE", "BURGUNDY", "12", "9.75", "B2"},
    {"MEDOC", "CHATEAU ANDRON", "1985", "RED", "FRANCE", "PAUILLAC", "", "", ""},
};

const std::string kBordeaux = "BORDEAUX                     CHATEAU MARSAN         1982 6    $12.50  A1  ";
const std::string kChablis = "CHABLIS                      DOMAINE FOREST         1992 12   $9.75   B2  ";
// An empty price still fills its seven columns.
const std::string kMedoc = "MEDOC                        CHATEAU ANDRON         1985      $       ";

using ListingPrintTest = ListingFixture;

TEST_F(ListingPrintTest, ATypeAndCountryPagePutsAnEmptyLineBeforeEveryGroupLine) {
  create(kThree);
  state_.cellar.printer_line_ending = "\n";
  run("3P");
  ASSERT_EQ(recorder_.jobs.size(), 1u);  // the whole page, one job
  const std::vector<std::string> expected = {
      "", "RED       FRANCE     PAUILLAC            ", " 1   " + kBordeaux, " 3   " + kMedoc,
      "", "WHITE     FRANCE     BURGUNDY            ", " 2   " + kChablis,
  };
  EXPECT_EQ(recorder_.lines(), expected);
  EXPECT_EQ(recorder_.jobs[0].substr(0, 45), "\n\rRED       FRANCE     PAUILLAC            \n\r");
  EXPECT_EQ(console_.beeps(), 0);
  const auto pages = prompt_screens();
  ASSERT_EQ(pages.size(), 2u);  // the prompt again, over the same page
  EXPECT_EQ(pages[1], pages[0]);
}

TEST_F(ListingPrintTest, OtherOrdersPrintOneLinePerWineWithoutHeadings) {
  create(kThree);
  run("2P");
  const std::vector<std::string> expected = {" 3   " + kMedoc, " 1   " + kBordeaux, " 2   " + kChablis};
  EXPECT_EQ(recorder_.lines(), expected);
  EXPECT_EQ(recorder_.bytes().find('\n'), std::string::npos);  // the printer feeds lines itself
}

TEST_F(ListingPrintTest, AFourDigitWineNumberPushesItsTextToColumn6OfTheNextLine) {
  create(kThree);
  add({"ZINFANDEL", "ALTA VISTA", "NV", "RED", "USA", "NAPA", "1", "8", "C3"}, 1234);
  add({"ZWEIGELT", "ALTA VISTA", "1990", "RED", "OTHER", "BURGENLAND", "2", "11", "C4"}, 123);
  run("2P");
  const std::string zinfandel = "ZINFANDEL                    ALTA VISTA             NV   1    $8      C3  ";
  const std::string zweigelt = "ZWEIGELT                     ALTA VISTA             1990 2    $11     C4  ";
  const std::vector<std::string> expected = {" 1234 ",         "     " + zinfandel, " 123 " + zweigelt,
                                             " 3   " + kMedoc, " 1   " + kBordeaux, " 2   " + kChablis};
  EXPECT_EQ(recorder_.lines(), expected);
  // On the screen the number stands alone at column 1 and the text at column 6.
  const auto pages = prompt_screens();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages[0].text(2, 1, 80), "1234 " + zinfandel + " ");
  EXPECT_EQ(pages[0].text(3, 1, 80), "123  " + zweigelt + " ");
}

// A printer that fails while the page prints: the message with its reason below it, then the
// page again at its prompt.
TEST_F(ListingPrintTest, APrinterFailureIsToldWithItsReasonAndThePageComesBack) {
  create(kThree);
  printer_.fail_from(2);
  run("1PX");
  const auto told = std::find_if(waits_.begin(), waits_.end(), [](const Screen& s) {
    return s.row_utf8(1).find("The printer is not turned on.") != std::string::npos;
  });
  ASSERT_NE(told, waits_.end());
  EXPECT_EQ(without_trailing_blanks(told->row_utf8(2)), std::string(24, ' ') + "printer fault injected by a test");
  EXPECT_EQ(told->at(2, 25).attr, Attr::of(15, 1));
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(prompt_screens().size(), 2u);  // the page before and after
  EXPECT_EQ(prompt_screens().back().text(2, 1, 5), "1    ");
}

// "N", or a hand-typed "n", on the control file's first line means no printer.
class ListingNoPrinterTest : public ListingFixture, public ::testing::WithParamInterface<char> {};

TEST_P(ListingNoPrinterTest, PrintBeepsAndSendsNothing) {
  ControlSettings settings;
  settings.printer_flag = GetParam();
  create(kThree, settings);
  run("1P");
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_TRUE(recorder_.bytes().empty());
  EXPECT_EQ(prompt_screens().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Flags, ListingNoPrinterTest, ::testing::Values('N', 'n'),
                         [](const auto& info) { return std::string("Flag") + info.param; });

// Only "N" (small or capital) on the control file's first line means no printer, as the
// printer setup shows it and as the record view, the printer menu and the supplement reader
// take it: any other flag prints the page.
class ListingPrinterFlagTest : public ListingFixture, public ::testing::WithParamInterface<char> {};

TEST_P(ListingPrinterFlagTest, AnyFlagButNPrintsThePage) {
  ControlSettings settings;
  settings.printer_flag = GetParam();
  create(kThree, settings);
  run("1P");
  EXPECT_EQ(console_.beeps(), 0);
  EXPECT_EQ(recorder_.lines().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Flags, ListingPrinterFlagTest, ::testing::Values('Y', 'y', 'X'),
                         [](const auto& info) { return std::string("Flag") + info.param; });

struct SelectCase {
  const char* typed;
  bool accepted;
};

TEST_F(ListingPrintTest, SelectTakesOnlyANumberFromOneToTheHighest) {
  const std::vector<SelectCase> cases = {
      {"0|", false}, {"4|", false}, {"|", false}, {"A|", false}, {"^", false}, {"3|", true}, {"1~", true},
  };
  create(kThree);
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.typed);
    waits_.clear();
    const int beeps_before = console_.beeps();
    state_.memory.history[1] = {2, 131};
    const auto next = run(std::string("1S") + c.typed);
    if (c.accepted) {
      ASSERT_TRUE(next.has_value());
      EXPECT_EQ(next->where, Destination::ShowWineByNumber);
      EXPECT_EQ(next->wine, c.typed[0] - '0');
      EXPECT_EQ(state_.memory.history[1].wine, 0);  // the viewing history starts empty
      EXPECT_EQ(console_.beeps(), beeps_before);
    } else {
      EXPECT_FALSE(next.has_value());
      EXPECT_EQ(console_.beeps(), beeps_before + 1);
      EXPECT_EQ(prompt_screens().size(), 2u);  // the prompt again
    }
  }
}

TEST_F(ListingPrintTest, TheWineNumberEntryIsAsWideAsTheHighestNumber) {
  create(kThree);
  add({"ZINFANDEL", "ALTA VISTA", "NV", "RED", "USA", "NAPA"}, 1234);
  const auto next = run("1S12345|");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->where, Destination::ShowWineByNumber);
  EXPECT_EQ(next->wine, 1234);  // the fifth digit found no room
  // At the first key of the entry: the line blanked in the Heading style, the prompt, four
  // places for the number.
  const Screen& entry = waits_[2];
  EXPECT_EQ(entry.row_utf8(23), std::string(20, ' ') + "Wine number: ****" + std::string(43, ' '));
  EXPECT_EQ(entry.at(23, 1).attr, Attr::of(14, 1));
  EXPECT_EQ(entry.at(23, 79).attr, Attr::of(14, 1));
  EXPECT_EQ(entry.cursor_col, 34);
}

}  // namespace
}  // namespace corklore::test
