/*
 * Pins down which texts the wine checks accept, field by field, and the exact wording of several
 * refusals. The check_wine tests start from valid_wine, which passes with no fault, and change
 * single fields, so that a reported fault can be traced to the change. One table covers the
 * single-field rules; the tests after it cover what depends on the colour code, the control
 * settings or the field's width, and the order of several faults. The last test calls
 * breathing_hours directly for the hours themselves, which the accept-or-refuse table cannot show.
 */
#include "tools/wine_checks.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

// Fills just the fields that refuse an empty text: the first six and the colour code. A test that
// needs another field sets it itself, and a rule that made one more field compulsory would fail
// nearly every test here until it is filled in too.
WineRecord valid_wine() {
  WineRecord w;
  w[1] = "BORDEAUX";
  w[2] = "CHATEAU LAFONT";
  w[3] = "1985";
  w[4] = "RED";
  w[5] = "FRANCE";
  w[6] = "MEDOC";
  w[42] = "1";
  return w;
}

// One text put into one field of an otherwise valid wine, and whether check_wine should let it
// pass.
struct RuleCase {
  int field;
  std::string text;
  bool accepted;
};

TEST(WineChecks, EachFieldAcceptsWhatItsFormAccepts) {
  const RuleCase cases[] = {
      // Appellation and producer: a capital, then a capital or a blank.
      {1, "A", true},
      {1, "AB", true},
      {1, "A B", true},
      {1, "1ER CRU", false},
      {1, "", false},
      {1, "BoRDEAUX", false},
      {1, "B-ORDEAUX", false},
      {2, "1ER", false},
      {2, "DOMAINE X", true},
      // Vintage: four characters with a value, or NV.
      {3, "1985", true},
      {3, "NV", true},
      {3, "85", false},
      {3, "", false},
      {3, "0000", false},
      {3, "NV  ", false},
      // Type, country, region: not empty, not a number.
      {4, "SPARKLING", true},
      {4, "DESSERT", true},
      {4, "5", false},
      {4, "", false},
      {5, "CHILE", true},
      {5, "123", false},
      {6, "", false},
      {6, "2ND REGION", false},
      // Dates.
      {8, "", true},
      {8, "02/29/87", true},
      {8, "02/30/87", false},
      {8, "04/31/86", false},
      {8, "05/31/86", true},
      {8, "13/01/87", false},
      {8, "00/10/87", false},
      {8, "1/1/87", false},
      {8, "01-01-87", false},
      {20, "12/25/99", true},
      {20, "12/00/99", false},
      // Amounts.
      {9, "12.50", true},
      {9, "0", false},
      {9, "ABC", false},
      {10, "", true},
      {10, "-5", false},
      // Years.
      {15, "1900", true},
      {15, "1899", false},
      {17, "1980", true},
      {17, "1979", false},
      // Breathing times.
      {16, "0", true},
      {16, "1:30", true},
      {16, ":45", true},
      {16, "2:", true},
      {16, "1:75", false},
      {16, "130", false},
      {16, "0:00", false},
      {21, "ABC", false},
      // Rating.
      {18, "0", true},
      {18, "15", true},
      {18, "99", true},
      {18, "00", false},
      {18, "XX", false},
      // Sweetness and descriptors.
      {19, "5", true},
      {19, "7", false},
      {19, "0", false},
      {30, "5", true},
      {30, "6", false},
      {32, "6", true},
      {29, "7", true},
      {24, "8", false},
      {22, "7", false},
      // Aftertaste.
      {34, "0", true},
      {34, "12", true},
      {34, "00", false},
      {34, "X", false},
      // Scores against the built-in maxima 4, 5, 6, 5.
      {38, "4", true},
      {38, "5", false},
      {38, "0", true},
      {40, "6", true},
      {41, "6", false},
      {39, "A", false},
      // Colour code.
      {42, "3", true},
      {42, "4", false},
      {42, "", false},
      // Free text.
      {7, "ANY SHOP, INC", true},
      {35, "lower case kept", true},
  };
  const ControlSettings control;
  for (const auto& c : cases) {
    // A fresh wine for each case, so that a refused text cannot carry over into the next one.
    WineRecord w = valid_wine();
    w[c.field] = c.text;
    const auto faults = check_wine(w, control);
    if (c.accepted) {
      // The text after << is evaluated only when the expectation fails, and then faults holds at
      // least one entry, so front() is valid.
      EXPECT_TRUE(faults.empty()) << "field " << c.field << " \"" << c.text << "\": " << faults.front().message;
    } else {
      // Exactly one fault: a bad text must not make another field fail as well. ASSERT_EQ stops
      // the test here on a mismatch, which keeps front() below from being called on an empty list.
      ASSERT_EQ(faults.size(), 1u) << "field " << c.field << " \"" << c.text << "\"";
      EXPECT_EQ(faults.front().field, c.field) << c.text;
    }
  }
}

