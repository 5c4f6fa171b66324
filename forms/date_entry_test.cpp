/*
 * Drives enter_date and confirm_date with scripted keys on a TestConsole and compares the returned
 * text with the cells left on the screen. A script that runs out while a key is still wanted
 * throws KeyScriptEnded; several tests stop an entry halfway that way and look at the screens
 * on_wait collected. Keys are queued before the call, and each console test builds its own
 * TestConsole, so no keys or cells carry over. The hours conversion needs no console and is
 * checked from a table.
 */
#include "forms/date_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/key_script.h"
#include "testing/test_console.h"

namespace corklore::test {
namespace {

constexpr int kRow = 17;
constexpr int kCol = 36;

// Parentheses matter: with braces, 60 would be taken as a character and the string would hold two
// characters instead of sixty.
const std::string kDoubleLine60(60, '\xCD');

std::string at(const Screen& s, int row, int col, int length) { return s.text(row, col, length); }

// Stops at column 79 because the routines leave column 80 untouched in these rows. The row number
// is streamed so that a failure tells which row was not blank.
void expect_prompt_rows_blank(const Screen& s) {
  for (int row = 20; row <= 23; ++row) EXPECT_EQ(at(s, row, 1, 79), std::string(79, ' ')) << row;
}

// `date` is both the expected result and the text expected at the entry position; when it is
// empty, only the result is compared.
struct DateCase {
  const char* name;
  const char* keys;
  std::string date;
};

// In the scripts '|' is RETURN and '<' is backspace, and a literal is split where the entry begins
// again. With "0431" "053186|" month 04 is accepted, day 31 is refused at its second digit, and
// the next six digits fill a new date that '|' confirms. The day is judged before the year is
// typed, so February takes 29 in every year and "022987" stands.
TEST(EnterDate, KeyScripts) {
  const DateCase cases[] = {
      {"return first leaves it blank", "|", ""},
      {"a whole date, confirmed", "123186|", "12/31/86"},
      {"february always has 29 days", "022987|", "02/29/87"},
      {"february 30 starts over",
       "0230"
       "010187|",
       "01/01/87"},
      {"month 13 starts over",
       "13"
       "010187|",
       "01/01/87"},
      {"month 00 starts over",
       "00"
       "010187|",
       "01/01/87"},
      {"day 00 starts over",
       "0100"
       "010287|",
       "01/02/87"},
      {"april 31 starts over",
       "0431"
       "053186|",
       "05/31/86"},
      {"may 31 is a date", "053186|", "05/31/86"},
      {"november 31 starts over",
       "1131"
       "113086|",
       "11/30/86"},
      {"year 00 is a year", "010100|", "01/01/00"},
      {"backspace in the day starts over",
       "122<"
       "010187|",
       "01/01/87"},
      {"backspace in the month starts over",
       "1<"
       "|",
       ""},
      {"backspace first starts over",
       "<"
       "070486|",
       "07/04/86"},
      {"backspace in the year starts over",
       "12258<"
       "010187|",
       "01/01/87"},
      {"backspace at the confirmation enters again",
       "122586<"
       "010187|",
       "01/01/87"},
      {"return after one month digit is ignored",
       "1|225"
       "86|",
       "12/25/86"},
      {"return first in the day is ignored", "12|2586|", "12/25/86"},
      {"return first in the year is ignored", "1225|86|", "12/25/86"},
      {"letters and slashes are ignored", "1a/2/2x5/8q6|", "12/25/86"},
      {"another key at the confirmation enters again",
       "123186 "
       "010287|",
       "01/02/87"},
      {"the new entry may end blank",
       "123186x"
       "|",
       ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TestConsole c;
    script(c, tc.keys);
    EXPECT_EQ(enter_date(c, kRow, kCol), tc.date);
    // Together with the result this pins where the entry ends: a key left over would mean it
    // returned too early, while a script too short would have thrown.
    EXPECT_EQ(c.keys_left(), 0u);
    // Ignored keys and refused groups are both silent.
    EXPECT_EQ(c.beeps(), 0);
    expect_prompt_rows_blank(c.screen());
    if (!tc.date.empty()) { EXPECT_EQ(at(c.screen(), kRow, kCol, 8), tc.date); }
  }
}

// Without the extra keys the digits are 1, 2, 2, 5, 8, 6. Keys other than digits, escape included,
// must neither enter a character nor restart the entry.
TEST(EnterDate, ExtendedKeysAreIgnored) {
  TestConsole c;
  c.keys({keys::kUp, "1", keys::kLeft, "2", keys::function_key(3), "2", "5", keys::kDelete, "8", keys::kEscape, "6",
          keys::kReturn});
  EXPECT_EQ(enter_date(c, kRow, kCol), "12/25/86");
}

TEST(EnterDate, PlaceholdersAndEntryPrompt) {
  TestConsole c;
  std::vector<Screen> waits;
  // Copies each screen, since the entry goes on drawing over the live one.
  c.on_wait = [&](const Screen& s) { waits.push_back(s); };
  script(c, "123");
  EXPECT_THROW(enter_date(c, kRow, kCol), KeyScriptEnded);
  // Three keys give four waits: one before each key and a last one that finds the script empty.
  // ASSERT stops here on a mismatch, because the lines below index into the vector.
  ASSERT_EQ(waits.size(), 4u);

  const Screen& first = waits[0];
  EXPECT_EQ(at(first, kRow, kCol, 8), "**/**/**");
  EXPECT_EQ(first.cursor_row, kRow);
  EXPECT_EQ(first.cursor_col, kCol);
  // 9 blanks, 60 line characters and 11 blanks make 80, so the line covers columns 10 to 69.
  EXPECT_EQ(at(first, 20, 1, 80), std::string(9, ' ') + kDoubleLine60 + std::string(11, ' '));
  EXPECT_EQ(at(first, 21, 25, 29), "Press <RETURN> to leave blank");
  EXPECT_EQ(at(first, 22, 25, 22), "PRESS '<--' to reenter");
  EXPECT_EQ(at(first, 23, 10, 60), kDoubleLine60);

  EXPECT_EQ(at(waits[1], kRow, kCol, 8), "1*/**/**");
  EXPECT_EQ(at(waits[2], kRow, kCol, 8), "12/**/**");
  // The second digit completes the month and the cursor steps over the slash: 36 + 3 = 39, the
  // first day column.
  EXPECT_EQ(waits[2].cursor_col, kCol + 3);
  EXPECT_EQ(at(waits[3], kRow, kCol, 8), "12/3*/**");
}

TEST(EnterDate, AnInvalidGroupShowsFreshPlaceholders) {
  TestConsole c;
  std::vector<Screen> waits;
  c.on_wait = [&](const Screen& s) { waits.push_back(s); };
  script(c, "0431");
  EXPECT_THROW(enter_date(c, kRow, kCol), KeyScriptEnded);
  // The fifth wait follows the refused day and is already the first wait of the new entry.
  ASSERT_EQ(waits.size(), 5u);
  EXPECT_EQ(at(waits[4], kRow, kCol, 8), "**/**/**");
  EXPECT_EQ(waits[4].cursor_col, kCol);
  EXPECT_EQ(at(waits[4], 21, 25, 29), "Press <RETURN> to leave blank");
}

TEST(EnterDate, ConfirmationBoxReplacesTheEntryPrompt) {
  TestConsole c;
  std::vector<Screen> waits;
  c.on_wait = [&](const Screen& s) { waits.push_back(s); };
  script(c, "030786");
  EXPECT_THROW(enter_date(c, kRow, kCol), KeyScriptEnded);
  // The last of seven waits: six for the digits, one for the confirmation key.
  const Screen& s = waits.back();
  EXPECT_EQ(at(s, kRow, kCol, 8), "03/07/86");
  EXPECT_EQ(at(s, 20, 10, 60), kDoubleLine60);
  // The entry prompt reached column 53 but this text ends at column 46, so the tail of the old
  // prompt would show if the row were not blanked first.
  EXPECT_EQ(at(s, 21, 1, 79), std::string(20, ' ') + "Press <RETURN> to continue" + std::string(33, ' '));
  EXPECT_EQ(at(s, 22, 1, 56), std::string(20, ' ') + "Press any other key to change date: ");
  EXPECT_EQ(at(s, 22, 57, 23), std::string(23, ' ')) << "the entry prompt is gone";
  EXPECT_EQ(at(s, 23, 10, 60), kDoubleLine60);
  // The question fills columns 21 to 56, and the cursor waits directly behind it.
  EXPECT_EQ(s.cursor_row, 22);
  EXPECT_EQ(s.cursor_col, 57);
}

TEST(EnterDate, LeavesTheRestOfTheScreenAlone) {
  TestConsole c;
  // Dots make a blank written by the routine distinguishable from a cell it never touched.
  for (int row = 1; row <= 25; ++row) {
    c.locate(row, 1);
    c.print(std::string(80, '.'));
  }
  script(c, "123186|");
  enter_date(c, kRow, kCol);
  const Screen& s = c.screen();
  // The date takes columns 36 to 43, leaving 35 dots before it and 37 after.
  EXPECT_EQ(at(s, kRow, 1, 80), std::string(35, '.') + "12/31/86" + std::string(37, '.'));
  EXPECT_EQ(at(s, 19, 1, 80), std::string(80, '.'));
  for (int row = 20; row <= 23; ++row) EXPECT_EQ(at(s, row, 80, 1), ".") << "column 80 is kept";
  EXPECT_EQ(at(s, 24, 1, 80), std::string(80, '.'));
}

TEST(ConfirmDate, ReturnKeepsTheDateShown) {
  TestConsole c;
  // The caller draws the date first; confirm_date is meant for one already on the screen.
  c.locate(8, 62);
  c.print("03/07/86");
  c.key(keys::kReturn);
  EXPECT_EQ(confirm_date(c, "03/07/86", 8, 62), "03/07/86");
  EXPECT_EQ(at(c.screen(), 8, 62, 8), "03/07/86");
  expect_prompt_rows_blank(c.screen());
  EXPECT_EQ(c.keys_left(), 0u);
}

// The first key only discards the old date and is not part of the new one. In "n|" the RETURN is
// therefore the first key of the fresh entry, which leaves it blank.
TEST(ConfirmDate, AnyOtherKeyEntersAFreshDateAtThePosition) {
  const struct {
    const char* name;
    const char* keys;
    std::string date;
  } cases[] = {
      {"space, new date", " 110986|", "11/09/86"},
      {"letter, blank", "n|", ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TestConsole c;
    c.locate(8, 62);
    c.print("03/07/86");
    script(c, tc.keys);
    EXPECT_EQ(confirm_date(c, "03/07/86", 8, 62), tc.date);
    EXPECT_EQ(c.keys_left(), 0u);
    expect_prompt_rows_blank(c.screen());
  }
}

TEST(ConfirmDate, PlaceholdersReplaceTheDiscardedDate) {
  TestConsole c;
  c.locate(8, 62);
  c.print("03/07/86");
  // A cursor key counts as "any other key" here, although the digit entry ignores it. The script
  // then ends at the first wait of the new entry, with the placeholders in view.
  c.key(keys::kDown);
  EXPECT_THROW(confirm_date(c, "03/07/86", 8, 62), KeyScriptEnded);
  EXPECT_EQ(at(c.screen(), 8, 62, 8), "**/**/**");
}

// Minutes count as sixtieths, so ":45" is 45 / 60 = 0.75. Minutes of 60 or more void the whole
// text: "1:75" gives 0, not 2.25. Hours stop at 99, which is why "130" and "100" give 0. In "12:3"
// the colon stands third and is not found, so only the leading 12 counts.
TEST(BreathingTimeHours, Examples) {
  const struct {
    const char* text;
    double hours;
  } cases[] = {
      {"1:30", 1.5},
      {":45", 0.75},
      {"2", 2},
      {"2:", 2},
      {"1:75", 0},
      {"130", 0},
      {"0:00", 0},
      {"", 0},
      {"99", 99},
      {"100", 0},
      {"9:59", 9 + 59 / 60.0f},
      {":60", 0},
      {":59", 59 / 60.0f},
      {"1:5", 1 + 5 / 60.0f},
      {"1:05", 1 + 5 / 60.0f},
      {"1:29.5", 1.5},  // minutes are rounded, halves up
      {"12:3", 12},     // the colon is looked for in the first two places only
      {"abc", 0},
      {"1.5", 1.5},
      {" 3", 3},
  };
  for (const auto& tc : cases) {
    // Compared as floats because expected values such as 59 / 60.0f carry only float precision.
    EXPECT_FLOAT_EQ(static_cast<float>(breathing_time_hours(tc.text)), static_cast<float>(tc.hours))
        << '"' << tc.text << '"';
  }
}

}  // namespace
}  // namespace corklore::test
