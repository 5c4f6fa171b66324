/*
 * Fixes how numbers are read from text and written back, mostly by tables of inputs and exact
 * results. The whole-number shortcut in number_digits is instead compared with snprintf, so the
 * two ways cannot drift apart.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace corklore::test {
namespace {

TEST(NumericValue, TakesTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // ".75" needs no digit before the point, and "1:30" stops at the colon.
  for (const Case& c :
       {Case{"1985", 1985}, Case{"12AB", 12}, Case{"AB", 0}, Case{"", 0}, Case{" 4 ", 4}, Case{"  -3x", -3},
        Case{"2.5", 2.5}, Case{".75", 0.75}, Case{"1:30", 1}, Case{"-", 0}, Case{"0", 0}, Case{"00", 0}}) {
    EXPECT_DOUBLE_EQ(numeric_value(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberAsText, SignBlankDigitsTrailingBlank) {
  struct Case {
    double value;
    const char* text;
  };
  // Seven digits still print in full, while 7/3 is cut to seven significant ones.
  for (const Case& c : {Case{12, " 12 "}, Case{2.3, " 2.3 "}, Case{0, " 0 "}, Case{-4, "-4 "}, Case{0.5, " 0.5 "},
                        Case{1234567, " 1234567 "}, Case{static_cast<float>(7 / 3.0), " 2.333333 "}}) {
    EXPECT_EQ(number_as_text(c.value), c.text) << c.value;
  }
  EXPECT_EQ(number_digits(12), "12");
}

// Whole numbers take a shorter way to their digits than other numbers: both ways give what the
// single-precision rule gives, at the edges of seven digits and of the sign too.
TEST(NumberDigits, WholeNumbersAsTheSevenDigitRuleWritesThem) {
  // 9999999 is the last whole number to take the short way; 10000000 goes through %.7g and becomes
  // 1e+07.
  for (double value : {1.0, 9.0, 10.0, 4321.0, 9999.0, 9999999.0, 10000000.0, 12345678.0, -1.0, -9999999.0, -10000000.0,
                       0.5, -0.5, 1985.0, 2.25, 99999.5, 1e-7, 3e9, -0.0}) {
    const float f = static_cast<float>(value);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.7g", static_cast<double>(f));
    // Zero is set apart because %.7g would give "-0" for -0.0.
    EXPECT_EQ(number_digits(value), f == 0 ? std::string("0") : std::string(expected)) << value;
  }
}

TEST(RoundHalfUp, HalvesGoUp) {
  EXPECT_EQ(round_half_up(25.5), 26);
  EXPECT_EQ(round_half_up(36.5), 37);
  EXPECT_EQ(round_half_up(36.4), 36);
  EXPECT_EQ(round_half_up(2), 2);
}

// The sign is not counted as a digit, so -1234 gets its comma after the 1.
TEST(GroupedDigits, ACommaBeforeEachThreeDigitsFromTheRight) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {534, "534"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(grouped_digits(value), text) << value;
}

}  // namespace
}  // namespace corklore::test
