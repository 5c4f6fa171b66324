#include "platform/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/cp437.h"

namespace corklore {
namespace {

// Unchanged cells between two changes on a row are sent again rather than jumped over when
// there are at most this many of them: a cursor jump costs about as many bytes.
constexpr int kMaxGapResent = 4;

constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Row, column, colour and SGR numbers (0..999) written at `p`; returns the end.
char* put_number(char* p, int n) {
  if (n >= 100) *p++ = static_cast<char>('0' + n / 100);
  if (n >= 10) *p++ = static_cast<char>('0' + n / 10 % 10);
  *p++ = static_cast<char>('0' + n % 10);
  return p;
}

void append_number(std::string& out, int n) {
  if (n < 0 || n > 999) {
    out += std::to_string(n);
    return;
  }
  char digits[3];
  out.append(digits, static_cast<std::size_t>(put_number(digits, n) - digits));
}

void append_colour(std::string& out, int pc_colour, bool background, ColourDepth depth) {
  if (depth == ColourDepth::kTrueColour) {
    Rgb c = kPalette[pc_colour & 15];
    out += background ? "48;2;" : "38;2;";
    append_number(out, c.r);
    out += ';';
    append_number(out, c.g);
    out += ';';
    append_number(out, c.b);
    return;
  }
  int ansi = ansi_colour_of(pc_colour);
  int base = background ? 40 : 30;
  append_number(out, ansi < 8 ? base + ansi : base + 60 + (ansi - 8));
}

// The UTF-8 bytes of each code's glyph (at most three), worked out once.
struct Glyph {
  char bytes[4];
  std::uint8_t length;
};

std::array<Glyph, 256> glyph_table() {
  std::array<Glyph, 256> table{};
  for (int code = 0; code < 256; ++code) {
    std::string utf8;
    char32_t cp = code >= 0x20 && code < 0x7F ? static_cast<char32_t>(code)
                                              : cp437::to_unicode(static_cast<std::uint8_t>(code));
    // The glyph table never yields a control character; should it ever, a '?' goes out instead.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = U'?';
    cp437::append_utf8(utf8, cp);
    Glyph& g = table[static_cast<std::size_t>(code)];
    g.length = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), 4));
    std::memcpy(g.bytes, utf8.data(), g.length);
  }
  return table;
}

const std::array<Glyph, 256>& glyphs() {
  static const std::array<Glyph, 256> table = glyph_table();
  return table;
}

// The glyphs of the cells from `first` up to the first of another colour or past `last`, each
// one to three bytes of UTF-8; returns the column after them.
int append_glyphs_in_colour(std::string& out, const Cell* cells, int first, int last) {
  const std::array<Glyph, 256>& table = glyphs();
  char bytes[4 * Screen::kCols];
  char* p = bytes;
  const Attr attr = cells[first - 1].attr;
  int c = first;
  do {
    const Glyph& g = table[cells[c - 1].ch];
    std::memcpy(p, g.bytes, 4);
    p += g.length;
    ++c;
  } while (c <= last && cells[c - 1].attr == attr);
  out.append(bytes, static_cast<std::size_t>(p - bytes));
  return c;
}

// One bit per column (bit c - 1 of the 128 for column c) where the two rows' cells differ.
class RowChanges {
 public:
  // Four cells at a time (a cell is two bytes): a word's four lanes told apart without a loop.
  RowChanges(const Cell* was, const Cell* now) {
    static_assert(sizeof(Cell) == 2 && Screen::kCols % 4 == 0 && Screen::kCols <= 128);
    for (int col = 0; col < Screen::kCols; col += 4) {
      std::uint64_t a, b;
      std::memcpy(&a, was + col, sizeof a);
      std::memcpy(&b, now + col, sizeof b);
      const std::uint64_t x = a ^ b;
      if (!x) continue;
      // Bit 8 of each 16-bit lane set when either byte of the lane differs ...
      const std::uint64_t lanes = (((x | (x >> 8)) & 0x00FF00FF00FF00FF) + 0x00FF00FF00FF00FF) & 0x0100010001000100;
      // ... and the four lanes' bits brought together as bits 0..3.
      const std::uint64_t v = lanes >> 8;
      const std::uint64_t four = (v | (v >> 15) | (v >> 30) | (v >> 45)) & 0xF;
      bits_[col >> 6] |= four << (col & 63);
    }
  }

  // The first changed column from `col` on, or kCols + 1 when there is none.
  int next_changed(int col) const { return next_with(col, false); }
  // The first unchanged column from `col` on, or kCols + 1 when there is none.
  int next_unchanged(int col) const { return next_with(col, true); }

 private:
  int next_with(int col, bool unchanged) const {
    while (col <= Screen::kCols) {
      const int word = (col - 1) >> 6;
      const int shift = (col - 1) & 63;
      const std::uint64_t rest = (unchanged ? ~bits_[word] : bits_[word]) >> shift;
      if (rest) return std::min(col + std::countr_zero(rest), Screen::kCols + 1);
      col = (word + 1) * 64 + 1;
    }
    return Screen::kCols + 1;
  }

  std::uint64_t bits_[2] = {0, 0};
};

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

Rgb pc_palette(int colour) { return kPalette[colour & 15]; }

int ansi_colour_of(int pc_colour) {
  int low = ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
  return low | (pc_colour & 8);
}

