/*
 * Decodes terminal output one byte at a time and keeps the resulting picture in a grid of cells.
 * The state machine in apply sends text to put_glyph, control bytes to control and finished
 * sequences to csi or escape_final; the last two change the cursor, the modes, the grid or pen_,
 * whose colours and flags each new glyph copies. Decoder state lives in members, so input may be
 * cut at any byte. Input that is not understood goes to problem as text and does not stop the
 * replay, and to_screen adds problems of its own while converting.
 */
#include "testing/vt_replay.h"

#include <charconv>
#include <cstdio>

#include "base/cp437.h"
#include "base/utf8.h"

namespace corklore::test {
namespace {

// Splits on semicolons, with 0 for an empty or unreadable field, so the result has at least one
// element. Empty text gives {0}, which is why ESC [ m resets the pen, and ";5" gives {0, 5}.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    int value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    out.push_back(value);
    start = end + 1;
  }
  return out;
}

std::string hex(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) out += (c < 0x20 || c >= 0x7F) ? "\\" + hex(c) : std::string(1, static_cast<char>(c));
  return out;
}

}  // namespace

VtReplay::VtReplay(int rows, int cols) : rows_(rows), cols_(cols), cells_(rows * cols) {}

// Rows and columns are 1-based and unchecked here, so callers must stay inside the grid; csi
// clamps the cursor for that reason. Row 2, column 1 of 80 columns is index 80.
ReplayCell& VtReplay::at(int row, int col) { return cells_[(row - 1) * cols_ + (col - 1)]; }

// Unlike at(), this accepts positions outside the grid and answers with one shared blank cell.
const ReplayCell& VtReplay::cell(int row, int col) const {
  static const ReplayCell blank{};
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return blank;
  return cells_[(row - 1) * cols_ + (col - 1)];
}

std::string VtReplay::text_utf8(int row, int col, int length) const {
  std::string out;
  for (int c = col; c < col + length && c <= cols_; ++c) cp437::append_utf8(out, cell(row, c).glyph);
  return out;
}

std::string VtReplay::row_utf8(int row) const { return text_utf8(row, 1, cols_); }

void VtReplay::problem(std::string what) { problems_.push_back(std::move(what)); }

// Both ends are included, and the range runs in reading order, not as a rectangle. From (2, 5) to
// (4, 3) it blanks row 2 from column 5, the whole of row 3, and columns 1 to 3 of row 4.
void VtReplay::clear(int from_row, int from_col, int to_row, int to_col) {
  // Erased cells take the current background, as terminals do.
  ReplayCell blank;
  blank.bg = pen_.bg;
  for (int r = from_row; r <= to_row; ++r) {
    int c0 = r == from_row ? from_col : 1;
    int c1 = r == to_row ? to_col : cols_;
    for (int c = c0; c <= c1; ++c) at(r, c) = blank;
  }
}

void VtReplay::put_glyph(char32_t cp) {
  // A glyph in the last column leaves the cursor there and only marks a wrap as due; the next
  // glyph carries it out. A full bottom row therefore does not scroll until more text follows.
  if (wrap_pending_ && autowrap_) {
    wrap_pending_ = false;
    cursor_col_ = 1;
    control('\n');
  }
  ReplayCell& c = at(cursor_row_, cursor_col_);
  c = pen_;
  c.glyph = cp;
  ++glyphs_written_;
  if (cursor_col_ < cols_) ++cursor_col_;
  else if (autowrap_) wrap_pending_ = true;
}

void VtReplay::control(unsigned char b) {
  switch (b) {
    case 0x07: ++beeps_; return;
    case '\r':
      cursor_col_ = 1;
      wrap_pending_ = false;
      return;
    case 0x08:
      if (cursor_col_ > 1) --cursor_col_;
      wrap_pending_ = false;
      return;
    case '\n':
      wrap_pending_ = false;
      if (cursor_row_ < rows_) {
        ++cursor_row_;
        return;
      }
      // Bottom row: the screen scrolls up one line.
      cells_.erase(cells_.begin(), cells_.begin() + cols_);
      // Appends a blank bottom row, restoring the rows_ * cols_ size that at() depends on.
      cells_.resize(rows_ * cols_);
      return;
    default: problem("control byte " + hex(b)); return;
  }
}

