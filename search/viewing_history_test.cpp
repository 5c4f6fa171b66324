/*
 * Checks the history as a bounded stack: entering pushes at entry 1, stepping back pops it, and
 * the oldest entries fall off the end.
 */
#include "search/viewing_history.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

TEST(ViewingHistoryTest, NewestFirstAndBackReturnsInReverseOrder) {
  ViewingHistory h{};
  EXPECT_TRUE(history_is_empty(h));
  EXPECT_FALSE(history_has_earlier(h));
  enter_in_history(h, 7, 12);
  EXPECT_FALSE(history_has_earlier(h));
  enter_in_history(h, 3, 12);
  enter_in_history(h, 9, 14);
  enter_in_history(h, 4, 15);
  EXPECT_EQ(h[1].wine, 4);
  EXPECT_EQ(h[1].bucket, 15);

  ASSERT_TRUE(history_has_earlier(h));
  // Entries are now 4, 9, 3, 7; stepping back drops 4 and returns 9 with the bucket entered beside
  // it.
  HistoryEntry e = step_back_in_history(h);
  EXPECT_EQ(e.wine, 9);
  EXPECT_EQ(e.bucket, 14);
  EXPECT_EQ(step_back_in_history(h).wine, 3);
  EXPECT_EQ(step_back_in_history(h).wine, 7);
  EXPECT_FALSE(history_has_earlier(h));
  EXPECT_EQ(h[1].wine, 7);
}

TEST(ViewingHistoryTest, KeepsOnlyTheLastTwentyWines) {
  ViewingHistory h{};
  for (int wine = 1; wine <= 25; ++wine) enter_in_history(h, wine, 100 + wine);
  EXPECT_EQ(h[1].wine, 25);
  // Wines 1 to 5 have been pushed out: 25 sits in entry 1, so entry 20 holds 25 - 19 = 6.
  EXPECT_EQ(h[kHistorySize].wine, 6);
  int backs = 0;
  while (history_has_earlier(h)) {
    step_back_in_history(h);
    ++backs;
  }
  // Twenty entries allow nineteen steps, since the last wine has none before it.
  EXPECT_EQ(backs, kHistorySize - 1);
  EXPECT_EQ(h[1].wine, 6);
  EXPECT_EQ(h[1].bucket, 106);
  EXPECT_EQ(h[kHistorySize].wine, 0);
}

TEST(ViewingHistoryTest, ClearEmptiesEveryEntry) {
  ViewingHistory h{};
  enter_in_history(h, 5, 1);
  enter_in_history(h, 6, 1);
  clear_history(h);
  EXPECT_TRUE(history_is_empty(h));
  for (int i = 1; i <= kHistorySize; ++i) EXPECT_EQ(h[i].wine, 0);
}

}  // namespace
}  // namespace corklore::test
