#include "search/wine_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/display_preparation.h"
#include "testing/named_case.h"
#include "testing/search_fixture.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

// The shared thirteen-wine cellar. Orders they stand in (by number):
//   Appellation  bucket 6: 3 BAROLO, 10 BEAUJOLAIS, 13 BERGERAC; 8: 7, 1 BORDEAUX; 9: 2 BURGUNDY;
//                11: 6 CABERNET, 12 CAVA; 12: 4 CHABLIS, 5 CHAMPAGNE, 9 CHARDONNAY; 78: 11; 87: 8
//   Producer     bucket 142: 10, 7 CHATEAU ANDRON, 1 CHATEAU MARSAN, 13 CLOS DU PUY; ...
//   Vintage      NV: 12 CAVA, 5 CHAMPAGNE, 11 PORT
const std::vector<int> kAppellationOrder = {3, 10, 13, 7, 1, 2, 6, 12, 4, 5, 9, 11, 8};

class WineSearchTest : public SearchFixture {
 protected:
  void SetUp() override { create(kCellar); }
};

std::string repeated(const std::string& keys, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += keys;
  return all;
}

TEST_F(WineSearchTest, NumberPromptUnderTheEmptySearchForm) {
  run_search_until_script_ends();
  EXPECT_EQ(shown_field(1, 26, 26), "Search for Wines in CELLAR");
  EXPECT_EQ(row(20), std::string(20, ' ') + "Wines are numbered from 1 to  13 .");
  EXPECT_EQ(row(21), std::string(20, ' ') + "Enter the number of the wine,");
  EXPECT_EQ(row(22), std::string(20, ' ') + "press <Return> to search by index criteria,");
  // Two characters for a highest number of 13, typed right after the prompt.
  EXPECT_EQ(row(23), std::string(20, ' ') + "or <CTRL> Q to cancel: **");
  EXPECT_EQ(console_.screen().cursor_col, 44);
}

struct NumberCase : NamedCase {
  std::string keys;
  int shown;  // the wine shown, 0 when the prompt is asked again
};

class NumberPromptTest : public WineSearchTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberPromptTest, Answer) {
  script(console_, GetParam().keys);
  const auto left = run_search_until_script_ends();
  ASSERT_FALSE(left.has_value());
  if (GetParam().shown == 0) {
    EXPECT_EQ(row(23), std::string(20, ' ') + "or <CTRL> Q to cancel: **");
    EXPECT_TRUE(shown_.empty());
  } else {
    EXPECT_EQ(shown_, std::vector<int>{GetParam().shown});
    EXPECT_EQ(state_.memory.history[1].wine, GetParam().shown);
  }
  EXPECT_EQ(console_.beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberPromptTest,
                         ::testing::Values(NumberCase{"Zero", "0|", 0}, NumberCase{"AboveHighest", "14|", 0},
                                           NumberCase{"NotANumber", "AB|", 0}, NumberCase{"Blank", " |", 0},
                                           NumberCase{"First", "1|", 1}, NumberCase{"Highest", "13|", 13},
                                           NumberCase{"ThirdCharacterIgnored", "123|", 12}),
                         [](const auto& info) { return info.param.name; });

TEST_F(WineSearchTest, CtrlQAtTheNumberPromptGoesToTheMainMenu) {
  script(console_, "^");
  const auto left = run_search_until_script_ends();
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->where, Destination::MainMenu);
}

TEST_F(WineSearchTest, NoWinesGivesTheMessageAndTheMainMenu) {
  state_.cellar.heads.entry[kWineCountEntry] = 0;
  script(console_, " ");
  const auto left = run_search_until_script_ends();
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->where, Destination::MainMenu);
  EXPECT_EQ(console_.beeps(), 1);
}

TEST_F(WineSearchTest, WineNumberShownBrowsesByNumber) {
  script(console_, "11|FFF");
  run_search_until_script_ends();
  EXPECT_EQ(shown_, (std::vector<int>{11, 12, 13}));
  // Beyond the highest number the search ends.
  EXPECT_EQ(row(22), std::string(20, ' ') + "Wine not found. CHOICES: (B)ack,");
}

// Criteria typed through the line-change loop: ESC on field 1, then line numbers.
std::string criteria(const std::string& lines) { return "|~" + lines + "|"; }

struct WalkCase : NamedCase {
  std::string criteria_keys;  // after ESC on the first field, before the final RETURN
  std::array<int, 5> index_on;
  std::vector<int> shown;
  long reads;  // inventory records read by the whole search, -1 unchecked
};

class WalkTest : public SearchFixture, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, ShowsTheMatchesInOrderThenTheSecondDialog) {
  const WalkCase& c = GetParam();
  ControlSettings settings;
  settings.index_on = c.index_on;
  create(kCellar, settings);
  const long reads_before = WineFileSetProbe::inventory_reads(*state_.cellar.files);
  script(console_, criteria(c.criteria_keys) + repeated("F", c.shown.size()));
  run_search_until_script_ends();
  EXPECT_EQ(shown_, c.shown);
  EXPECT_EQ(row(22), std::string(20, ' ') + "Wine not found. CHOICES: (B)ack,");
  if (c.reads >= 0) { EXPECT_EQ(WineFileSetProbe::inventory_reads(*state_.cellar.files) - reads_before, c.reads); }
  // Wines shown on the inventory form cost no tasting read.
  EXPECT_EQ(WineFileSetProbe::tasting_reads(*state_.cellar.files), 0);
}

