#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "testing/vt_replay.h"

namespace corklore::test {
namespace {

const Attr kNormal = Attr::of(15, 1);

Screen blank_screen(Attr attr = kNormal) {
  Screen s;
  s.clear(attr);
  return s;
}

void put_text(Screen& s, int row, int col, std::string_view text, Attr attr) {
  for (unsigned char c : text) s.put(row, col++, c, attr);
}

}  // namespace

// Failure messages show a Screen as its rows and its cursor.
void PrintTo(const Screen& s, std::ostream* os) {
  *os << "\n";
  for (int r = 1; r <= Screen::kRows; ++r) *os << "  |" << s.row_utf8(r) << "|\n";
  *os << "  cursor " << s.cursor_row << "," << s.cursor_col << (s.cursor_visible ? " shown" : " hidden");
}

namespace {

// A Screen as a terminal would show it: code 0 shows as a blank, like 32; a cursor past
// column 80 (after printing in the last column) stands at column 80; a hidden cursor has no
// place anyone could see.
Screen as_seen(Screen s) {
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c)
      if (s.at(r, c).ch == 0) s.put(r, c, ' ', s.at(r, c).attr);
  if (s.cursor_col > Screen::kCols) s.cursor_col = Screen::kCols;
  if (!s.cursor_visible) s.cursor_row = s.cursor_col = 1;
  return s;
}

// The screen a terminal shows after these bytes, checked to hold nothing the replay did not
// understand (stray control bytes, unknown sequences, colours without a PC form).
Screen replay_all(VtReplay& vt, const std::string& bytes) {
  vt.apply(bytes);
  Screen s = as_seen(vt.to_screen());
  EXPECT_TRUE(vt.problems().empty()) << vt.problems().front();
  return s;
}

std::string first_difference(const Screen& a, const Screen& b) {
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c)
      if (!(a.at(r, c) == b.at(r, c)))
        return "row " + std::to_string(r) + " col " + std::to_string(c) + ": " + std::to_string(a.at(r, c).ch) + "/" +
               std::to_string(a.at(r, c).attr.byte) + " vs " + std::to_string(b.at(r, c).ch) + "/" +
               std::to_string(b.at(r, c).attr.byte);
  return "cursor " + std::to_string(a.cursor_row) + "," + std::to_string(a.cursor_col) +
         (a.cursor_visible ? " shown" : " hidden") + " vs " + std::to_string(b.cursor_row) + "," +
         std::to_string(b.cursor_col) + (b.cursor_visible ? " shown" : " hidden");
}

TEST(Renderer, PcColoursMapToAnsiColours) {
  // PC counts blue, green, red; ANSI red, green, blue.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour_of(pc), expected[pc]) << "PC colour " << pc;
}

struct SgrCase {
  const char* what;
  Attr attr;
  ColourDepth depth;
  std::string sgr;
};

TEST(Renderer, AttributesBecomeSgr) {
  const SgrCase table[] = {
      {"Normal: bright white on blue", Attr::of(15, 1), ColourDepth::kSixteen, "\x1b[0;97;44m"},
      {"Heading: yellow on blue", Attr::of(14, 1), ColourDepth::kSixteen, "\x1b[0;93;44m"},
      {"Title: red on white", Attr::of(4, 7), ColourDepth::kSixteen, "\x1b[0;31;47m"},
      {"Alert: blinking red on white", Attr::of(20, 7), ColourDepth::kSixteen, "\x1b[0;5;31;47m"},
      {"brown on black", Attr::of(6, 0), ColourDepth::kSixteen, "\x1b[0;33;40m"},
      {"cyan on magenta", Attr::of(3, 5), ColourDepth::kSixteen, "\x1b[0;36;45m"},
      {"dark grey on brown", Attr::of(8, 6), ColourDepth::kSixteen, "\x1b[0;90;43m"},
      {"bright blue on red", Attr::of(9, 4), ColourDepth::kSixteen, "\x1b[0;94;41m"},
      {"truecolour Normal", Attr::of(15, 1), ColourDepth::kTrueColour, "\x1b[0;38;2;255;255;255;48;2;0;0;170m"},
      {"truecolour brown is not dark yellow", Attr::of(6, 0), ColourDepth::kTrueColour,
       "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {"truecolour blinking bright white", Attr::of(31, 0), ColourDepth::kTrueColour,
       "\x1b[0;5;38;2;255;255;255;48;2;0;0;0m"},
  };
  for (const SgrCase& c : table) {
    Screen s = blank_screen(c.attr);
    s.cursor_visible = false;
    std::string bytes = Renderer(c.depth).redraw(s);
    EXPECT_NE(bytes.find(c.sgr), std::string::npos) << c.what;
    VtReplay vt;
    EXPECT_EQ(replay_all(vt, bytes), as_seen(s)) << c.what;
  }
}

