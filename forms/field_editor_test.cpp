/*
 * Feeds scripted keys to edit_field on a TestConsole and checks the returned text and terminator,
 * the cells in and around the field, the cursor and the beeps. The cursor must be placed before
 * the call, since the editor takes its start column from there and only the row from its argument.
 * Scripts without a terminating key end in KeyScriptEnded, which shows that the edit was still
 * waiting.
 */
#include "forms/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_console.h"

namespace corklore::test {
namespace {

constexpr int kRow = 5;
constexpr int kCol = 10;

// The length of `shown` sets how many columns are compared. It reaches past the field, so the
// extra cell cleared on RETURN and the untouched dots behind it are both covered. `cursor_col` is
// a screen column, not an offset into the field.
struct EditCase {
  const char* name;
  std::vector<Key> script;
  int length;
  int field_number;  // decides the upper-case switch
  std::string text;  // returned text
  Key terminator;
  std::string shown;  // row 5 from column 10, over a row of dots
  int cursor_col;     // where the cursor is left
};

// Lets a single letter stand between the key constants in a braced list of keys.
Key k(const char* s) { return Key(s); }

// Makes one key of each byte, so an accented code page letter such as \x83 is a single key press;
// the keys in `then` follow the text.
std::vector<Key> typed(std::string_view text, std::vector<Key> then) {
  std::vector<Key> out;
  for (char c : text) out.push_back(Key(1, c));
  out.insert(out.end(), then.begin(), then.end());
  return out;
}

TEST(EditField, KeyScripts) {
  const Key bs = keys::kBackspace, ret = keys::kReturn, esc = keys::kEscape, q = keys::kCtrlQ;
  // For "ab" and RETURN in a field of 4, the editor prints AB and 4 - 2 + 1 = 3 blanks, leaving
  // the cursor at 10 + 5 = 15. CTRL-Q redraws nothing, so AB** stays with the cursor at 12. The
  // sharp s becomes SS, cut to one S when a single place is left. Its literal is split before the
  // "e", which would otherwise be read as part of the hex escape.
  const EditCase cases[] = {
      {"return first", {ret}, 4, 1, "", ret, "     ....", 15},
      {"escape first", {esc}, 4, 1, "", esc, "     ....", 15},
      {"return after text clears the rest and one column more", typed("ab", {ret}), 4, 1, "AB", ret, "AB   ....", 15},
      {"ctrl-q leaves the asterisks", typed("ab", {q}), 4, 1, "AB", q, "AB**.....", 12},
      {"backspace after one character resets", typed("a", {bs, q}), 4, 1, "", q, "****.....", 10},
      {"backspace on an empty field resets", {bs, bs, q}, 4, 1, "", q, "****.....", 10},
      {"backspace after three removes the third", typed("abc", {bs, q}), 4, 1, "AB", q, "AB**.....", 12},
      {"typing resumes after a backspace", typed("abc", {bs, k("x"), ret}), 4, 1, "ABX", ret, "ABX  ....", 15},
      {"a fifth character is dropped", typed("abcde", {q}), 4, 1, "ABCD", q, "ABCD.....", 14},
      {"the backspace after an overflow removes the fourth", typed("abcde", {bs, q}), 4, 1, "ABC", q, "ABC*.....", 13},
      {"double quote is ignored", typed("a\"b", {ret}), 4, 1, "AB", ret, "AB   ....", 15},
      {"two-code keys are ignored",
       {k("a"), keys::kUp, keys::function_key(1), keys::kDelete, k("b"), ret},
       4,
       1,
       "AB",
       ret,
       "AB   ....",
       15},
      {"digits, blanks and punctuation are characters", typed("1 ,.", {ret}), 4, 1, "1 ,.", ret, "1 ,. ....", 15},
      {"field 18 upper-cases", typed("bordeaux", {ret}), 8, 18, "BORDEAUX", ret, "BORDEAUX ", 19},
      {"field 19 keeps lower case", typed("Doux", {ret}), 8, 19, "Doux", ret, "Doux     ", 19},
      {"field 35 keeps lower case", typed("bordeaux", {ret}), 8, 35, "bordeaux", ret, "bordeaux ", 19},
      {"field 0 (start-up) upper-cases", typed("cellar", {ret}), 8, 0, "CELLAR", ret, "CELLAR   ", 19},
      {"ctrl-q on an empty field", {q}, 4, 1, "", q, "****.....", 10},
      // Accented letters as the field stores them (code page 437 bytes): plain capitals in
      // the key fields 1-6, the code page's capital or the plain one in fields 7-18.
      {"a key field drops the accent", typed("ch\x83teau d'orelle", {ret}), 16, 2, "CHATEAU D'ORELLE", ret,
       "CHATEAU D'ORELLE ", 27},
      {"a key field takes capitals without their accent", typed("\x90\x9a\xa5", {ret}), 4, 1, "EUN", ret, "EUN  ....",
       15},
      {"free text keeps the code page's capitals", typed("caf\x82 \x81", {ret}), 8, 7, "CAF\x90 \x9a", ret,
       "CAF\x90 \x9a   ", 19},
      {"free text takes the plain capital where the page has none", typed("c\x93te", {ret}), 8, 13, "COTE", ret,
       "COTE     ", 19},
      {"a comment keeps its accents", typed("caf\x82", {ret}), 8, 35, "caf\x82", ret, "caf\x82     ", 19},
      {"sharp s is two letters in a key field",
       typed("stra\xe1"
             "e",
             {ret}),
       8, 5, "STRASSE", ret, "STRASSE  ", 19},
      {"as far as the field has room", typed("abc\xe1", {ret}), 4, 5, "ABCS", ret, "ABCS ....", 15},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TestConsole c;
    for (const auto& key : tc.script) c.key(key);
    c.locate(kRow, 1);
    // The dots show which cells the editor wrote: its blanks and asterisks replace them,
    // everything else keeps them.
    c.print(std::string(80, '.'));
    // Printing the dots moved the cursor, so it is set again; this column becomes the start of the
    // field.
    c.locate(kRow, kCol);

    const FieldEntry got = edit_field(c, kRow, tc.length, letter_rule_for_field(tc.field_number));
    EXPECT_EQ(got.text, tc.text);
    EXPECT_EQ(got.terminator, tc.terminator);
    EXPECT_EQ(c.screen().text(kRow, kCol, static_cast<int>(tc.shown.size())), tc.shown);
    // The nine columns left of the field must keep their dots.
    EXPECT_EQ(c.screen().text(kRow, 1, kCol - 1), std::string(kCol - 1, '.'));
    EXPECT_EQ(c.row(), kRow);
    EXPECT_EQ(c.col(), tc.cursor_col);
    // Characters beyond the length, double quotes and two-code keys are all dropped without a
    // sound.
    EXPECT_EQ(c.beeps(), 0);
    EXPECT_EQ(c.keys_left(), 0u);
  }
}

// A control character (a BEL pasted into Vendor) and a character no field can hold are
// refused with a beep; the text goes on as if they had not been typed.
TEST(EditField, RefusesControlAndUntypableCharactersWithABeep) {
  struct Case {
    const char* name;
    Key refused;
  };
  // CTRL-S is refused like other control characters; of the control keys, just RETURN, ESC, CTRL-Q
  // and backspace have a meaning in a field.
  const Case cases[] = {{"bell", Key("\a")},
                        {"tab", Key("\t")},
                        {"ctrl-s", keys::kCtrlS},
                        {"form feed", Key("\f")},
                        {"a character the code page lacks", keys::kUntypable}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TestConsole c;
    // The refused key falls between "b" and "c", so a result of ABC shows that it neither entered
    // the text nor ended or reset the edit.
    c.type("ab").key(tc.refused).type("c").key(keys::kReturn);
    c.locate(kRow, kCol);
    const FieldEntry got = edit_field(c, kRow, 8, letter_rule_for_field(7));
    EXPECT_EQ(got.text, "ABC");
    // Three letters and 8 - 3 + 1 = 6 blanks fill the nine columns.
    EXPECT_EQ(c.screen().text(kRow, kCol, 9), "ABC      ");
    EXPECT_EQ(c.beeps(), 1);
  }
}

TEST(EditField, ShowsTheRoomAndWaitsWithTheCursorAtTheStart) {
  TestConsole c;
  c.locate(17, 36);
  int waits = 0;
  // Checks the screen while the editor waits, before any key has been handled. The blank in the
  // ninth column shows that the asterisks stop at the field's length.
  c.on_wait = [&](const Screen& s) {
    ++waits;
    EXPECT_EQ(s.text(17, 36, 9), "******** ");
    EXPECT_EQ(s.cursor_row, 17);
    EXPECT_EQ(s.cursor_col, 36);
  };
  EXPECT_THROW(edit_field(c, 17, 8, LetterRule::kFreeText), KeyScriptEnded);
  // Guards against a callback that never ran, in which case its expectations would have passed
  // unnoticed.
  EXPECT_EQ(waits, 1);
}

TEST(EditField, CursorFollowsTheTextWhileTyping) {
  TestConsole c;
  c.type("abc").key(keys::kBackspace).key(keys::kReturn);
  c.locate(3, 20);
  std::vector<int> columns;
  c.on_wait = [&](const Screen& s) { columns.push_back(s.cursor_col); };
  edit_field(c, 3, 5, LetterRule::kAsTyped);
  // One column per wait: the empty field, then after a, b and c, then back to 22 after the
  // backspace. RETURN moves the cursor once more, but no wait follows to record it.
  EXPECT_EQ(columns, (std::vector<int>{20, 21, 22, 23, 22}));
}

// CTRL-S and tab are refused and the right arrow is ignored, so none of them ends the edit and the
// editor asks for a key the script no longer has.
TEST(EditField, ReturnsOnlyOnTheThreeTerminatingKeys) {
  TestConsole c;
  c.type("ab").keys({keys::kCtrlS, "\t", keys::kRight});
  c.locate(1, 1);
  EXPECT_THROW(edit_field(c, 1, 10, LetterRule::kFreeText), KeyScriptEnded);
}

}  // namespace
}  // namespace corklore::test
