/*
 * Checks the first screens one function at a time, on a test console fed with scripted keys.
 * Screens that wait for input are copied in on_wait, so the tests can examine both what stood
 * there during the question and what is left after the answer. Where blanking or a change of mode
 * is tested, the console first gets the opposite content or setting, so that a function which did
 * nothing would fail.
 */
#include "shell/first_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_console.h"
#include "kit/deliverable_texts.h"
#include "kit/screen_kit.h"

namespace corklore::test {
namespace {

std::string at(const Screen& s, int row, int col, int length) { return s.text(row, col, length); }

// Gives every cell a visible character, so that blanked cells differ from untouched ones.
void fill_with_dots(Console& c) {
  for (int row = 1; row <= 25; ++row) {
    c.locate(row, 1);
    c.print(std::string(80, '.'));
  }
}

TEST(PrepareConsole, ClearsInWhiteOnBlackWithTheCursorHidden) {
  TestConsole c;
  c.set_colors(14, 1);
  fill_with_dots(c);
  prepare_console(c);
  EXPECT_FALSE(c.screen().cursor_visible);
  EXPECT_EQ(c.attr(), Attr::of(7, 0));
  EXPECT_EQ(at(c.screen(), 12, 1, 80), std::string(80, ' '));
}

// Each case starts in the mode opposite to the one expected, which shows that the answer sets
// colour_mode in both directions.
TEST(AskColourMonitor, AnswerChoosesTheModeAndTheScreen) {
  const struct {
    const char* name;
    std::initializer_list<Key> script;
    bool start_in_colour;
    bool colour;
    int beeps;
  } cases[] = {
      {"y", {"y"}, false, true, 0},
      {"Y", {"Y"}, false, true, 0},
      {"n", {"n"}, true, false, 0},
      {"wrong keys beep", {"x", keys::kEscape, "1", keys::kReturn, keys::kUp, "N"}, true, false, 5},
      {"wrong keys then yes", {" ", "y"}, false, true, 1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TestConsole c{tc.script};
    prepare_console(c);
    c.colour_mode = tc.start_in_colour;
    // Holds a copy of the screen for every wait; the first one shows the question before any key
    // was handled.
    std::vector<Screen> waits;
    c.on_wait = [&](const Screen& s) { waits.push_back(s); };

    ask_colour_monitor(c);

    EXPECT_EQ(c.colour_mode, tc.colour);
    // Every refused key costs one beep: x, Escape, 1, Return and Up make five before N is
    // accepted.
    EXPECT_EQ(c.beeps(), tc.beeps);
    // This has to be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(waits.empty());
    // The question has 38 characters, so 17 blanks before it and 25 after it make up the 80
    // columns.
    EXPECT_EQ(at(waits.front(), 3, 1, 80),
              std::string(17, ' ') + "Are you using a color monitor? (Y/N): " + std::string(25, ' '));
    if (tc.colour) {
      EXPECT_EQ(c.attr(), Attr::of(15, 1));
      EXPECT_EQ(at(c.screen(), 3, 1, 80), std::string(80, ' ')) << "cleared after Y";
      EXPECT_EQ(c.screen().at(25, 80).attr, Attr::of(15, 1));
      EXPECT_EQ(c.row(), 1);
    } else {
      EXPECT_EQ(c.attr(), Attr::of(7, 0));
      // The length is 39, the 38 characters of the question and the echoed N.
      EXPECT_EQ(at(c.screen(), 3, 18, 39), "Are you using a color monitor? (Y/N): N") << "not cleared after N";
    }
    // The styles follow the answer from here on.
    set_style(c, Style::Heading);
    EXPECT_EQ(c.attr(), tc.colour ? Attr::of(14, 1) : Attr::of(0, 7));
  }
}

TEST(TitleScreen, LayoutWhileTheDateIsAwaited) {
  TestConsole c;
  c.colour_mode = true;
  std::vector<Screen> waits;
  c.on_wait = [&](const Screen& s) { waits.push_back(s); };
  // With no keys in the script the first wait throws, which stops the function at the date prompt;
  // on_wait has copied the screen by then.
  EXPECT_THROW(title_screen_and_date(c), KeyScriptEnded);
  ASSERT_EQ(waits.size(), 1u);
  const Screen& s = waits[0];

  EXPECT_EQ(at(s, 1, 4, 1), "\xC9");
  EXPECT_EQ(at(s, 1, 75, 1), "\xBB");
  EXPECT_EQ(at(s, 1, 5, 70), std::string(70, '\xCD'));
  EXPECT_EQ(at(s, 19, 4, 1), "\xC8");
  EXPECT_EQ(at(s, 19, 75, 1), "\xBC");
  for (int row = 2; row <= 18; ++row) {
    EXPECT_EQ(at(s, row, 4, 1), "\xBA") << row;
    EXPECT_EQ(at(s, row, 75, 1), "\xBA") << row;
  }

  for (int i = 0; i < 5; ++i) {
    const std::string_view line = deliverable::kPublisherLines[i];
    // The column is computed from the text's length, so the publisher's lines can be reworded
    // without changing this test.
    const int col = centred_column(static_cast<int>(line.size()));
    EXPECT_EQ(at(s, 3 + i, col, static_cast<int>(line.size())), line);
    EXPECT_EQ(s.at(3 + i, col).attr, Attr::of(14, 1)) << "Prompt style";
  }
  // The 72 columns take in the frame's side on each end, so a bar that overwrote either side would
  // fail.
  EXPECT_EQ(at(s, 10, 4, 72), "\xBA" + std::string(70, '\xCD') + "\xBA");
  EXPECT_EQ(s.at(10, 5).attr, Attr::of(15, 1));
  // Eighteen letters leave 62 columns, 31 on each side, so the text starts at 32; the twenty
  // letters below start at 31 in the same way.
  EXPECT_EQ(at(s, 13, 32, 18), "Input today's date");
  EXPECT_EQ(at(s, 15, 31, 20), "in the form MM/DD/YY");
  EXPECT_EQ(at(s, 17, 36, 8), "**/**/**");
  EXPECT_EQ(s.cursor_row, 17);
  EXPECT_EQ(s.cursor_col, 36);
  // The help for the date stands below the frame, whose last row is 19.
  EXPECT_EQ(at(s, 20, 10, 60), std::string(60, '\xCD'));
  EXPECT_EQ(at(s, 21, 25, 29), "Press <RETURN> to leave blank");
}

TEST(TitleScreen, ReturnsTheDateAndRemovesTheFormLine) {
  const struct {
    const char* keys;
    std::string date;
  } cases[] = {
      {"110986\r", "11/09/86"},
      {"\r", ""},
      {"1331"
       "0101"
       "87 \r",
       ""},  // invalid month, then a date changed at the confirmation
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.keys);
    TestConsole c;
    c.type(tc.keys);
    EXPECT_EQ(title_screen_and_date(c), tc.date);
    // No key may be left over, or the function returned before the script was finished.
    EXPECT_EQ(c.keys_left(), 0u);
    const Screen& s = c.screen();
    EXPECT_EQ(at(s, 15, 5, 70), std::string(70, ' '));
    EXPECT_EQ(at(s, 13, 32, 18), "Input today's date");
    // A blank date leaves its placeholders; the prompt area is blanked next.
    EXPECT_EQ(at(s, 17, 36, 8), tc.date.empty() ? "**/**/**" : tc.date);
    // The date's help must be gone once the date is settled.
    for (int row = 20; row <= 23; ++row) EXPECT_EQ(at(s, row, 1, 79), std::string(79, ' '));
  }
}

TEST(TitleScreen, MonochromePublisherBlock) {
  TestConsole c;
  c.colour_mode = false;
  c.type("\r");
  title_screen_and_date(c);
  const std::string_view line = deliverable::kPublisherLines[1];
  // The second publisher line is at row 4, since the block starts at row 3.
  EXPECT_EQ(c.screen().at(4, centred_column(static_cast<int>(line.size()))).attr, Attr::of(7, 0));
  EXPECT_EQ(c.attr(), Attr::of(7, 0));
}

TEST(BlankTitlePromptArea, Rows13To17FromColumn15For60Columns) {
  TestConsole c;
  fill_with_dots(c);
  blank_title_prompt_area(c);
  const Screen& s = c.screen();
  EXPECT_EQ(at(s, 12, 1, 80), std::string(80, '.'));
  for (int row = 13; row <= 17; ++row) {
    // 14 dots, 60 blanks and 6 dots: columns 15 to 74 are blanked and both edges stay. Rows 12 and
    // 18 are checked as the neighbours that must not change.
    EXPECT_EQ(at(s, row, 1, 80), std::string(14, '.') + std::string(60, ' ') + std::string(6, '.')) << row;
  }
  EXPECT_EQ(at(s, 18, 1, 80), std::string(80, '.'));
}

}  // namespace
}  // namespace corklore::test
