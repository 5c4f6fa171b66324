/*
 * Feeds hand-written byte strings to VtReplay and checks the grid, modes, counters and problem
 * list it ends up with. Tests of valid output mostly also require an empty problem list, so a
 * sequence that is ignored cannot pass unnoticed.
 */
#include "testing/vt_replay.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

// The replay is what the renderer's safety tests stand on: it must notice whatever it does not
// understand instead of passing over it.
TEST(VtReplay, NotesEverythingItDoesNotUnderstand) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The first string is split in two because a hex escape takes every hex digit after it: joined,
  // \x01b would be the single byte 0x1B.
  const Case table[] = {
      {"stray control byte",
       "a\x01"
       "b"},
      {"DEL", "\x7f"},
      {"unknown CSI", "\x1b[5n"},
      {"character set designation", "\x1b(B"},
      {"C1 control as UTF-8", "\xc2\x9b"},
      {"raw 8-bit byte", "\x9b"},
      {"unknown private mode", "\x1b[?2004h"},
      {"unknown SGR", "\x1b[3m"},
      {"sequence broken by a control byte", "\x1b[1\x02H"},
  };
  for (const Case& c : table) {
    // A fresh replay for each case, so that one case's problem cannot satisfy the next.
    VtReplay vt;
    vt.apply(c.bytes);
    EXPECT_FALSE(vt.problems().empty()) << c.what;
  }
}

TEST(VtReplay, ColoursReadBackAsPcAttributes) {
  VtReplay vt;
  // A's 31 is ANSI red, index 1, which is PC colour 4; blink adds 16 and makes 20. B's 93 is index
  // 11, PC 14, on 44, index 4, PC 1.
  vt.apply("\x1b[0;5;31;47mA\x1b[25;93;44mB\x1b[0;38;2;170;85;0;48;2;0;0;170mC\x1b[0mD");
  Screen s = vt.to_screen();
  EXPECT_TRUE(vt.problems().empty());
  EXPECT_EQ(s.at(1, 1).attr, Attr::of(20, 7));
  EXPECT_EQ(s.at(1, 2).attr, Attr::of(14, 1));
  EXPECT_EQ(s.at(1, 3).attr, Attr::of(6, 1));
  EXPECT_EQ(s.at(1, 4).attr, Attr::of(7, 0));  // terminal defaults read as 7 on 0
  EXPECT_EQ(s.text(1, 1, 4), "ABCD");

  vt.apply("\x1b[0;38;2;1;2;3mE");
  // The sequence itself is valid, so the problem appears only when the colour is converted.
  vt.to_screen();
  EXPECT_FALSE(vt.problems().empty()) << "a colour outside the PC palette";
}

TEST(VtReplay, AlternateScreenKeepsTheUsersScreen) {
  VtReplay vt;
  vt.apply("shell prompt");
  vt.apply("\x1b[?1049h");
  EXPECT_TRUE(vt.alternate_screen());
  EXPECT_EQ(vt.text_utf8(1, 1, 5), "     ");
  // ESC [ H is needed because entering the alternate screen leaves the cursor after the prompt.
  vt.apply("\x1b[Hprogram");
  vt.apply("\x1b[?1049l");
  EXPECT_FALSE(vt.alternate_screen());
  EXPECT_EQ(vt.text_utf8(1, 1, 12), "shell prompt");
  EXPECT_TRUE(vt.problems().empty());
}

TEST(VtReplay, WrapsAtTheRightEdgeOnlyWhenWrappingIsOn) {
  VtReplay on;
  on.apply("\x1b[1;80Hab");
  EXPECT_EQ(on.text_utf8(1, 80, 1), "a");
  EXPECT_EQ(on.text_utf8(2, 1, 1), "b");

  VtReplay off;
  // With wrapping off the cursor stays in column 80, so b replaces a.
  off.apply("\x1b[?7l\x1b[1;80Hab");
  EXPECT_EQ(off.text_utf8(1, 80, 1), "b");
  EXPECT_EQ(off.text_utf8(2, 1, 1), " ");
}

TEST(VtReplay, KeepsTrackOfModesBeepsAndResizeRequests) {
  VtReplay vt;
  vt.apply("\x1b=\x1b[?25l\a\a\x1b[8;25;80t");
  EXPECT_TRUE(vt.application_keypad());
  EXPECT_FALSE(vt.cursor_visible());
  EXPECT_EQ(vt.beeps(), 2);
  ASSERT_EQ(vt.resize_requests().size(), 1u);
  EXPECT_EQ(vt.resize_requests()[0], (std::pair<int, int>{25, 80}));
  vt.apply("\x1b>\x1b[?25h");
  EXPECT_FALSE(vt.application_keypad());
  EXPECT_TRUE(vt.cursor_visible());
  EXPECT_TRUE(vt.problems().empty());
}

TEST(VtReplay, SequencesSplitAcrossWritesStillApply) {
  VtReplay vt;
  // One call per byte cuts both sequences and the three-byte character at every possible place.
  for (char c : std::string("\x1b[3;5H\x1b[0;93;44m\xe2\x95\x94")) vt.apply(std::string(1, c));
  EXPECT_EQ(vt.text_utf8(3, 5, 1), "╔");
  EXPECT_EQ(vt.to_screen().at(3, 5).attr, Attr::of(14, 1));
  EXPECT_TRUE(vt.problems().empty());
}

}  // namespace
}  // namespace corklore::test