void Renderer::move_to(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  char bytes[24];
  char* p = bytes;
  if (cursor_showing_) {  // hide it, or it would be seen jumping about while we draw
    std::memcpy(p, "\x1b[?25l", 6);
    p += 6;
    cursor_showing_ = false;
  }
  *p++ = '\x1b';
  *p++ = '[';
  if (row != 1 || col != 1) {
    p = put_number(p, row);
    if (col != 1) {
      *p++ = ';';
      p = put_number(p, col);
    }
  }
  *p++ = 'H';
  out.append(bytes, static_cast<std::size_t>(p - bytes));
  cursor_row_ = row;
  cursor_col_ = col;
}

void Renderer::set_attr(Attr a, std::string& out) {
  if (sgr_ && *sgr_ == a) return;
  out += "\x1b[";
  if (!sgr_) {
    out += a.blink() ? "0;5;" : "0;";
    append_colour(out, a.foreground(), false, depth_);
    out += ';';
    append_colour(out, a.background(), true, depth_);
  } else {
    bool first = true;
    auto separate = [&] {
      if (!first) out += ';';
      first = false;
    };
    if (sgr_->blink() != a.blink()) {
      separate();
      out += a.blink() ? "5" : "25";
    }
    if (sgr_->foreground() != a.foreground()) {
      separate();
      append_colour(out, a.foreground(), false, depth_);
    }
    if (sgr_->background() != a.background()) {
      separate();
      append_colour(out, a.background(), true, depth_);
    }
  }
  out += 'm';
  sgr_ = a;
}

void Renderer::draw_cells(int row, int first, int last, const Screen& wanted, std::string& out) {
  move_to(row, first, out);
  const Cell* cells = wanted.row_cells(row);  // column c is cells[c - 1]
  for (int c = first; c <= last;) {
    // The run of cells in one colour goes out after one colour change at most.
    set_attr(cells[c - 1].attr, out);
    c = append_glyphs_in_colour(out, cells, c, last);
  }
  if (last < Screen::kCols) {
    cursor_col_ = last + 1;
  } else {
    // At the right edge terminals differ (wrap pending or not): the position is not relied on.
    cursor_row_ = 0;
    cursor_col_ = 0;
  }
}

void Renderer::draw_row_changes(int row, const Screen& wanted, std::string& out) {
  if (shown_.same_row(wanted, row)) return;
  const Cell* now = wanted.row_cells(row);  // column c is [c - 1]
  const RowChanges changes(shown_.row_cells(row), now);
  for (int c = changes.next_changed(1); c <= Screen::kCols;) {
    const int first = c;
    int last = changes.next_unchanged(c) - 1;
    while (last < Screen::kCols) {
      // A short gap of unchanged cells in the colours already set is cheaper to send again.
      const int gap = last + 1;
      const int next = changes.next_changed(gap);
      if (next > Screen::kCols || next - gap > kMaxGapResent) break;
      bool same_colours = true;
      for (int g = gap; g < next; ++g) same_colours = same_colours && now[g - 1].attr == now[last - 1].attr;
      if (!same_colours) break;
      last = changes.next_unchanged(next) - 1;
    }
    draw_cells(row, first, last, wanted, out);
    c = changes.next_changed(last + 1);
  }
}

void Renderer::place_cursor(const Screen& wanted, std::string& out) {
  if (!wanted.cursor_visible) {
    if (cursor_showing_) {
      out += "\x1b[?25l";
      cursor_showing_ = false;
    }
    return;
  }
  int row = clamp(wanted.cursor_row, 1, Screen::kRows);
  int col = clamp(wanted.cursor_col, 1, Screen::kCols);
  if (row != cursor_row_ || col != cursor_col_) {
    bool showing = cursor_showing_;
    cursor_showing_ = false;  // a visible cursor may simply move: no need to hide it first
    move_to(row, col, out);
    cursor_showing_ = showing;
  }
  if (!cursor_showing_) {
    out += "\x1b[?25h";
    cursor_showing_ = true;
  }
}

std::string Renderer::update(const Screen& wanted) {
  std::string out;
  update(wanted, out);
  return out;
}

void Renderer::update(const Screen& wanted, std::string& out) {
  if (!known_) {
    redraw(wanted, out);
    return;
  }
  if (wanted.cells_stamp() == shown_.cells_stamp() && wanted.cursor_row == shown_.cursor_row &&
      wanted.cursor_col == shown_.cursor_col && wanted.cursor_visible == shown_.cursor_visible)
    return;
  for (int row = 1; row <= Screen::kRows; ++row) draw_row_changes(row, wanted, out);
  place_cursor(wanted, out);
  shown_ = wanted;
}

std::string Renderer::redraw(const Screen& wanted) {
  std::string out;
  out.reserve(Screen::kRows * Screen::kCols * 2);
  redraw(wanted, out);
  return out;
}

void Renderer::redraw(const Screen& wanted, std::string& out) {
  out += "\x1b[?25l\x1b[0m\x1b[2J";
  cursor_showing_ = false;
  sgr_.reset();
  cursor_row_ = 0;
  cursor_col_ = 0;
  for (int row = 1; row <= Screen::kRows; ++row) draw_cells(row, 1, Screen::kCols, wanted, out);
  place_cursor(wanted, out);
  shown_ = wanted;
  known_ = true;
}

}  // namespace corklore