TEST(Renderer, EveryCodeGoesOutAsItsGlyphAndNeverAsAControlByte) {
  Screen s = blank_screen();
  for (int code = 0; code < 256; ++code) s.put(1 + code / 80, 1 + code % 80, static_cast<std::uint8_t>(code), kNormal);
  std::string bytes = Renderer().redraw(s);

  // Outside the renderer's own sequences there is no byte below 32, no DEL and no C1 control.
  std::string data = bytes;
  for (std::size_t at; (at = data.find('\x1b')) != std::string::npos;) {
    std::size_t end = data.find_first_of("HJmhl", at);
    ASSERT_NE(end, std::string::npos);
    data.erase(at, end - at + 1);
  }
  for (std::size_t i = 0; i < data.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b) << " at " << i;
    if (b == 0xC2 && i + 1 < data.size()) {
      EXPECT_GE(static_cast<unsigned char>(data[i + 1]), 0xA0) << "C1 control at " << i;
    }
  }

  VtReplay vt;
  vt.apply(bytes);
  EXPECT_TRUE(vt.problems().empty());
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(vt.cell(1 + code / 80, 1 + code % 80).glyph, cp437::to_unicode(static_cast<std::uint8_t>(code)))
        << "code " << code;
  EXPECT_EQ(vt.text_utf8(3, 42, 5), "╔╩╦╠═");  // codes 201-205 sit at row 3 from column 42
}

TEST(Renderer, WholeRedrawShowsTheScreenAndTheCursor) {
  Screen s = blank_screen();
  put_text(s, 4, 15, "\xc9\xcd\xcd\xbb", kNormal);
  put_text(s, 5, 20, "MAIN MENU", Attr::of(4, 7));
  s.cursor_row = 12;
  s.cursor_col = 30;
  s.cursor_visible = true;
  VtReplay vt;
  Screen seen = replay_all(vt, Renderer().redraw(s));
  EXPECT_EQ(seen, s) << first_difference(seen, s);
  EXPECT_EQ(vt.text_utf8(4, 15, 4), "╔══╗");
}

TEST(Renderer, UnchangedScreenSendsNothing) {
  Screen s = blank_screen();
  s.cursor_visible = true;
  Renderer r;
  r.update(s);
  EXPECT_EQ(r.update(s), "");
  s.cursor_visible = false;
  r.update(s);
  EXPECT_EQ(r.update(s), "");
}

TEST(Renderer, TypingOneCharacterSendsThatCellOnly) {
  Screen s = blank_screen();
  put_text(s, 6, 10, "Producer: ", kNormal);
  s.cursor_row = 6;
  s.cursor_col = 20;
  Renderer r;
  VtReplay vt;
  replay_all(vt, r.update(s));

  s.put(6, 20, 'M', kNormal);
  s.cursor_col = 21;
  vt.reset_counters();
  std::string bytes = r.update(s);
  Screen seen = replay_all(vt, bytes);
  EXPECT_EQ(seen, s) << first_difference(seen, s);
  EXPECT_EQ(vt.glyphs_written(), 1);
  // The cursor stood where the character goes and moves on by itself, and the colours are
  // those already set: the letter is all that is sent.
  EXPECT_EQ(bytes, "M");

  s.put(6, 21, 'o', kNormal);
  s.cursor_col = 22;
  EXPECT_EQ(r.update(s), "o");

  s.put(6, 22, 'x', Attr::of(14, 1));
  s.cursor_col = 23;
  EXPECT_EQ(r.update(s), "\x1b[93mx");  // only the foreground changes
}

TEST(Renderer, ChangesFarApartSendOnlyTheChangedCells) {
  Screen s = blank_screen();
  s.cursor_visible = false;
  Renderer r;
  VtReplay vt;
  replay_all(vt, r.update(s));

  s.put(2, 3, 'a', kNormal);
  s.put(2, 40, 'b', Attr::of(14, 1));
  s.put(20, 80, 'c', kNormal);
  s.put(25, 80, 'd', Attr::of(20, 7));
  vt.reset_counters();
  Screen seen = replay_all(vt, r.update(s));
  EXPECT_EQ(seen, as_seen(s)) << first_difference(seen, as_seen(s));
  EXPECT_EQ(vt.glyphs_written(), 4);
}

