#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/cp437.h"
#include "testing/test_console.h"

namespace corklore::test {
namespace {

TEST(Console, PrintWrapsAtColumn80AndNeverScrolls) {
  TestConsole c;
  c.locate(25, 79);
  c.print("abcd");
  EXPECT_EQ(c.screen().at(25, 79).ch, 'a');
  EXPECT_EQ(c.screen().at(25, 80).ch, 'b');
  EXPECT_EQ(c.screen().row_text(1)[0], ' ');  // nothing scrolled into view
}

// Text, runs of one character and single characters put at the cursor, as a PC's screen takes
// them one at a time: past column 80 on at column 1 of the next row, nothing after the
// bottom-right corner.
struct RunCase {
  const char* what;
  int row, col;  // the cursor before (set directly: a column past 80 or before 1 too)
  int count;
  int end_row, end_col;  // the cursor after
};

TEST(Console, TextAndRunsWrapAtColumn80AndEndAtTheLastCell) {
  const RunCase table[] = {
      {"within a row", 3, 10, 5, 3, 15},
      {"up to column 80", 3, 76, 5, 3, 81},
      {"on to the next row", 3, 78, 5, 4, 3},
      {"from past column 80", 3, 81, 2, 4, 3},
      {"over several rows", 2, 40, 200, 4, 80},
      {"to the bottom-right corner", 25, 78, 3, 25, 81},
      {"cut at the bottom-right corner", 25, 78, 10, 25, 81},
      {"from left of the screen", 5, -2, 5, 5, 3},
  };
  for (const RunCase& c : table) {
    for (const char* how : {"print", "put_repeated", "put_char"}) {
      const bool text = std::string_view(how) != "put_repeated";
      TestConsole console;
      console.set_attr(Attr::of(14, 1));
      console.screen().cursor_row = c.row;
      console.screen().cursor_col = c.col;
      std::string letters;
      for (int i = 0; i < c.count; ++i) letters += static_cast<char>('a' + i % 26);
      if (std::string_view(how) == "print") console.print(letters);
      else if (!text) console.put_repeated('#', c.count);
      else
        for (char letter : letters) console.put_char(static_cast<unsigned char>(letter));

      // The model: each character where the cursor stands, the cursor moved one on.
      Screen model;
      int row = c.row, col = c.col;
      for (int i = 0; i < c.count; ++i) {
        if (col > Screen::kCols) {
          if (row >= Screen::kRows) break;
          ++row;
          col = 1;
        }
        model.put(row, col, static_cast<std::uint8_t>(text ? letters[i] : '#'), Attr::of(14, 1));
        ++col;
      }
      EXPECT_EQ(console.screen().cursor_row, c.end_row) << c.what << " by " << how;
      EXPECT_EQ(console.screen().cursor_col, c.end_col) << c.what << " by " << how;
      for (int r = 1; r <= Screen::kRows; ++r)
        ASSERT_EQ(console.screen().row_utf8(r), model.row_utf8(r)) << c.what << " by " << how << ", row " << r;
      for (int r = 1; r <= Screen::kRows; ++r)
        for (int col2 = 1; col2 <= Screen::kCols; ++col2)
          ASSERT_EQ(console.screen().at(r, col2).attr, model.at(r, col2).attr) << c.what << " by " << how;
    }
  }
}

// A run over cells that already hold it changes nothing, so the renderer has nothing to look
// at; a run that changes one cell is a change.
TEST(Console, ARunOverTheSameCellsKeepsTheScreenUnchanged) {
  TestConsole console;
  console.set_attr(Attr::of(15, 1));
  console.locate(5, 10);
  console.print("SAME TEXT");
  console.locate(6, 1);
  console.put_repeated('=', 80);
  const std::uint64_t stamp = console.screen().cells_stamp();
  console.locate(5, 10);
  console.print("SAME TEXT");
  console.locate(6, 1);
  console.put_repeated('=', 80);
  EXPECT_EQ(console.screen().cells_stamp(), stamp);

  console.locate(5, 10);
  console.print("SAME TEXt");
  EXPECT_NE(console.screen().cells_stamp(), stamp);
  const std::uint64_t after_text = console.screen().cells_stamp();
  console.set_attr(Attr::of(14, 1));  // the same characters in another colour
  console.locate(6, 80);
  console.put_repeated('=', 1);
  EXPECT_NE(console.screen().cells_stamp(), after_text);
}

TEST(Console, ScriptEndsTheRun) {
  TestConsole c{"a"};
  EXPECT_EQ(c.wait_key(), "a");
  EXPECT_FALSE(c.poll_key().has_value());
  EXPECT_THROW(c.wait_key(), KeyScriptEnded);
}

TEST(Console, PollSeesOnlyKeysPressedWhileBusy) {
  TestConsole c;
  c.key("x").while_busy(keys::kCtrlQ);
  EXPECT_FALSE(c.poll_key().has_value());
  EXPECT_EQ(c.wait_key(), "x");
  EXPECT_EQ(c.poll_key(), keys::kCtrlQ);
}

TEST(Cp437, ControlCodesShowAsGlyphsAndRoundTrip) {
  for (int code = 1; code < 256; ++code) {
    std::string one(1, static_cast<char>(code));
    std::string utf8 = cp437::to_utf8(one);
    for (unsigned char b : utf8) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "code " << code;
    bool ok = false;
    EXPECT_EQ(cp437::from_utf8(utf8, &ok), one) << "code " << code;
    EXPECT_TRUE(ok);
  }
  EXPECT_EQ(cp437::to_utf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(cp437::from_utf8("Côte-Rôtie é"), "C\x93te-R\x93tie \x82");
  bool ok = true;
  EXPECT_EQ(cp437::from_utf8("a€b", &ok), "ab");
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace corklore::test