void VtReplay::apply(std::string_view bytes) {
  for (unsigned char b : bytes) {
    switch (state_) {
      case State::kGround:
        if (b == 0x1B) {
          state_ = State::kEscape;
          break;
        }
        if (b < 0x20 || b == 0x7F) {
          control(b);
          break;
        }
        if (b < 0x80) {
          put_glyph(b);
          break;
        }
        if (const std::optional<utf8::Lead> first = utf8::lead(b)) {
          code_point_ = first->bits;
          utf8_needed_ = first->continuation;
        } else {
          problem("invalid UTF-8 byte " + hex(b));
          break;
        }
        state_ = State::kUtf8;
        break;

      case State::kUtf8:
        if (!utf8::is_continuation(b)) {
          problem("broken UTF-8 character before " + hex(b));
          // The byte that broke the character may itself start something, such as an escape
          // sequence, so it is applied again. The state must be back at ground first, or this call
          // would repeat without end.
          state_ = State::kGround;
          apply(std::string_view(reinterpret_cast<const char*>(&b), 1));
          break;
        }
        code_point_ = utf8::with_continuation(code_point_, b);
        if (--utf8_needed_ == 0) {
          state_ = State::kGround;
          // Bytes C2 9B, for example, decode to U+009B, which is reported and never drawn.
          if (code_point_ >= 0x80 && code_point_ < 0xA0) problem("C1 control character");
          else put_glyph(code_point_);
        }
        break;

      case State::kEscape:
        if (b == '[') {
          state_ = State::kCsi;
          sequence_.clear();
          break;
        }
        state_ = State::kGround;
        escape_final(b);
        break;

      case State::kCsi:
        if (b >= 0x20 && b <= 0x3F) {
          sequence_ += static_cast<char>(b);
          break;
        }
        state_ = State::kGround;
        // Parameter bytes are gathered until a final byte arrives. Any other byte abandons the
        // sequence and is dropped with it, and decoding goes on as plain text.
        if (b >= 0x40 && b <= 0x7E) {
          csi(sequence_, b);
          break;
        }
        problem("broken sequence ESC [" + printable(sequence_) + " before " + hex(b));
        break;
    }
  }
}

void VtReplay::escape_final(unsigned char b) {
  switch (b) {
    case '>': application_keypad_ = false; return;
    case '=': application_keypad_ = true; return;
    default: problem("ESC " + printable(std::string(1, static_cast<char>(b)))); return;
  }
}

void VtReplay::private_mode(const std::string& params, bool on) {
  for (int mode : numbers(params)) {
    switch (mode) {
      case 25: cursor_visible_ = on; break;
      case 7:
        autowrap_ = on;
        if (!on) wrap_pending_ = false;
        break;
      case 1049:
        // Asking for the screen already showing must do nothing, since a second swap would bring
        // back the wrong one.
        if (on == alternate_) break;
        // The screen that stops showing is kept aside; the alternate one starts out blank.
        std::swap(cells_, other_cells_);
        std::swap(cursor_row_, other_row_);
        std::swap(cursor_col_, other_col_);
        // After the swap the other_ members hold the normal screen and its cursor. Copying that
        // cursor back means entering does not move it; on leaving, the swap alone restores both.
        if (on) {
          cells_.assign(rows_ * cols_, ReplayCell{});
          cursor_row_ = other_row_;
          cursor_col_ = other_col_;
        }
        wrap_pending_ = false;
        alternate_ = on;
        break;
      default: problem("private mode " + std::to_string(mode)); break;
    }
  }
}

void VtReplay::sgr(const std::string& params) {
  std::vector<int> p = numbers(params);
  for (std::size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0) {
      pen_ = ReplayCell{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 22) {
      pen_.bold = false;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 25) {
      pen_.blink = false;
    } else if (n >= 30 && n <= 37) {
      pen_.fg = {ReplayColour::Kind::kIndexed, n - 30, {}};
    } else if (n >= 90 && n <= 97) {
      pen_.fg = {ReplayColour::Kind::kIndexed, n - 90 + 8, {}};
    } else if (n >= 40 && n <= 47) {
      pen_.bg = {ReplayColour::Kind::kIndexed, n - 40, {}};
    } else if (n >= 100 && n <= 107) {
      pen_.bg = {ReplayColour::Kind::kIndexed, n - 100 + 8, {}};
    } else if (n == 39) {
      pen_.fg = {};
    } else if (n == 49) {
      pen_.bg = {};
    } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      // The colour takes five numbers, so the loop skips the four after 38 or 48. If they are cut
      // short, 38 is reported and the rest are read as codes of their own: in "38;2;1" the final 1
      // turns bold on.
      ReplayColour c{ReplayColour::Kind::kRgb, 0, {p[i + 2], p[i + 3], p[i + 4]}};
      (n == 38 ? pen_.fg : pen_.bg) = c;
      i += 4;
    } else {
      problem("SGR " + std::to_string(n));
    }
  }
}