// Which cells of one row go out: changed ones, and a gap of at most four unchanged cells in the
// colours already set, resent instead of a jump. The changes are found four cells at a time and
// in two halves of the row (columns 1-64 and 65-80), so the cases sit on those edges too.
struct RowChangeCase {
  const char* what;
  std::vector<std::pair<int, std::string>> shown_in_heading;  // cells of row 3 in another colour before
  std::vector<std::pair<int, std::string>> changed;           // (column, text) put on row 3 in kNormal
  std::string bytes;
};

TEST(Renderer, ChangedCellsOfARowGoOutWithShortGapsResent) {
  const Attr kHeading = Attr::of(14, 1);
  const RowChangeCase table[] = {
      {"one cell", {}, {{10, "a"}}, "\x1b[3;10Ha"},
      {"gap of four resent", {}, {{10, "a"}, {15, "b"}}, "\x1b[3;10Ha    b"},
      {"gap of five jumped", {}, {{10, "a"}, {16, "b"}}, "\x1b[3;10Ha\x1b[3;16Hb"},
      {"gap in another colour jumped", {{11, "xxxx"}}, {{10, "a"}, {15, "b"}}, "\x1b[3;10Ha\x1b[3;15Hb"},
      {"two gaps resent", {}, {{1, "a"}, {3, "b"}, {8, "c"}}, "\x1b[3Ha b    c"},
      {"a run across the two halves", {}, {{63, "abcd"}}, "\x1b[3;63Habcd"},
      {"the halves' edge cells alone", {}, {{64, "a"}, {70, "b"}}, "\x1b[3;64Ha\x1b[3;70Hb"},
      {"gap across the halves", {}, {{62, "a"}, {66, "b"}}, "\x1b[3;62Ha   b"},
      {"the last column", {}, {{80, "z"}}, "\x1b[3;80Hz"},
      {"the first and the last column", {}, {{1, "a"}, {80, "z"}}, "\x1b[3Ha\x1b[3;80Hz"},
      {"every cell of a word of four", {}, {{5, "abcd"}, {9, "e"}}, "\x1b[3;5Habcde"},
      {"only the colour changes", {{20, "  "}}, {{20, "  "}}, "\x1b[3;20H  "},
  };
  for (const RowChangeCase& c : table) {
    Screen s = blank_screen();
    s.cursor_visible = false;
    for (const auto& [col, text] : c.shown_in_heading) put_text(s, 3, col, text, kHeading);
    Renderer r;
    VtReplay vt;
    replay_all(vt, r.update(s));
    for (const auto& [col, text] : c.changed) put_text(s, 3, col, text, kNormal);
    const std::string bytes = r.update(s);
    EXPECT_EQ(bytes, c.bytes) << c.what;
    EXPECT_EQ(replay_all(vt, bytes), as_seen(s)) << c.what;
  }
}

TEST(Renderer, CursorMovesAndVisibility) {
  Screen s = blank_screen();
  s.cursor_visible = false;
  Renderer r;
  VtReplay vt;
  replay_all(vt, r.update(s));
  EXPECT_FALSE(vt.cursor_visible());

  s.cursor_visible = true;
  s.cursor_row = 14;
  s.cursor_col = 81;  // just printed in column 80: shown in column 80
  EXPECT_EQ(r.update(s), "\x1b[14;80H\x1b[?25h");
  s.cursor_row = 1;
  s.cursor_col = 1;
  EXPECT_EQ(r.update(s), "\x1b[H");
  s.cursor_visible = false;
  EXPECT_EQ(r.update(s), "\x1b[?25l");
}

TEST(Renderer, VisibleCursorIsHiddenWhileDrawingElsewhere) {
  Screen s = blank_screen();
  s.cursor_row = 10;
  s.cursor_col = 10;
  Renderer r;
  VtReplay vt;
  replay_all(vt, r.update(s));
  s.put(3, 3, 'x', kNormal);
  std::string bytes = r.update(s);
  EXPECT_EQ(bytes.rfind("\x1b[?25l", 0), 0u) << "hidden before the jump";
  Screen seen = replay_all(vt, bytes);
  EXPECT_EQ(seen, s) << first_difference(seen, s);
  EXPECT_TRUE(vt.cursor_visible());
}

