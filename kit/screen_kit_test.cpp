/*
 * Runs each drawing and prompting function on a TestConsole and reads back the characters,
 * attributes, cursor position and beep count. The keys a function will receive are scripted
 * through the console's constructor. A wait with no key left throws KeyScriptEnded, so a prompt
 * that waits once too often fails its test instead of hanging. Most tests first put text, colours
 * or a cursor state in place that the call must change or must leave alone.
 */
#include "kit/screen_kit.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_console.h"

namespace corklore::test {
namespace {

std::string row_of(const TestConsole& c, int row) { return c.screen().row_utf8(row); }
std::string text_at(const TestConsole& c, int row, int col, int length) { return c.screen().text(row, col, length); }

// The box characters take several bytes in UTF-8, so the std::string(count, char) constructor
// cannot repeat them.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct StyleCase {
  Style style;
  bool colour;
  int foreground;  // 16.. = blinking
  int background;
};

TEST(SetStyle, EveryStyleInBothModes) {
  // List in monochrome is missing from the table because it sets no colours of its own; a separate
  // test covers it.
  const StyleCase cases[] = {
      {Style::Normal, true, 15, 1},  {Style::Normal, false, 7, 0},      {Style::Heading, true, 14, 1},
      {Style::Heading, false, 0, 7}, {Style::List, true, 14, 1},        {Style::Bright, true, 15, 1},
      {Style::Bright, false, 15, 0}, {Style::Alert, true, 20, 7},       {Style::Alert, false, 31, 0},
      {Style::Prompt, true, 14, 1},  {Style::Prompt, false, 7, 0},      {Style::Title, true, 4, 7},
      {Style::Title, false, 15, 0},  {Style::InverseTitle, true, 4, 7}, {Style::InverseTitle, false, 0, 7},
  };
  for (const auto& tc : cases) {
    TestConsole c;
    c.colour_mode = tc.colour;
    // No expected pair is 2 on 3, so a style that set nothing would be noticed.
    c.set_colors(2, 3);
    set_style(c, tc.style);
    EXPECT_EQ(c.attr(), Attr::of(tc.foreground, tc.background))
        << "style " << static_cast<int>(tc.style) << (tc.colour ? " colour" : " mono");
  }
}

// The stored colours 20 and 31 must split into a blink flag and the plain colours 4 and 15, 16
// less each.
TEST(SetStyle, AlertBlinks) {
  for (bool colour : {true, false}) {
    TestConsole c;
    c.colour_mode = colour;
    set_style(c, Style::Alert);
    EXPECT_TRUE(c.attr().blink());
    EXPECT_EQ(c.attr().foreground(), colour ? 4 : 15);
  }
}

// Heading's monochrome pair, 0 on 7, must still be in force after List is set.
TEST(SetStyle, ListInMonochromeKeepsTheCurrentColours) {
  TestConsole c;
  c.colour_mode = false;
  set_style(c, Style::Heading);
  set_style(c, Style::List);
  EXPECT_EQ(c.attr(), Attr::of(0, 7));
}

// The box is 80 - 2 * 15 = 50 columns wide, so it ends at column 64, and 14 rows high from row 4,
// so it ends at row 17.
TEST(Frame, MainMenuBoxCoversRows4To17AndColumns15To64) {
  TestConsole c;
  c.locate(3, 3);
  c.print("old text");
  c.show_cursor(true);
  frame(c, 4, 15, 14);

  // 14 blanks, a corner, 48 lines, a corner and 16 blanks make the 80 columns.
  EXPECT_EQ(row_of(c, 4), std::string(14, ' ') + "╔" + repeat("═", 48) + "╗" + std::string(16, ' '));
  // text_at gives the screen's own one-byte codes, while row_of gives UTF-8, hence the different
  // spelling of the same corner.
  EXPECT_EQ(text_at(c, 4, 15, 1), "\xC9");
  EXPECT_EQ(text_at(c, 4, 64, 1), "\xBB");
  EXPECT_EQ(text_at(c, 17, 15, 1), "\xC8");
  EXPECT_EQ(text_at(c, 17, 64, 1), "\xBC");
  for (int row = 5; row <= 16; ++row) {
    EXPECT_EQ(text_at(c, row, 15, 1), "\xBA") << row;
    EXPECT_EQ(text_at(c, row, 64, 1), "\xBA") << row;
    EXPECT_EQ(text_at(c, row, 16, 48), std::string(48, ' ')) << row;
  }
  EXPECT_EQ(text_at(c, 17, 16, 48), std::string(48, '\xCD'));
  EXPECT_EQ(text_at(c, 3, 3, 8), std::string(8, ' ')) << "the frame clears the screen";
  EXPECT_EQ(row_of(c, 18), std::string(80, ' '));
  EXPECT_FALSE(c.screen().cursor_visible);
  EXPECT_EQ(c.row(), 18);
  EXPECT_EQ(c.col(), 1);
}

// Alert is set first, so a frame that cleared or drew before switching to Normal would leave
// Alert's colours behind.
TEST(Frame, DrawsInNormalOnBothModes) {
  for (bool colour : {true, false}) {
    TestConsole c;
    c.colour_mode = colour;
    set_style(c, Style::Alert);
    frame(c, 1, 4, 19);
    const Attr normal = colour ? Attr::of(15, 1) : Attr::of(7, 0);
    EXPECT_EQ(c.attr(), normal);
    EXPECT_EQ(c.screen().at(1, 4).attr, normal);
    // This cell lies outside the box, so only the clearing can have given it its colours.
    EXPECT_EQ(c.screen().at(25, 80).attr, normal) << "cleared in Normal";
    // With left = 4 the width is 72 and the right edge is column 75.
    EXPECT_EQ(text_at(c, 1, 75, 1), "\xBB");
    EXPECT_EQ(text_at(c, 19, 4, 1), "\xC8");
    EXPECT_EQ(c.row(), 20);
  }
}

// Even lengths come out whole, such as 12: 34 + 1 = 35. Odd ones end in a half and go up: 79 gives
// 0.5 + 1 = 1.5, so column 2.
TEST(CentredColumn, HalvesRoundUp) {
  const struct {
    int length;
    int column;
  } cases[] = {
      {12, 35},                    // "DON'T FORGET"
      {8, 37},                     // "Corklore"
      {9, 37},                     // "MAIN MENU": 36.5 rounds up
      {1, 41},                     // 40.5
      {0, 41},  {80, 1}, {79, 2},  // 1.5
  };
  for (const auto& tc : cases) EXPECT_EQ(centred_column(tc.length), tc.column) << tc.length;
}

TEST(CentredLine, PrintsOnTheCurrentRowAndMovesDown) {
  TestConsole c;
  // Column 70 must have no influence: centring uses the row the cursor is on and works out its own
  // column.
  c.locate(12, 70);
  centred_line(c, "DON'T FORGET");
  EXPECT_EQ(text_at(c, 12, 35, 12), "DON'T FORGET");
  EXPECT_EQ(text_at(c, 12, 34, 1), " ");
  EXPECT_EQ(c.row(), 13);
  EXPECT_EQ(c.col(), 1);

  // Empty text prints nothing, yet the cursor still moves down a row.
  centred_line(c, "");
  EXPECT_EQ(row_of(c, 13), std::string(80, ' '));
  EXPECT_EQ(c.row(), 14);
}

// Rows 19 and 24 are filled as well, to show that clearing four rows from row 20 touches neither
// neighbour.
TEST(ClearRows, BlanksColumns1To79AndLeavesColumn80) {
  TestConsole c;
  for (int row = 19; row <= 24; ++row) {
    c.locate(row, 1);
    c.print(std::string(80, 'x'));
  }
  // Changed after the filling, so the attribute check below proves that the blanks were written in
  // the current colours.
  c.set_colors(14, 1);
  // Hidden beforehand, so that finding it visible at the end proves clear_rows shows it again.
  c.show_cursor(false);
  c.locate(20, 1);
  clear_rows(c, 4);
  EXPECT_EQ(text_at(c, 19, 1, 80), std::string(80, 'x'));
  for (int row = 20; row <= 23; ++row) {
    EXPECT_EQ(text_at(c, row, 1, 79), std::string(79, ' ')) << row;
    EXPECT_EQ(text_at(c, row, 80, 1), "x") << row;
    EXPECT_EQ(c.screen().at(row, 1).attr, Attr::of(14, 1));
  }
  EXPECT_EQ(text_at(c, 24, 1, 80), std::string(80, 'x'));
  EXPECT_TRUE(c.screen().cursor_visible);
  EXPECT_EQ(c.row(), 24);
  EXPECT_EQ(c.col(), 1);
}

TEST(ClearRows, StopsAtTheBottomOfTheScreen) {
  TestConsole c;
  c.locate(24, 1);
  c.print(std::string(80, 'x'));
  // One character short of the full row, so the text never reaches the last cell of the screen.
  c.print(std::string(79, 'x'));
  c.locate(24, 1);
  // Five rows from row 24 would run to row 28; only 24 and 25 exist, and the cursor must end on
  // 25.
  clear_rows(c, 5);
  EXPECT_EQ(text_at(c, 24, 1, 79), std::string(79, ' '));
  EXPECT_EQ(text_at(c, 25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(c.row(), 25);
}

TEST(BlankRow, LeavesTheCursorOnTheRow) {
  TestConsole c;
  c.locate(23, 1);
  c.print(std::string(80, 'x'));
  blank_row(c, 23);
  EXPECT_EQ(text_at(c, 23, 1, 80), std::string(79, ' ') + "x");
  EXPECT_EQ(c.row(), 23);
  // Three blanks from column 15 fill columns 15 to 17, which leaves the cursor at 18.
  blank(c, 5, 15, 3);
  EXPECT_EQ(c.row(), 5);
  EXPECT_EQ(c.col(), 18);
}

// In ASCII the backquote comes just before 'a' and the brace just after 'z', so a range that is
// off by one at either end would change them.
TEST(KeyWait, CapitalisesSmallLettersOnly) {
  const struct {
    Key typed, returned;
  } cases[] = {
      {"a", "A"},
      {"z", "Z"},
      {"Q", "Q"},
      {"1", "1"},
      {"{", "{"},
      {"`", "`"},
      {keys::kReturn, keys::kReturn},
      {keys::kUp, keys::kUp},
      {keys::extended('a'), keys::extended('a')},  // a scan code that looks like a letter
  };
  for (const auto& tc : cases) {
    TestConsole c{tc.typed};
    EXPECT_EQ(key_wait(c), tc.returned);
    EXPECT_EQ(c.row(), 1);
    EXPECT_EQ(row_of(c, 1), std::string(80, ' ')) << "nothing is echoed";
  }
}

// In the third case x, Return, Escape and 7 each cost one beep before the small b is accepted as
// B. The script has to end with a valid choice, since the wait goes on until one arrives.
TEST(SingleKeyChoice, ReturnsAChoiceAndBeepsAtEveryOtherKey) {
  const struct {
    std::initializer_list<Key> script;
    char chosen;
    int beeps;
  } cases[] = {
      {{"f"}, 'F', 0},
      {{"M"}, 'M', 0},
      {{"x", keys::kReturn, keys::kEscape, "7", "b"}, 'B', 4},
      {{keys::extended('!'), keys::extended('F'), "F"}, 'F', 2},  // scan codes never count as the letter
  };
  for (const auto& tc : cases) {
    TestConsole c{tc.script};
    c.locate(23, 21);
    EXPECT_EQ(single_key_choice(c, "FBCM"), tc.chosen);
    EXPECT_EQ(c.beeps(), tc.beeps);
    EXPECT_EQ(row_of(c, 23), std::string(80, ' ')) << "nothing is echoed";
  }
}

TEST(YesNo, BeepsAtEveryOtherKeyAndWritesTheAnswer) {
  const struct {
    std::initializer_list<Key> script;
    char answer;
    int beeps;
  } cases[] = {
      {{"y"}, 'Y', 0},
      {{"N"}, 'N', 0},
      {{keys::kEscape, keys::kReturn, "x", " ", keys::kUp, "n"}, 'N', 5},
      {{"1", "Y"}, 'Y', 1},
  };
  for (const auto& tc : cases) {
    TestConsole c{tc.script};
    c.locate(3, 18);
    EXPECT_EQ(yes_no(c, "Are you using a color monitor"), tc.answer);
    EXPECT_EQ(c.beeps(), tc.beeps);
    // The question has 29 characters and the prompt's ending 9, so from column 18 the answer lands
    // at column 56 and the cursor at 57. The 40 characters read here take in one blank after the
    // answer, which shows that the refused keys left nothing on the screen.
    EXPECT_EQ(text_at(c, 3, 18, 40), std::string("Are you using a color monitor? (Y/N): ") + tc.answer + " ");
    EXPECT_EQ(c.row(), 3);
    EXPECT_EQ(c.col(), 57);
  }
}

TEST(SeparatorLine, FiftyDoubleLinesFromColumn21) {
  TestConsole c;
  separator_line(c);
  // 20 blanks, 50 lines and 10 blanks fill the row, so the line runs from column 21 to 70.
  EXPECT_EQ(text_at(c, 20, 1, 80), std::string(20, ' ') + std::string(50, '\xCD') + std::string(10, ' '));
}

TEST(AnyKeyPrompt, ListStyleAtRow14ThenNormal) {
  TestConsole c{"q"};
  EXPECT_EQ(any_key_prompt(c), "Q");
  EXPECT_EQ(text_at(c, 14, 27, 27), "Press any key to continue: ");
  // The printed cell keeps List's 14 on 1, while the console's current colours are already
  // Normal's 15 on 1.
  EXPECT_EQ(c.screen().at(14, 27).attr, Attr::of(14, 1));
  EXPECT_EQ(c.attr(), Attr::of(15, 1));
}

TEST(Messages, NoWinesAndIndexNotUsed) {
  {
    TestConsole c{" "};
    c.locate(9, 9);
    // Text left by an earlier screen, which the message must wipe.
    c.print("stale");
    no_wines_message(c);
    EXPECT_EQ(c.beeps(), 1);
    EXPECT_EQ(text_at(c, 1, 1, 33), "There are no wines in this file. ");
    EXPECT_EQ(text_at(c, 9, 9, 5), "     ");
    EXPECT_EQ(text_at(c, 14, 27, 27), "Press any key to continue: ");
    // The one scripted key must have been used up, which shows that the message waited for it.
    EXPECT_EQ(c.keys_left(), 0u);
  }
  {
    TestConsole c{keys::kReturn};
    index_not_used_message(c, "Producer");
    EXPECT_EQ(c.beeps(), 1);
    EXPECT_EQ(text_at(c, 1, 1, 60), "Sorry, the Producer Index is not used in this data file.    ");
    EXPECT_EQ(text_at(c, 14, 27, 27), "Press any key to continue: ");
    EXPECT_EQ(c.keys_left(), 0u);
  }
}

// With no key scripted the wait throws, which stops the call at the prompt; the message must
// already be on the screen at that point.
TEST(Messages, WaitForTheKeyBeforeReturning) {
  TestConsole c;
  EXPECT_THROW(no_wines_message(c), KeyScriptEnded);
  EXPECT_EQ(text_at(c, 1, 1, 32), "There are no wines in this file.");
}

}  // namespace
}  // namespace corklore::test