void VtReplay::csi(const std::string& params, unsigned char final_byte) {
  bool is_private = !params.empty() && params[0] == '?';
  if (is_private) {
    if (final_byte == 'h' || final_byte == 'l') private_mode(params.substr(1), final_byte == 'h');
    else problem("ESC [" + params + printable(std::string(1, static_cast<char>(final_byte))));
    return;
  }
  std::vector<int> p = numbers(params);
  // A missing or zero parameter means the default, so ESC [ H goes to 1, 1 and ESC [ A moves up
  // one row.
  auto arg = [&](std::size_t i, int fallback) { return i < p.size() && p[i] != 0 ? p[i] : fallback; };
  // Any cursor movement also cancels a wrap that is due, so the next glyph lands where the cursor
  // was put.
  auto clamp_cursor = [&] {
    cursor_row_ = cursor_row_ < 1 ? 1 : (cursor_row_ > rows_ ? rows_ : cursor_row_);
    cursor_col_ = cursor_col_ < 1 ? 1 : (cursor_col_ > cols_ ? cols_ : cursor_col_);
    wrap_pending_ = false;
  };
  switch (final_byte) {
    case 'H':
    case 'f':
      cursor_row_ = arg(0, 1);
      cursor_col_ = arg(1, 1);
      clamp_cursor();
      return;
    case 'A':
      cursor_row_ -= arg(0, 1);
      clamp_cursor();
      return;
    case 'B':
      cursor_row_ += arg(0, 1);
      clamp_cursor();
      return;
    case 'C':
      cursor_col_ += arg(0, 1);
      clamp_cursor();
      return;
    case 'D':
      cursor_col_ -= arg(0, 1);
      clamp_cursor();
      return;
    case 'J': {
      int mode = p.empty() ? 0 : p[0];
      if (mode == 2) clear(1, 1, rows_, cols_);
      else if (mode == 0) clear(cursor_row_, cursor_col_, rows_, cols_);
      else if (mode == 1) clear(1, 1, cursor_row_, cursor_col_);
      else problem("ESC [" + params + "J");
      return;
    }
    case 'K': {
      int mode = p.empty() ? 0 : p[0];
      if (mode == 0) clear(cursor_row_, cursor_col_, cursor_row_, cols_);
      else if (mode == 1) clear(cursor_row_, 1, cursor_row_, cursor_col_);
      else clear(cursor_row_, 1, cursor_row_, cols_);
      return;
    }
    case 'm': sgr(params); return;
    case 't':
      if (p.size() == 3 && p[0] == 8) {
        // The request is only recorded; the grid keeps its size.
        resize_requests_.push_back({p[1], p[2]});
        return;
      }
      problem("ESC [" + params + "t");
      return;
    default: problem("ESC [" + printable(params) + printable(std::string(1, static_cast<char>(final_byte)))); return;
  }
}

// Not const, because each call notes its problems afresh, even for cells already reported.
Screen VtReplay::to_screen() {
  Screen s;
  auto pc_colour = [&](const ReplayColour& c, int fallback, int limit) {
    switch (c.kind) {
      case ReplayColour::Kind::kDefault: return fallback;
      case ReplayColour::Kind::kIndexed:
        if (c.index >= limit) problem("colour " + std::to_string(c.index) + " has no PC form here");
        return ansi_colour_of(c.index);  // the same swap of red and blue turns ANSI back to PC
      case ReplayColour::Kind::kRgb:
        // Only the first `limit` palette entries count: 16 for text, 8 for backgrounds. A bright
        // background given as RGB is thus a problem and falls back to 0.
        for (int i = 0; i < limit; ++i)
          if (pc_palette(i) == c.rgb) return i;
        problem("colour outside the PC palette");
        return fallback;
    }
    return fallback;
  };
  for (int r = 1; r <= Screen::kRows && r <= rows_; ++r) {
    for (int c = 1; c <= Screen::kCols && c <= cols_; ++c) {
      const ReplayCell& cell = this->cell(r, c);
      auto code = cp437::from_unicode(cell.glyph);
      if (!code) problem("glyph outside the code page");
      if (cell.bold) problem("bold text");
      int fg = pc_colour(cell.fg, 7, 16);
      int bg = pc_colour(cell.bg, 0, 8);
      // Blink is carried as 16 added to the text colour, so blinking red, 4, becomes 20. A glyph
      // without a code is stored as a question mark.
      s.put(r, c, code ? *code : '?', Attr::of(fg + (cell.blink ? 16 : 0), bg));
    }
  }
  s.cursor_row = cursor_row_;
  s.cursor_col = cursor_col_;
  s.cursor_visible = cursor_visible_;
  return s;
}

}  // namespace corklore::test