TEST(WineChecks, WhiteWinesHaveASeventhColour) {
  const ControlSettings control;
  WineRecord w = valid_wine();
  w[22] = "7";
  // The wine is red (code 1) at this point and has six colours, so the 7 is refused; changing
  // field 42 alone makes the same 7 valid.
  EXPECT_EQ(check_wine(w, control).size(), 1u);
  w[42] = "2";
  EXPECT_TRUE(check_wine(w, control).empty());
}

TEST(WineChecks, ScoresFollowTheControlFileMaxima) {
  ControlSettings control;
  // Entry 0 is not used by the checks; fields 38 to 41 take entries 1 to 4, here 9, 2, 6 and 5.
  control.score_max = {0, 9, 2, 6, 5};
  WineRecord w = valid_wine();
  w[38] = "9";
  EXPECT_TRUE(check_wine(w, control).empty());
  w[39] = "3";
  auto faults = check_wine(w, control);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].field, 39);
  EXPECT_EQ(faults[0].message, "must be a digit from 0 to 2, or empty");
}

TEST(WineChecks, WidthsAreNeverExceeded) {
  const ControlSettings control;
  WineRecord w = valid_wine();
  // Field 14 holds 40 characters: the fortieth still fits and the forty-first is the first to be
  // refused.
  w[14] = std::string(40, 'X');
  EXPECT_TRUE(check_wine(w, control).empty());
  w[14] += 'X';
  auto faults = check_wine(w, control);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].field, 14);
  EXPECT_EQ(faults[0].message, "is 41 characters long; the field holds 40");
}

TEST(WineChecks, EveryBadFieldIsReportedItsFormBeforeItsLength) {
  const ControlSettings control;
  WineRecord w = valid_wine();
  // Set before field 3 on purpose of order: the expected list below runs by field number, not by
  // the order of these assignments.
  w[9] = "0";
  w[3] = "19850";       // too long, but first of all no year
  w[8] = "2019-03-15";  // a date in a form the check itself does not take
  w[19] = "Dry";        // a word the check itself does not take
  w[12] = "A12345";     // free text: only its length counts
  const auto faults = check_wine(w, control);
  std::vector<std::pair<int, std::string>> got;
  // Flattened to pairs so that one comparison covers the fields, their order and the full
  // messages.
  for (const auto& f : faults) got.emplace_back(f.field, f.message);
  const std::vector<std::pair<int, std::string>> expected = {
      {3, "must be a four-digit year or NV"},
      {8, "must be a date MM/DD/YY (month 01-12, a day that month has; YYYY-MM-DD and MM/DD/YYYY are taken too)"},
      {9, "must be an amount above 0 such as 24.95 (a \"$\" and thousands separators are dropped), or empty"},
      {12, "is 6 characters long; the field holds 4"},
      {19,
       "must be a sweetness digit from 1 to 6 or its word (1 Very Sweet, 2 Sweet, 3 Slightly Sweet, "
       "4 Slightly Dry, 5 Dry, 6 Very Dry), or empty"},
  };
  EXPECT_EQ(got, expected);
}

TEST(BreathingHours, ValuesOfTexts) {
  // 130 is over the limit of 99 hours and gives 0, while 99 itself still counts; 1:75 fails on its
  // minutes.
  const std::pair<const char*, double> cases[] = {
      {"1:30", 1.5}, {":45", 0.75}, {"2", 2}, {"2:", 2},  {"1:75", 0},
      {"130", 0},    {"0:00", 0},   {"", 0},  {"99", 99}, {"12:3", 12} /* a colon past the second place is not seen */};
  for (auto [text, hours] : cases) EXPECT_DOUBLE_EQ(breathing_hours(text), hours) << text;
}

}  // namespace
}  // namespace corklore::test
