/*
 * Pins the word lists to the numbers that records store: the size and both ends of each list, some
 * words in between, the choice of colour list, and the values and fields that must give no word.
 */
#include "forms/vocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace corklore::test {
namespace {

struct ListCase {
  int field;
  const char* colour;
  int count;
  const char* first;
  const char* last;
};

TEST(Vocabulary, EveryListInOrder) {
  const ListCase cases[] = {
      {19, "", 6, "Very Sweet", "Very Dry"},
      {22, "1", 6, "Purple", "Amber-Brown"},
      {22, "2", 7, "Yellow-Green", "Brown"},
      {22, "3", 6, "Red-Pink", "Brown"},
      {23, "", 6, "Pale", "Opaque"},
      {24, "", 7, "Cloudy", "Brilliant"},
      {25, "", 6, "Very Unpleasant", "Exceptional"},
      {26, "", 6, "Nonexistent", "Extreme"},
      {27, "", 6, "Very Sweet", "Very Dry"},
      {28, "", 6, "Extra Light", "Heavy"},
      {29, "", 7, "Very Soft", "Very Harsh"},
      {30, "", 5, "Flabby", "Heavy Acid"},
      {31, "", 6, "Unpleasant", "Very Full"},
      {32, "", 6, "Very Unbalanced", "Perfectly Balanced"},
      {33, "", 6, "Very Rough", "Very Smooth"},
  };
  // Looking up word(count) as well as word(1) shows that numbering starts at 1 and that the last
  // word can be reached.
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.field);
    const Vocabulary v = vocabulary_for(c.field, c.colour);
    EXPECT_TRUE(has_vocabulary(c.field));
    EXPECT_EQ(v.count(), c.count);
    EXPECT_EQ(v.word(1), c.first);
    EXPECT_EQ(v.word(c.count), c.last);
  }
}

TEST(Vocabulary, MiddleWordsKeepTheirSpelling) {
  EXPECT_EQ(descriptor_word(32, "3"), "Slightly Unbalan'd");
  EXPECT_EQ(descriptor_word(32, "5"), "Well balanced");
  EXPECT_EQ(descriptor_word(28, "2"), "Light");
  EXPECT_EQ(descriptor_word(22, "6", "2"), "Golden Brown");
  EXPECT_EQ(descriptor_word(19, "5"), "Dry");
}

// The code is compared as a whole, so "22" is not taken for white although it starts with 2.
TEST(Vocabulary, ColourCodeOtherThanWhiteOrRoseGivesRed) {
  for (const char* code : {"", "1", "4", " ", "x", "22"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(descriptor_word(22, "1", code), "Purple");
  }
  EXPECT_EQ(descriptor_word(22, "1", "2"), "Yellow-Green");
  EXPECT_EQ(descriptor_word(22, "1", "3"), "Red-Pink");
}

// Acidity has the shortest list, five words, so "6" is just past its end although it is valid in
// the other lists. "A" holds no number, "2.5" is not whole and "-1" is below the range; each gives
// an empty word.
TEST(Vocabulary, ValuesWithoutAWord) {
  const Vocabulary acidity = vocabulary_for(30);
  for (const char* value : {"", "0", "6", "9", "-1", "A", "2.5"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(acidity.word_of(value), "");
  }
  EXPECT_EQ(acidity.word_of("5"), "Heavy Acid");
  EXPECT_EQ(acidity.word_of("5 "), "Heavy Acid");  // a padded value read back from disk
}

// The two functions decide separately which fields have a list, so both are asked about the same
// fields. Numbers 21 and 34 lie directly outside the descriptor range 22 to 33.
TEST(Vocabulary, FieldsWithoutAList) {
  for (int field : {1, 18, 20, 21, 34, 38, 42}) {
    SCOPED_TRACE(field);
    EXPECT_FALSE(has_vocabulary(field));
    EXPECT_EQ(vocabulary_for(field).count(), 0);
    EXPECT_EQ(descriptor_word(field, "1"), "");
  }
}

}  // namespace
}  // namespace corklore::test
