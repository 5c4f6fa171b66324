#include "search/display_preparation.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

TEST(DisplayPreparationTest, KeyFieldLosesTrailingBlanksButNeverItsLastCharacter) {
  EXPECT_EQ(trim_key_field("NV  "), "NV");
  EXPECT_EQ(trim_key_field("CHATEAU X  "), "CHATEAU X");
  EXPECT_EQ(trim_key_field("A B"), "A B");
  EXPECT_EQ(trim_key_field("    "), " ");
  EXPECT_EQ(trim_key_field(""), "");
}

// Runs of blanks are taken eight at a time: every length around those steps, and a blank-only
// field of each, trims as one blank at a time would.
TEST(DisplayPreparationTest, KeyFieldTrimsAlikeAtEveryLengthOfBlanks) {
  for (const std::string head : {"", "A", "AB CD", "CHATEAU", "CHATEAU X", "CHATEAU MARGAUX", "\\"}) {
    for (std::size_t blanks = 0; blanks <= 31; ++blanks) {
      const std::string stored = head + std::string(blanks, ' ');
      const std::string expected = head.empty() ? (blanks == 0 ? "" : " ") : head;
      EXPECT_EQ(trim_key_field(stored), expected) << '"' << stored << '"';
    }
  }
}

TEST(DisplayPreparationTest, MarksRemovedKeyFieldsTrimmedOthersKeepTheirPadding) {
  WineRecord wine;
  wine[1] = "BORDEAUX" + std::string(23, ' ');
  wine[3] = "NV  ";
  wine[4] = "RED      ";
  wine[6] = "\\" + std::string(19, ' ');
  wine[7] = "SHOP" + std::string(23, ' ');
  wine[9] = "\\     ";
  wine[12] = "A1  ";
  wine[19] = "5";
  wine[20] = "\\       ";  // tasting fields are not touched here
  prepare_inventory_fields(wine);
  EXPECT_EQ(wine[1], "BORDEAUX");
  EXPECT_EQ(wine[3], "NV");
  EXPECT_EQ(wine[4], "RED");
  EXPECT_EQ(wine[6], "");
  EXPECT_EQ(wine[7], "SHOP" + std::string(23, ' '));
  EXPECT_EQ(wine[9], "");
  EXPECT_EQ(wine[12], "A1  ");
  EXPECT_EQ(wine[19], "5");
  EXPECT_EQ(wine[20], "\\       ");
}

}  // namespace
}  // namespace corklore::test
