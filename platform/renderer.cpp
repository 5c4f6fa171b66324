#include "platform/renderer.h"

#include <array>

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

void append_number(std::string& out, int n) { out += std::to_string(n); }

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

void append_glyph(std::string& out, std::uint8_t code) {
  if (code >= 0x20 && code < 0x7F) {
    out += static_cast<char>(code);
    return;
  }
  char32_t cp = cp437::to_unicode(code);
  // The glyph table never yields a control character; should it ever, a '?' goes out instead.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = U'?';
  cp437::append_utf8(out, cp);
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

Rgb pc_palette(int colour) { return kPalette[colour & 15]; }

int ansi_colour_of(int pc_colour) {
  int low = ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
  return low | (pc_colour & 8);
}

void Renderer::move_to(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  if (cursor_showing_) {  // hide it, or it would be seen jumping about while we draw
    out += "\x1b[?25l";
    cursor_showing_ = false;
  }
  out += "\x1b[";
  if (row != 1 || col != 1) {
    append_number(out, row);
    if (col != 1) {
      out += ';';
      append_number(out, col);
    }
  }
  out += 'H';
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
    const Attr attr = cells[c - 1].attr;
    set_attr(attr, out);
    for (; c <= last && cells[c - 1].attr == attr; ++c) append_glyph(out, cells[c - 1].ch);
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
  const Cell* was = shown_.row_cells(row);  // column c is [c - 1]
  const Cell* now = wanted.row_cells(row);
  auto differs = [&](int c) { return !(was[c - 1] == now[c - 1]); };
  int c = 1;
  while (c <= Screen::kCols) {
    if (!differs(c)) {
      ++c;
      continue;
    }
    int first = c;
    int last = c;
    int scan = c + 1;
    while (scan <= Screen::kCols) {
      if (differs(scan)) {
        last = scan++;
        continue;
      }
      // A short gap of unchanged cells in the colours already set is cheaper to send again.
      int next = scan;
      bool same_colours = true;
      while (next <= Screen::kCols && !differs(next) && next - scan < kMaxGapResent) {
        same_colours = same_colours && now[next - 1].attr == now[last - 1].attr;
        ++next;
      }
      if (next <= Screen::kCols && differs(next) && same_colours) {
        last = next;
        scan = next + 1;
        continue;
      }
      break;
    }
    draw_cells(row, first, last, wanted, out);
    c = last + 1;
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
  if (!known_) return redraw(wanted);
  if (wanted.cells_stamp() == shown_.cells_stamp() && wanted.cursor_row == shown_.cursor_row &&
      wanted.cursor_col == shown_.cursor_col && wanted.cursor_visible == shown_.cursor_visible)
    return {};
  std::string out;
  out.reserve(1024);
  for (int row = 1; row <= Screen::kRows; ++row) draw_row_changes(row, wanted, out);
  place_cursor(wanted, out);
  shown_ = wanted;
  return out;
}

std::string Renderer::redraw(const Screen& wanted) {
  std::string out;
  out.reserve(Screen::kRows * Screen::kCols * 2);
  out += "\x1b[?25l\x1b[0m\x1b[2J";
  cursor_showing_ = false;
  sgr_.reset();
  cursor_row_ = 0;
  cursor_col_ = 0;
  for (int row = 1; row <= Screen::kRows; ++row) draw_cells(row, 1, Screen::kCols, wanted, out);
  place_cursor(wanted, out);
  shown_ = wanted;
  known_ = true;
  return out;
}

}  // namespace corklore
