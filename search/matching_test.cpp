/*
 * Checks the field rules of matches_criteria with a table of cases. Each case starts from the same
 * prepared Bordeaux and blank criteria, lets its setup change either one, and compares the overall
 * result. No criteria entry runs here, so a setup fills in by hand both the text, which switches
 * the field's test on, and the bounds or limit that the comparison uses.
 */
#include "search/matching.h"

#include <gtest/gtest.h>

#include "testing/named_case.h"

#include <functional>
#include <string>

namespace corklore::test {
namespace {

// Resizing also cuts text longer than the width, so the width must be at least the text's length.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A wine as the display preparation leaves it: key fields trimmed, the others blank-padded.
WineRecord prepared_wine() {
  WineRecord w;
  w.number = 12;
  w.status = 1;
  w[1] = "BORDEAUX";
  w[2] = "CHATEAU MARGAUX";
  w[3] = "1985";
  w[4] = "RED";
  w[5] = "FRANCE";
  w[6] = "MEDOC";
  // The text is 17 characters long, so ten blanks follow it; the vendor case that looks for "MAIN"
  // with blanks after it depends on them.
  w[7] = padded("WINE SHOP ON MAIN", 27);
  w[8] = "03/15/88";
  w[9] = padded("25.50", 6);
  w[10] = padded("40", 6);
  w[11] = padded("6", 4);
  w[12] = padded("A12", 4);
  w[13] = padded("DINNER WITH FRIENDS", 26);
  w[14] = padded("LAMB", 40);
  w[15] = "1988";
  w[16] = "1:30";
  w[17] = "1995";
  w[18] = "17";
  w[19] = "5";
  return w;
}

// The setup gets the criteria first and the wine second, and runs before the match; `matches` is
// the expected result.
struct MatchCase : NamedCase {
  std::function<void(Criteria&, WineRecord&)> setup;
  bool matches;
};

class MatchingTest : public ::testing::TestWithParam<MatchCase> {};

// The wine and the criteria are built anew for each case, so no setup can affect another case.
TEST_P(MatchingTest, FieldRule) {
  WineRecord wine = prepared_wine();
  Criteria criteria;
  GetParam().setup(criteria, wine);
  EXPECT_EQ(matches_criteria(wine, criteria), GetParam().matches);
}

using C = Criteria;
using W = WineRecord;

// The lambda at the end turns each case's name into its test name, so names must be unique and
// hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Fields, MatchingTest,
    ::testing::Values(
        MatchCase{"NoCriteriaPasses", [](C&, W&) {}, true},
        // Begins with.
        MatchCase{"AppellationPrefix", [](C& c, W&) { c.text[1] = "BOR"; }, true},
        MatchCase{"AppellationWhole", [](C& c, W&) { c.text[1] = "BORDEAUX"; }, true},
        MatchCase{"AppellationLongerThanField", [](C& c, W&) { c.text[1] = "BORDEAUXS"; }, false},
        MatchCase{"AppellationInsideIsNotABeginning", [](C& c, W&) { c.text[1] = "DEAUX"; }, false},
        MatchCase{"ProducerIsCaseSensitive", [](C& c, W&) { c.text[2] = "Chateau"; }, false},
        MatchCase{"ProducerPrefix", [](C& c, W&) { c.text[2] = "CHATEAU M"; }, true},
        MatchCase{"TypePrefix", [](C& c, W&) { c.text[4] = "RED"; }, true},
        MatchCase{"TypeOther", [](C& c, W&) { c.text[4] = "WHITE"; }, false},
        MatchCase{"CountryOther", [](C& c, W&) { c.text[5] = "USA"; }, false},
        MatchCase{"BinPrefixOfPaddedField", [](C& c, W&) { c.text[12] = "A1"; }, true},
        MatchCase{"BinWithBlankInPadding", [](C& c, W&) { c.text[12] = "A12 "; }, true},
        MatchCase{"BinOther", [](C& c, W&) { c.text[12] = "A2"; }, false},
        // Contains.
        MatchCase{"RegionAnywhere", [](C& c, W&) { c.text[6] = "DOC"; }, true},
        MatchCase{"RegionNotThere", [](C& c, W&) { c.text[6] = "PAUILLAC"; }, false},
        MatchCase{"VendorAgainstPaddedText", [](C& c, W&) { c.text[7] = "MAIN   "; }, true},
        MatchCase{"OccasionPiece", [](C& c, W&) { c.text[13] = "FRIEND"; }, true},
        MatchCase{"OccasionNotOnePiece", [](C& c, W&) { c.text[13] = "DINNER FRIENDS"; }, false},
        MatchCase{"FoodPiece", [](C& c, W&) { c.text[14] = "LAMB"; }, true},
        // Vintage.
        MatchCase{"VintageInRange",
                  [](C& c, W&) {
                    // The text need only be non-empty and other than "NV" for the range to be
                    // used; the numbers compared are the bounds, 1980 <= 1985 <= 1990.
                    c.text[3] = "1980 to 1990";
                    c.bounds.vintage_low = 1980, c.bounds.vintage_high = 1990;
                  },
                  true},
        MatchCase{"VintageAtUpperBound",
                  [](C& c, W&) {
                    c.text[3] = "1980 to 1985";
                    // The upper bound belongs to the range: 1985 <= 1985 passes.
                    c.bounds.vintage_low = 1980, c.bounds.vintage_high = 1985;
                  },
                  true},
        MatchCase{"VintageSingleYearOther",
                  [](C& c, W&) {
                    c.text[3] = "1986";
                    // A single year is a range with equal ends; 1985 fails at the low end.
                    c.bounds.vintage_low = c.bounds.vintage_high = 1986;
                  },
                  false},
        MatchCase{"NvCriterionMatchesNv",
                  [](C& c, W& w) {
                    // The bounds are left alone, since "NV" against "NV" is settled as text.
                    c.text[3] = "NV";
                    w[3] = "NV";
                  },
                  true},
        MatchCase{"NvCriterionRefusesAYear", [](C& c, W&) { c.text[3] = "NV"; }, false},
        MatchCase{"NvWineOutsideAYearRange",
                  [](C& c, W& w) {
                    // With a year range as the criterion, the wine's "NV" is read as a number,
                    // which must not land between 1980 and 1990.
                    w[3] = "NV";
                    c.text[3] = "1980 to 1990";
                    c.bounds.vintage_low = 1980, c.bounds.vintage_high = 1990;
                  },
                  false},
        // Purchase date by day number (years 00..29 after 30..99).
        MatchCase{"PurchaseDateInYear",
                  [](C& c, W&) {
                    c.text[8] = "01/01/88 to 12/31/88";
                    // Day numbers run year, month, day, so 12/31/88 is 881231 and the wine's
                    // 03/15/88 lies between the two bounds.
                    c.bounds.date_low = 880101, c.bounds.date_high = 881231;
                  },
                  true},
        MatchCase{"PurchaseDateAcrossTheCentury",
                  [](C& c, W& w) {
                    w[8] = "03/15/02";
                    c.text[8] = "01/01/99 to 12/31/05";
                    // Years after the century count on from 100: 2005 gives 1051231 and the wine's
                    // 03/15/02 gives 1020315, which is above 990101. Taken as year 2 it would fall
                    // below the low bound.
                    c.bounds.date_low = 990101, c.bounds.date_high = 1051231;
                  },
                  true},
        MatchCase{"PurchaseDateSingleDayOther",
                  [](C& c, W&) {
                    c.text[8] = "03/16/88";
                    // The wine was bought one day earlier, 880315, and equal bounds leave no room
                    // for that.
                    c.bounds.date_low = c.bounds.date_high = 880316;
                  },
                  false},
        MatchCase{"PurchaseDateBlankIsDayZero",
                  [](C& c, W& w) {
                    // An empty date has to give a number below 880101, so that an undated wine
                    // stays out of a date range.
                    w[8] = "";
                    c.text[8] = "01/01/88 to 12/31/88";
                    c.bounds.date_low = 880101, c.bounds.date_high = 881231;
                  },
                  false},
        // A single amount: the high bound equals the low one.
        MatchCase{"SinglePriceExact",
                  [](C& c, W&) {
                    c.text[9] = "$25.5";
                    // The wine holds "25.50" and the criterion says "$25.5"; they match because
                    // numbers are compared, not texts.
                    c.bounds.price_low = c.bounds.price_high = 25.5;
                  },
                  true},
        MatchCase{"SinglePriceOther",
                  [](C& c, W& w) {
                    // One cent above both bounds is enough to fail.
                    w[9] = padded("25.51", 6);
                    c.text[9] = "$25.5";
                    c.bounds.price_low = c.bounds.price_high = 25.5;
                  },
                  false},
        MatchCase{"SinglePriceInCents",
                  [](C& c, W& w) {
                    w[9] = padded("9.99", 6);
                    c.text[9] = "$9.99";
                    // The cast gives the bound the single-precision value of 9.99, which differs
                    // from the double read from the wine's text. The case passes because in_range
                    // narrows the wine's value too.
                    c.bounds.price_low = c.bounds.price_high = static_cast<float>(9.99);
                  },
                  true},
        MatchCase{"ValueRange",
                  [](C& c, W&) {
                    c.text[10] = "$30 to $50";
                    // The wine's value of 40 lies inside 30 to 50.
                    c.bounds.value_low = 30, c.bounds.value_high = 50;
                  },
                  true},
        MatchCase{"QuantityZeroMatchesOnlyNone",
                  [](C& c, W&) { c.text[11] = "0"; },  // bounds 0 and 0
                  false},
        MatchCase{"QuantityZeroMatchesEmpty",
                  [](C& c, W& w) {
                    // A blank quantity is read as 0 and so fits the bounds 0 and 0, while the 6
                    // bottles of the case before do not.
                    w[11] = padded("", 4);
                    c.text[11] = "0";
                  },
                  true},
        // Year Ready: ready by the criterion's year.
        MatchCase{"YearReadyEarlier", [](C& c, W&) { c.text[15] = "1990"; }, true},
        MatchCase{"YearReadyNone",
                  [](C& c, W& w) {
                    // A blank year passes before any number is compared.
                    w[15] = "";
                    c.text[15] = "1990";
                  },
                  true},
        MatchCase{"YearReadyLater",
                  [](C& c, W& w) {
                    // 1992 <= 1990 is false: the wine is not ready by the year asked for.
                    w[15] = "1992";
                    c.text[15] = "1990";
                  },
                  false},
        // Drink by: a year at most the criterion's; none never passes.
        MatchCase{"DrinkByEarlier",
                  [](C& c, W& w) {
                    // The prepared wine's own year, 1995, would fail against 1990, so the case
                    // gives it an earlier one.
                    w[17] = "1989";
                    c.text[17] = "1990";
                  },
                  true},
        MatchCase{"DrinkBySameYear",
                  [](C& c, W& w) {
                    // The criterion's own year still counts: 1990 <= 1990.
                    w[17] = "1990";
                    c.text[17] = "1990";
                  },
                  true},
        MatchCase{"DrinkByLater", [](C& c, W&) { c.text[17] = "1990"; }, false},
        MatchCase{"DrinkByNone",
                  [](C& c, W& w) {
                    // The same empty text that passes for Year Ready must fail here.
                    w[17] = "";
                    c.text[17] = "1990";
                  },
                  false},
        MatchCase{"DrinkByBlankPaddingCountsAsNone",
                  [](C& c, W& w) {
                    // Blanks read as a number give 0, and 0 <= 1990 would pass; the blank test
                    // before the comparison prevents that.
                    w[17] = "    ";
                    c.text[17] = "1990";
                  },
                  false},
        // Breathe time at most the limit in hours.
        MatchCase{"BreatheWithinLimit",
                  [](C& c, W&) {
                    c.text[16] = "2";
                    // The wine's "1:30" is 1.5 hours, within the limit of 2. The comparison takes
                    // breathe_limit, not the criterion text.
                    c.breathe_limit = 2;
                  },
                  true},
        MatchCase{"BreatheAtLimit",
                  [](C& c, W&) {
                    c.text[16] = "1:30";
                    // 1.5 against 1.5: the limit itself is still allowed.
                    c.breathe_limit = 1.5;
                  },
                  true},
        MatchCase{"BreatheOverLimit",
                  [](C& c, W&) {
                    c.text[16] = ":45";
                    // ":45" stands for 0.75 hours, less than the wine's 1.5.
                    c.breathe_limit = 0.75;
                  },
                  false},
        MatchCase{"BreatheNoneIsZero",
                  [](C& c, W& w) {
                    // No breathing time counts as 0 hours, so the wine passes even the smallest
                    // limit, 0.
                    w[16] = "";
                    c.text[16] = "0";
                    c.breathe_limit = 0;
                  },
                  true},
        // Rating and sweetness ranges.
        MatchCase{"RatingInRange",
                  [](C& c, W&) {
                    c.text[18] = "15 to 18";
                    // The wine's rating of 17 lies between 15 and 18.
                    c.bounds.rating_low = 15, c.bounds.rating_high = 18;
                  },
                  true},
        MatchCase{"RatingSingleOther",
                  [](C& c, W&) {
                    c.text[18] = "12";
                    // Equal bounds accept just the rating 12, and the wine has 17.
                    c.bounds.rating_low = c.bounds.rating_high = 12;
                  },
                  false},
        MatchCase{"SweetnessInRange",
                  [](C& c, W&) {
                    c.text[19] = "Slightly Dry to Very Dry";
                    // The words of the criterion are held as the numbers 4 and 6; the wine's 5
                    // lies between them.
                    c.bounds.sweetness_low = 4, c.bounds.sweetness_high = 6;
                  },
                  true},
        MatchCase{"SweetnessOutOfRange",
                  [](C& c, W&) {
                    c.text[19] = "Sweet";
                    // The wine's 5 is above the single accepted value 2.
                    c.bounds.sweetness_low = c.bounds.sweetness_high = 2;
                  },
                  false},
        // Every criterion must pass.
        MatchCase{"OneFailingFieldIsEnough",
                  [](C& c, W&) {
                    // Fields 2 and 6 pass and are tested first; field 14 then fails because "LAMB"
                    // does not contain "FISH".
                    c.text[2] = "CHATEAU";
                    c.text[6] = "MED";
                    c.text[14] = "FISH";
                  },
                  false},
        MatchCase{"SeveralPassingFields",
                  [](C& c, W&) {
                    // Mixes the rules in one run: a beginning for field 2, a contained piece for 6
                    // and 14, and 1988 <= 1990 for 15.
                    c.text[2] = "CHATEAU";
                    c.text[6] = "MED";
                    c.text[14] = "LAMB";
                    c.text[15] = "1990";
                  },
                  true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corklore::test
