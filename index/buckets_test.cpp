/*
 * Pins bucket, type, country and day numbers down with tables of inputs and expected values. Two
 * sweeps over names of one and two characters then check properties that no table could cover: a
 * bucket and its span stay inside their index, and buckets do not fall as names ascend. Bucket
 * numbers are also record numbers of the chain-head file, so a changed expectation here means that
 * stored sets no longer match the code.
 */
#include "index/buckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "store/chain_heads.h"

namespace corklore::test {
namespace {

TEST(LetterNumber, UpperAndLowerCaseLettersGiveOneToTwentySix) {
  EXPECT_EQ(letter_number('A'), 1);
  EXPECT_EQ(letter_number('Z'), 26);
  EXPECT_EQ(letter_number('a'), 1);
  EXPECT_EQ(letter_number('z'), 26);
  EXPECT_EQ(letter_number('M'), letter_number('m'));
}

// BORDEAUX: B is letter 2, so its buckets start at 1 + 5 * 1 = 6; O is letter 15 and (15 - 1) / 6
// gives group 2, hence 8. The pairs AF/AG, AL/AM, AR/AS and AX/AY stand on both sides of the group
// borders.
TEST(NameBucket, FirstTwoLettersPickTheBucketAndASingleLetterSpansFive) {
  struct Case {
    int index;
    const char* name;
    int bucket, span;
  } cases[] = {
      {1, "BORDEAUX", 8, 0}, {1, "CHABLIS", 12, 0}, {1, "B", 6, 4},   {1, "B X", 6, 4},        {1, "bordeaux", 8, 0},
      {1, "ZZ", 130, 0},     {1, "AA", 1, 0},       {1, "AF", 1, 0},  {1, "AG", 2, 0},         {1, "AL", 2, 0},
      {1, "AM", 3, 0},       {1, "AR", 3, 0},       {1, "AS", 4, 0},  {1, "AX", 4, 0},         {1, "AY", 5, 0},
      {1, "AZ", 5, 0},       {1, "Zy", 130, 0},     {2, "A", 131, 4}, {2, "BORDEAUX", 138, 0}, {2, "ZZ", 260, 0},
  };
  for (const auto& c : cases) {
    NameBucket nb = name_bucket(c.index, c.name);
    EXPECT_EQ(nb.bucket, c.bucket) << c.index << " " << c.name;
    EXPECT_EQ(nb.span, c.span) << c.index << " " << c.name;
  }
}

// Names the forms never make: they still land in their index, next to the names they sort by.
TEST(NameBucket, NamesNotStartingWithTwoLettersStayInTheirIndex) {
  struct Case {
    const char* name;
    int bucket, span;
  } cases[] = {
      {"1ER CRU", 1, 0},                  // a digit sorts before every letter: the first bucket
      {" BORDEAUX", 1, 0},                // a leading blank too
      {"", 130, 0},                       // an empty name ...
      {"\\     ", 130, 0},                // ... and its stored form "\": the same (last) bucket
      {"[X", 130, 0},                     // between the upper and lower-case letters
      {"\x90TE", 130, 0},                 // code-page letters above 127 sort after every ASCII letter
      {"A1", 1, 0},                       // second character below "A": the letter's first bucket
      {"A-B", 1, 0},       {"A[", 5, 0},  // second character above "Z": the letter's last bucket
      {"Z\x90", 130, 0},
  };
  for (const auto& c : cases) {
    NameBucket nb = name_bucket(1, c.name);
    EXPECT_EQ(nb.bucket, c.bucket) << c.name;
    EXPECT_EQ(nb.span, c.span) << c.name;
    // Producer buckets follow the same rule shifted by 130, so one table serves both indexes.
    EXPECT_EQ(name_bucket(2, c.name).bucket, c.bucket + 130) << c.name;
  }
}

TEST(NameBucket, EveryNameOfOneOrTwoCharactersStaysInsideItsIndex) {
  for (int index : {1, 2}) {
    for (int a = 0; a < 256; ++a) {
      for (int b = -1; b < 256; ++b) {
        std::string name(1, static_cast<char>(a));
        if (b >= 0) name += static_cast<char>(b);
        NameBucket nb = name_bucket(index, name);
        ASSERT_GE(nb.bucket, kChainRangeStart[index]) << a << "," << b;
        // The span counts too: "Z" starts at 126 and reaches 126 + 4 = 130, the very end of index
        // 1.
        ASSERT_LE(nb.bucket + nb.span, kChainRangeEnd[index]) << a << "," << b;
      }
    }
  }
}

// Walking buckets in ascending order then reads names in character order (lower-case letters
// aside, which share the buckets of their capitals).
TEST(NameBucket, BucketsAscendWithTheNamesOrder) {
  std::vector<std::string> names;
  for (int a = 1; a < 256; ++a) {
    // Skipped because "a" shares the buckets of "A" but has a higher code than "Z", which would
    // make the sequence fall.
    if (a >= 'a' && a <= 'z') continue;
    for (int b = 0; b < 256; ++b) {
      if (b >= 'a' && b <= 'z') continue;
      names.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
  }
  // std::string compares characters as unsigned, so codes above 127 come last even where char is
  // signed. side_of_letters orders them the same way.
  std::sort(names.begin(), names.end());
  int previous = 0;
  for (const auto& name : names) {
    int bucket = name_bucket(1, name).bucket;
    ASSERT_GE(bucket, previous) << "name " << int(static_cast<unsigned char>(name[0])) << ","
                                << int(static_cast<unsigned char>(name[1]));
    previous = bucket;
  }
}

// "RED " and "SPAIN " are neither bare nor filled to the full width of 9 or 10, so both count as
// OTHER.
TEST(TypeAndCountry, ExactNamesOrNamesPaddedToTheFieldWidth) {
  struct Case {
    const char* text;
    int number;
  } types[] = {{"RED", 1},  {"RED      ", 1}, {"WHITE", 2}, {"ROSE", 3}, {"SPARKLING", 4}, {"OTHER", 5},
               {"RED ", 5}, {"red", 5},       {"Red", 5},   {"", 5},     {"REDDISH", 5}},
    countries[] = {{"FRANCE", 1}, {"FRANCE    ", 1}, {"USA", 2},    {"SPAIN", 5},  {"ROMANIA", 9}, {"YUGOSLAVIA", 8},
                   {"Spain", 10}, {"SPAIN ", 10},    {"CHILE", 10}, {"OTHER", 10}, {"", 10}};
  for (const auto& c : types) EXPECT_EQ(type_number(c.text), c.number) << c.text;
  for (const auto& c : countries) EXPECT_EQ(country_number(c.text), c.number) << c.text;
  EXPECT_EQ(type_country_bucket(1, 1), 261);
  EXPECT_EQ(type_country_bucket(2, 1), 271);
  EXPECT_EQ(type_country_bucket(5, 10), 310);
}

// A year's bucket is the year less 1619: 1985 gives 366. Text without a leading number counts as
// year 0, and a broken year stops early, "19X5" at 19 and " 198" at 198, so these fall into 311.
TEST(VintageBucket, YearsFrom1931To2028HaveOneBucketEach) {
  struct Case {
    const char* text;
    int bucket;
  } cases[] = {{"1930", 311},  {"1931", 312}, {"1985", 366}, {"2028", 409}, {"2029", 410},
               {"9999", 410},  {"NV", 411},   {"NV  ", 411}, {"", 311},     {"    ", 311},
               {"\\   ", 311}, {"nv", 311},   {"19X5", 311}, {" 198", 311}, {"0", 311}};
  for (const auto& c : cases) EXPECT_EQ(vintage_bucket(c.text), c.bucket) << c.text;
  EXPECT_EQ(vintage_year_bucket(1931), 312);
  EXPECT_EQ(vintage_year_bucket(2100), 410);
  EXPECT_EQ(vintage_year_bucket(0), 311);
  EXPECT_EQ(vintage_year_bucket(std::numeric_limits<double>::quiet_NaN()), 311);
}

// WHITE comes padded and ITALY bare, and both are recognised: type 2 and country 4 give 250 + 20 +
// 4 = 274.
TEST(BucketOf, EachIndexTakesItsOwnKeyFields) {
  WineRecord wine;
  wine[1] = "CHABLIS";
  wine[2] = "BORDEAUX";
  wine[3] = "1985";
  wine[4] = "WHITE    ";
  wine[5] = "ITALY";
  EXPECT_EQ(bucket_of(1, wine), 12);
  EXPECT_EQ(bucket_of(2, wine), 138);
  EXPECT_EQ(bucket_of(3, wine), 274);
  EXPECT_EQ(bucket_of(4, wine), 366);
  EXPECT_THROW(bucket_of(5, wine), std::out_of_range);
}

// 12/31/29 makes 291231, below 300101, and gains 1000000; 01/01/30 makes 300101 itself and stays
// as it is.
TEST(DayNumber, OrdersDatesWithYears00To29AfterTheNineties) {
  struct Case {
    const char* date;
    double day;
  } cases[] = {{"03/15/88", 880315},  {"12/31/99", 991231}, {"01/01/00", 1000101},
               {"12/31/29", 1291231}, {"01/01/30", 300101}, {"", 0},
               {"  /  /  ", 0},       {"00/00/00", 0}};
  // Exact comparison works because whole numbers up to 16777216 fit single precision, and the
  // largest day here is 1291231.
  for (const auto& c : cases) EXPECT_EQ(day_number(c.date), c.day) << c.date;
  EXPECT_LT(day_number("12/31/99"), day_number("01/01/00"));
  EXPECT_LT(day_number("01/01/30"), day_number("12/31/99"));
}

}  // namespace
}  // namespace corklore::test
