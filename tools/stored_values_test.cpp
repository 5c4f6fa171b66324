#include "tools/stored_values.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

struct Case {
  int field;
  std::string given;
  std::string stored;
  std::string colour = "1";
};

TEST(StoredValue, SpreadsheetFormsBecomeWhatTheFormsStore) {
  const Case cases[] = {
      // Dates: ISO and four-digit years converted (the check then judges month and day); what is
      // no date is left for the check.
      {8, "2019-03-15", "03/15/19"},
      {8, "03/15/2019", "03/15/19"},
      {8, "3/5/2019", "03/05/19"},
      {20, "3/5/19", "03/05/19"},
      {8, "12/25/99", "12/25/99"},
      {8, "1930-01-01", "01/01/30"},
      {8, "2029-12-31", "12/31/29"},
      {8, "2019-13-45", "13/45/19"},
      {8, "March 5", "March 5"},
      {8, "2019/03/15", "2019/03/15"},
      // Amounts: "$", thousands separators, a decimal comma; cents kept where they fit.
      {9, "$30", "30"},
      {9, "$ 30", "30"},
      {10, "$1,250", "1250"},
      {9, "1,250.50", "1250.5"},
      {9, "24,95", "24.95"},
      {9, "1.234,50", "1234.5"},
      {9, "24.95", "24.95"},
      {9, "999.99", "999.99"},
      {9, "1500.00", "1500"},
      {9, "12,5,0", "12,5,0"},
      {9, "$abc", "$abc"},
      {9, "12AB", "12AB"},
      // Words of a list, in any case, become their digit; the digit stays.
      {19, "Dry", "5"},
      {19, "very dry", "6"},
      {19, "SLIGHTLY SWEET", "3"},
      {19, "5", "5"},
      {19, "Sweetish", "Sweetish"},
      {30, "light acid", "2"},
      {32, "Slightly Unbalan'd", "3"},
      {24, "brilliant", "7"},
      {22, "Purple", "1"},
      {22, "Pale Yellow", "2", "2"},
      {22, "pink", "2", "3"},
      {22, "Pale Yellow", "Pale Yellow", "1"},  // a white wine's colour on a red wine
      // Colour words; the form's type and country digits.
      {42, "red", "1"},
      {42, "WHITE", "2"},
      {42, "Rose", "3"},
      {42, "ros\x82", "3"},
      {42, "2", "2"},
      {4, "2", "WHITE"},
      {4, "5", "5"},
      {5, "9", "ROMANIA"},
      {5, "0", "0"},
      // Everything else is left as it is.
      {1, "BORDEAUX", "BORDEAUX"},
      {35, "Dry", "Dry"},
      {3, "1990", "1990"},
  };
  for (const auto& c : cases) {
    std::string fault;
    EXPECT_EQ(stored_value(c.field, c.given, c.colour, fault), c.stored) << "field " << c.field << " " << c.given;
    EXPECT_EQ(fault, "") << c.given;
  }
}

TEST(StoredValue, FourDigitYearsOutsideTheTwoDigitWindowAreRefused) {
  for (const char* date : {"1929-12-31", "12/31/1929", "2030-01-01"}) {
    std::string fault;
    stored_value(8, date, "", fault);
    EXPECT_NE(fault.find("which a date cannot keep: dates hold two digits of the year, read as 1930 to 2029"),
              std::string::npos)
        << date << ": " << fault;
  }
}

}  // namespace
}  // namespace corklore::test
