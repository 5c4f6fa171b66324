#include "forms/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_console.h"

namespace corklore::test {
namespace {

constexpr int kRow = 5;
constexpr int kCol = 10;

struct EditCase {
  const char* name;
  std::vector<Key> script;
  int length;
  int field_number;     // decides the upper-case switch
  std::string text;     // returned text
  Key terminator;
  std::string shown;    // row 5 from column 10, over a row of dots
  int cursor_col;       // where the cursor is left
};

Key k(const char* s) { return Key(s); }

std::vector<Key> typed(std::string_view text, std::vector<Key> then) {
  std::vector<Key> out;
  for (char c : text) out.push_back(Key(1, c));
  out.insert(out.end(), then.begin(), then.end());
  return out;
}

TEST(EditField, KeyScripts) {
  const Key bs = keys::kBackspace, ret = keys::kReturn, esc = keys::kEscape, q = keys::kCtrlQ;
  const EditCase cases[] = {
      {"return first", {ret}, 4, 1, "", ret, "     ....", 15},
      {"escape first", {esc}, 4, 1, "", esc, "     ....", 15},
      {"return after text clears the rest and one column more",
       typed("ab", {ret}), 4, 1, "AB", ret, "AB   ....", 15},
      {"ctrl-q leaves the asterisks", typed("ab", {q}), 4, 1, "AB", q, "AB**.....", 12},
      {"backspace after one character resets", typed("a", {bs, q}), 4, 1, "", q, "****.....", 10},
      {"backspace on an empty field resets", {bs, bs, q}, 4, 1, "", q, "****.....", 10},
      {"backspace after three removes the third", typed("abc", {bs, q}), 4, 1, "AB", q,
       "AB**.....", 12},
      {"typing resumes after a backspace", typed("abc", {bs, k("x"), ret}), 4, 1, "ABX", ret,
       "ABX  ....", 15},
      {"a fifth character is dropped", typed("abcde", {q}), 4, 1, "ABCD", q, "ABCD.....", 14},
      {"the backspace after an overflow removes the fourth", typed("abcde", {bs, q}), 4, 1,
       "ABC", q, "ABC*.....", 13},
      {"double quote is ignored", typed("a\"b", {ret}), 4, 1, "AB", ret, "AB   ....", 15},
      {"two-code keys are ignored",
       {k("a"), keys::kUp, keys::function_key(1), keys::kDelete, k("b"), ret}, 4, 1, "AB", ret,
       "AB   ....", 15},
      {"digits, blanks and punctuation are characters", typed("1 ,.", {ret}), 4, 1, "1 ,.", ret,
       "1 ,. ....", 15},
      {"field 18 upper-cases", typed("bordeaux", {ret}), 8, 18, "BORDEAUX", ret, "BORDEAUX ",
       19},
      {"field 19 keeps lower case", typed("Doux", {ret}), 8, 19, "Doux", ret, "Doux     ", 19},
      {"field 35 keeps lower case", typed("bordeaux", {ret}), 8, 35, "bordeaux", ret,
       "bordeaux ", 19},
      {"field 0 (start-up) upper-cases", typed("cellar", {ret}), 8, 0, "CELLAR", ret,
       "CELLAR   ", 19},
      {"ctrl-q on an empty field", {q}, 4, 1, "", q, "****.....", 10},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TestConsole c;
    for (const auto& key : tc.script) c.key(key);
    c.locate(kRow, 1);
    c.print(std::string(80, '.'));
    c.locate(kRow, kCol);

    const FieldEntry got = edit_field(c, kRow, tc.length, upper_case_for_field(tc.field_number));
    EXPECT_EQ(got.text, tc.text);
    EXPECT_EQ(got.terminator, tc.terminator);
    EXPECT_EQ(c.screen().text(kRow, kCol, static_cast<int>(tc.shown.size())), tc.shown);
    EXPECT_EQ(c.screen().text(kRow, 1, kCol - 1), std::string(kCol - 1, '.'));
    EXPECT_EQ(c.row(), kRow);
    EXPECT_EQ(c.col(), tc.cursor_col);
    EXPECT_EQ(c.beeps(), 0);
    EXPECT_EQ(c.keys_left(), 0u);
  }
}

TEST(EditField, ShowsTheRoomAndWaitsWithTheCursorAtTheStart) {
  TestConsole c;
  c.locate(17, 36);
  int waits = 0;
  c.on_wait = [&](const Screen& s) {
    ++waits;
    EXPECT_EQ(s.text(17, 36, 9), "******** ");
    EXPECT_EQ(s.cursor_row, 17);
    EXPECT_EQ(s.cursor_col, 36);
  };
  EXPECT_THROW(edit_field(c, 17, 8, true), KeyScriptEnded);
  EXPECT_EQ(waits, 1);
}

TEST(EditField, CursorFollowsTheTextWhileTyping) {
  TestConsole c;
  c.type("abc").key(keys::kBackspace).key(keys::kReturn);
  c.locate(3, 20);
  std::vector<int> columns;
  c.on_wait = [&](const Screen& s) { columns.push_back(s.cursor_col); };
  edit_field(c, 3, 5, false);
  EXPECT_EQ(columns, (std::vector<int>{20, 21, 22, 23, 22}));
}

TEST(EditField, ReturnsOnlyOnTheThreeTerminatingKeys) {
  TestConsole c;
  c.type("ab").keys({keys::kCtrlS, "\t", keys::kRight});
  c.locate(1, 1);
  EXPECT_THROW(edit_field(c, 1, 10, true), KeyScriptEnded);
}

}  // namespace
}  // namespace corklore::test
