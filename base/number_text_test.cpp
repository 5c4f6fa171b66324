#include "base/number_text.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

TEST(NumericValue, TakesTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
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
  for (const Case& c : {Case{12, " 12 "}, Case{2.3, " 2.3 "}, Case{0, " 0 "}, Case{-4, "-4 "}, Case{0.5, " 0.5 "},
                        Case{1234567, " 1234567 "}, Case{static_cast<float>(7 / 3.0), " 2.333333 "}}) {
    EXPECT_EQ(number_as_text(c.value), c.text) << c.value;
  }
  EXPECT_EQ(number_digits(12), "12");
}

TEST(RoundHalfUp, HalvesGoUp) {
  EXPECT_EQ(round_half_up(25.5), 26);
  EXPECT_EQ(round_half_up(36.5), 37);
  EXPECT_EQ(round_half_up(36.4), 36);
  EXPECT_EQ(round_half_up(2), 2);
}

}  // namespace
}  // namespace corklore::test