TEST(Renderer, InvalidateRedrawsEverything) {
  Screen s = blank_screen();
  put_text(s, 1, 1, "kept", kNormal);
  Renderer r;
  r.update(s);
  r.invalidate();
  VtReplay vt;  // a terminal that lost its contents
  vt.apply("\x1b[2J");
  Screen seen = replay_all(vt, r.update(s));
  EXPECT_EQ(seen, as_seen(s)) << first_difference(seen, as_seen(s));
}

// A random screen change: a few cells, a rectangle, a whole clear, or only the cursor.
void change_randomly(Screen& s, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto random_attr = [&] { return Attr{static_cast<std::uint8_t>(pick(0, 255))}; };
  auto random_code = [&] { return static_cast<std::uint8_t>(pick(0, 255)); };
  // Attributes and characters from a few typical ones most of the time, any byte now and then.
  const Attr common[] = {kNormal, Attr::of(14, 1), Attr::of(4, 7), Attr::of(20, 7), Attr::of(7, 0)};
  auto some_attr = [&] { return pick(0, 3) ? common[pick(0, 4)] : random_attr(); };
  auto some_code = [&] { return pick(0, 3) ? static_cast<std::uint8_t>(pick(32, 126)) : random_code(); };
  switch (pick(0, 5)) {
    case 0:
    case 1: {
      int n = pick(1, 12);
      for (int i = 0; i < n; ++i) s.put(pick(1, 25), pick(1, 80), some_code(), some_attr());
      break;
    }
    case 2: {
      int row = pick(1, 25), col = pick(1, 80);
      Attr a = some_attr();
      for (int c = col; c <= 80 && c < col + pick(1, 30); ++c) s.put(row, c, some_code(), a);
      break;
    }
    case 3: {
      int top = pick(1, 25), left = pick(1, 80), bottom = pick(top, 25), right = pick(left, 80);
      Attr a = some_attr();
      std::uint8_t ch = some_code();
      for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) s.put(r, c, ch, a);
      break;
    }
    case 4:
      if (pick(0, 4) == 0) s.clear(some_attr());
      break;
    default: break;
  }
  if (pick(0, 1)) {
    s.cursor_row = pick(1, 25);
    s.cursor_col = pick(1, 81);
  }
  if (pick(0, 3) == 0) s.cursor_visible = !s.cursor_visible;
}

TEST(Renderer, UpdatesGiveTheSameScreenAsAWholeRedrawOverRandomFrames) {
  for (ColourDepth depth : {ColourDepth::kSixteen, ColourDepth::kTrueColour}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      std::mt19937 rng(seed);
      Screen wanted = blank_screen();
      Renderer r(depth);
      VtReplay vt;
      vt.apply(r.update(wanted));
      for (int frame = 0; frame < 60; ++frame) {
        change_randomly(wanted, rng);
        vt.apply(r.update(wanted));
        Screen by_updates = as_seen(vt.to_screen());

        VtReplay fresh;
        fresh.apply(Renderer(depth).redraw(wanted));
        Screen by_redraw = as_seen(fresh.to_screen());

        ASSERT_EQ(by_updates, by_redraw) << "seed " << seed << " frame " << frame << ": "
                                         << first_difference(by_updates, by_redraw);
        ASSERT_EQ(by_redraw, as_seen(wanted)) << first_difference(by_redraw, as_seen(wanted));
        ASSERT_TRUE(vt.problems().empty()) << vt.problems().front();
        ASSERT_TRUE(fresh.problems().empty()) << fresh.problems().front();
      }
    }
  }
}

}  // namespace
// A screen that has not changed since it was shown sends nothing; one put back from an older
// copy and changed again is still drawn in full, however many cells it changed.
TEST(RendererUnchanged, SendsNothingUntilACellOrTheCursorChanges) {
  Renderer renderer;
  VtReplay vt;
  Screen s = blank_screen();
  put_text(s, 3, 5, "FIRST", kNormal);
  replay_all(vt, renderer.update(s));
  EXPECT_EQ(renderer.update(s), "");
  put_text(s, 3, 5, "FIRST", kNormal);  // the same text again
  EXPECT_EQ(renderer.update(s), "");
  s.cursor_col = 9;
  EXPECT_NE(renderer.update(s), "");

  const Screen older = s;
  put_text(s, 4, 1, "SECOND", kNormal);
  replay_all(vt, renderer.update(s));
  s = older;
  put_text(s, 5, 1, "THIRD!", kNormal);  // as many changes as the screen shown had since
  EXPECT_EQ(replay_all(vt, renderer.update(s)), as_seen(s));
}

}  // namespace corklore::test