constexpr std::array<int, 5> kAllOn = {0, 1, 1, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Orders, WalkTest,
    ::testing::Values(
        // Bucket 142 up to the first producer past the criterion; CLOS DU PUY is never read.
        WalkCase{"ProducerEndsEarly", "2|CHATEAU ANDRON|", kAllOn, {10, 7}, 3},
        // Index 2 off: the Appellation/Varietal order over its whole range.
        WalkCase{"ProducerWithIndex2Off", "2|CHATEAU ANDRON|", {0, 1, 0, 1, 1}, {10, 7}, 13},
        WalkCase{"ProducerAndAppellationWalkProducer", "1|BO|2|CHATEAU ANDRON|", kAllOn, {7}, 3},
        // One letter: the five buckets of B, in order.
        WalkCase{"OneLetterAppellation", "1|B|", kAllOn, {3, 10, 13, 7, 1, 2}, 6},
        // Two letters: one bucket, ending at BEAUJOLAIS; BERGERAC is never read.
        WalkCase{"TwoLetterAppellationEndsEarly", "1|BA|", kAllOn, {3}, 2},
        WalkCase{"TwoLetterAppellationWholeBucket", "1|BO|", kAllOn, {7, 1}, 2},
        WalkCase{"AppellationPrefix", "1|CHA|", kAllOn, {4, 5, 9}, 3},
        // Type & Country: all ten country buckets of a type, or the five type buckets of a country.
        WalkCase{"TypeOnly", "4|2", kAllOn, {4, 9}, 2}, WalkCase{"CountryOnly", "5|5", kAllOn, {8, 12}, 2},
        WalkCase{"TypeAndCountry", "4|45|1", kAllOn, {5}, 1}, WalkCase{"VintageNv", "3|NV|", kAllOn, {12, 5, 11}, 3},
        WalkCase{"VintageRange", "3|1985|1990|", kAllOn, {3, 7, 6, 8, 13, 2}, 6},
        WalkCase{"VintageSingleYear", "3|1991||", kAllOn, {10, 9}, 2},
        WalkCase{"VintageNvWithOnlyIndex4", "3|NV|", {0, 0, 0, 0, 1}, {12, 5, 11}, 3},
        // Region only: the whole Appellation/Varietal order, region contained anywhere.
        WalkCase{"RegionOnly", "6|ALTA|", kAllOn, {8}, 13}, WalkCase{"NoCriteria", "", kAllOn, kAppellationOrder, 13}),
    [](const auto& info) { return info.param.name; });

TEST_F(WineSearchTest, CtrlQWhileSearchingStartsAgainWithAnEmptyForm) {
  const long reads_before = WineFileSetProbe::inventory_reads(*state_.cellar.files);
  script(console_, criteria("6|ALTA|"));
  console_.while_busy(keys::kCtrlQ);
  run_search_until_script_ends();
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(row(23), std::string(20, ' ') + "or <CTRL> Q to cancel: **");
  EXPECT_EQ(shown_field(6, 28, 20), std::string(20, ' '));  // the region criterion is gone
  EXPECT_EQ(WineFileSetProbe::inventory_reads(*state_.cellar.files), reads_before);
}

TEST_F(WineSearchTest, OtherKeysWhileSearchingAreDropped) {
  script(console_, criteria("6|ALTA|"));
  console_.while_busy("X");
  console_.while_busy(keys::kEscape);
  run_search_until_script_ends();
  EXPECT_EQ(shown_, std::vector<int>{8});
  EXPECT_EQ(console_.beeps(), 0);
}

TEST_F(WineSearchTest, SearchingMessageNamesTheOrder) {
  script(console_, criteria("4|2"));
  run_search_until_script_ends();
  ASSERT_FALSE(console_.presented.empty());
  const Screen& searching = console_.presented.front();
  EXPECT_EQ(trimmed_row(searching, 22), std::string(20, ' ') + "Searching in Type & Country order.");
  EXPECT_EQ(trimmed_row(searching, 23), std::string(20, ' ') + "Press '(CTRL>Q' to cancel search.");
}

// Candidates are tested on the fields their criteria name only; the wine shown must still be
// prepared whole, with its own fields and nothing of the criteria or of the wines passed over.
TEST_F(WineSearchTest, WineFoundAfterOthersFailedIsShownWithAllItsOwnFields) {
  script(console_, criteria("6|MEDOC|"));  // the Appellation order: 3, 10 and 13 fail before 7
  run_search_until_script_ends();
  ASSERT_EQ(shown_, std::vector<int>{7});
  WineRecord expected;
  state_.cellar.files->read_wine(7, expected);
  prepare_inventory_fields(expected);
  ASSERT_EQ(expected[field::kProducer], "CHATEAU ANDRON");
  for (int f = 1; f <= kInventoryFields; ++f) EXPECT_EQ(state_.wine[f], expected[f]) << "field " << f;
  EXPECT_EQ(state_.wine.number, 7);
  EXPECT_EQ(state_.wine.status, 1);
}

TEST_F(WineSearchTest, NothingMatchingGivesTheFirstDialog) {
  script(console_, criteria("2|NOBODY|"));
  run_search_until_script_ends();
  EXPECT_EQ(console_.beeps(), 1);
  EXPECT_EQ(row(22), std::string(20, ' ') + "Wine not found. Do you wish to");
  EXPECT_EQ(row(23), std::string(20, ' ') + "reenter search criteria? (Y/N):");
}

TEST_F(WineSearchTest, FirstDialogYesStartsAgainNoLeaves) {
  script(console_, criteria("2|NOBODY|") + "XY");
  run_search_until_script_ends();
  EXPECT_EQ(console_.beeps(), 2);  // not found, then the wrong key
  EXPECT_EQ(row(20), std::string(20, ' ') + "Wines are numbered from 1 to  13 .");

  script(console_, criteria("2|NOBODY|") + "N");
  const auto left = run_search_until_script_ends();
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->where, Destination::MainMenu);
}

TEST_F(WineSearchTest, BackAtTheSecondDialogShowsTheLastWineAgain) {
  // BAROLO is the only BA wine: Forward ends the search; a wrong key gives the dialog again;
  // B shows BAROLO again, and Forward from it ends the search once more.
  script(console_, criteria("1|BA|") + "FXBF");
  run_search_until_script_ends();
  EXPECT_EQ(shown_, (std::vector<int>{3, 3}));
  EXPECT_EQ(console_.beeps(), 3);
  EXPECT_EQ(row(22), std::string(20, ' ') + "Wine not found. CHOICES: (B)ack,");
}

TEST_F(WineSearchTest, SecondDialogChangeSearchAndMainMenu) {
  script(console_, criteria("1|BA|") + "FC");
  run_search_until_script_ends();
  EXPECT_EQ(row(20), std::string(20, ' ') + "Wines are numbered from 1 to  13 .");
  EXPECT_EQ(state_.memory.history[1].wine, 0);

  script(console_, criteria("1|BA|") + "FM");
  const auto left = run_search_until_script_ends();
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->where, Destination::MainMenu);
}

TEST_F(WineSearchTest, BackAfterThreeForwardsThenForwardContinuesFromThatPlace) {
  // B at the first wine changes nothing; then three Forwards and three Backs; then Forward
  // goes on from the wine Back reached, through the wines it passed before.
  script(console_, criteria("1|B|") + "BFFFBBBBFF");
  run_search_until_script_ends();
  EXPECT_EQ(shown_, (std::vector<int>{3, 3, 10, 13, 7, 13, 10, 3, 3, 10, 13}));
  EXPECT_EQ(console_.beeps(), 0);
}

using ViewingHistoryOnScreen = SearchFixture;

TEST_F(ViewingHistoryOnScreen, BackReachesTwentyWinesAtMost) {
  create(std::vector<FixtureWine>(25, {"BORDEAUX", "CHATEAU MARSAN", "1982", "RED", "FRANCE", "PAUILLAC"}));
  // Wines 1..25 by number, then Back 19 times reaches wine 6; a 20th Back changes nothing.
  script(console_, "1|" + repeated("F", 24) + repeated("B", 20));
  run_search_until_script_ends();
  ASSERT_EQ(shown_.size(), 45u);
  EXPECT_EQ(shown_[24], 25);
  EXPECT_EQ(shown_[43], 6);
  EXPECT_EQ(shown_[44], 6);
}

TEST_F(WineSearchTest, DeletedWineByNumberGivesTheFirstDialog) {
  script(console_,
         "13|DD"
         "C"
         "13|");
  run_search_until_script_ends();
  // The highest number went down to 12, so 13 is now outside the numbers.
  EXPECT_EQ(row(20), std::string(20, ' ') + "Wines are numbered from 1 to  12 .");

  script(console_,
         "7|DD"
         "C"
         "7|");
  run_search_until_script_ends();
  EXPECT_EQ(row(22), std::string(20, ' ') + "Wine not found. Do you wish to");
}

TEST_F(WineSearchTest, ShowWineByNumberFromTheListing) {
  state_.memory.history[1] = {5, 411};
  state_.memory.history[2] = {4, 272};
  script(console_, "FB");
  show_by_number_until_script_ends(9);
  // Shown in wine-number order with a fresh history: Forward is 10, Back returns to 9.
  EXPECT_EQ(shown_, (std::vector<int>{9, 10, 9}));
  script(console_, "B");
  shown_.clear();
  show_by_number_until_script_ends(9);
  EXPECT_EQ(shown_, (std::vector<int>{9, 9}));
}

}  // namespace
}  // namespace corklore::test
