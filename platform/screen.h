#pragma once
// The 80x25 PC text screen as pure data: every cell holds a CP437 character code and a
// PC attribute byte. Drawing never does I/O; back ends render a Screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corklore {

// PC attribute byte: bits 0-3 foreground (0-15), bits 4-6 background (0-7), bit 7 blink.
// A foreground value of 16..31 in the styles' tables means "blinking, colour - 16".
struct Attr {
  std::uint8_t byte = 0x07;

  static constexpr Attr of(int foreground, int background) {
    // foreground 16..31 carries the blink bit the way the colour tables write it.
    int blink = foreground >= 16 ? 1 : 0;
    return Attr{static_cast<std::uint8_t>((blink << 7) | ((background & 7) << 4) | (foreground & 15))};
  }
  constexpr int foreground() const { return byte & 15; }
  constexpr int background() const { return (byte >> 4) & 7; }
  constexpr bool blink() const { return (byte & 0x80) != 0; }
  friend constexpr bool operator==(Attr a, Attr b) { return a.byte == b.byte; }
};

struct Cell {
  std::uint8_t ch = ' ';
  Attr attr{};
  friend constexpr bool operator==(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen() { clear(Attr{}); }

  // Rows and columns are 1-based, as everywhere in the program. Out-of-range cells are ignored.
  // Defined here: a frame reads and draws thousands of cells.
  Cell at(int row, int col) const {
    if (!inside(row, col)) return Cell{};
    return cells_[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
  }
  void put(int row, int col, std::uint8_t ch, Attr attr) {
    if (!inside(row, col)) return;
    Cell& cell = cells_[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
    const Cell wanted{ch, attr};
    if (cell == wanted) return;
    cell = wanted;
    restamp();
  }
  // The cells of `text` from (row, col) rightwards in one attribute, as put() would put them one
  // by one (cells off the screen ignored), with one new stamp at most for the whole run.
  void put_text(int row, int col, std::string_view text, Attr attr) {
    put_cells(row, col, static_cast<int>(text.size()), attr, [&](int i) { return static_cast<std::uint8_t>(text[i]); });
  }
  // `count` cells of one character from (row, col) rightwards, the same way.
  void put_repeated(int row, int col, int count, std::uint8_t ch, Attr attr) {
    put_cells(row, col, count, attr, [ch](int) { return ch; });
  }
  void clear(Attr attr);

  // True when row `row` holds the same cells in both (compared at once, not cell by cell).
  bool same_row(const Screen& other, int row) const;
  // The kCols cells of row `row` (1..kRows), left to right: for a back end that reads whole rows.
  const Cell* row_cells(int row) const { return cells_.data() + static_cast<std::size_t>((row - 1) * kCols); }

  // The characters of one row as CP437 bytes (80 of them), or a part of it.
  std::string row_text(int row) const;
  std::string text(int row, int col, int length) const;
  // The same row as UTF-8, for readable test expectations and failure messages.
  std::string row_utf8(int row) const;

  // A stamp given afresh, unique among all Screens, whenever a cell changes (a put over an
  // equal cell changes nothing); a copy carries it along. Two Screens with the same stamp hold
  // the same cells, so a back end can tell at a glance that there is nothing new to show.
  std::uint64_t cells_stamp() const { return cells_stamp_; }

  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_visible = true;

  friend bool operator==(const Screen& a, const Screen& b) {
    return a.cells_ == b.cells_ && a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col &&
           a.cursor_visible == b.cursor_visible;
  }

 private:
  std::array<Cell, kRows * kCols> cells_{};
  std::uint64_t cells_stamp_ = 0;
  void restamp();
  template <class CharAt>
  void put_cells(int row, int col, int count, Attr attr, CharAt char_at) {
    if (row < 1 || row > kRows || count <= 0) return;
    const int skip = col < 1 ? 1 - col : 0;  // cells left of column 1
    const int last = col + count - 1 < kCols ? col + count - 1 : kCols;
    Cell* cells = cells_.data() + static_cast<std::size_t>((row - 1) * kCols);
    bool changed = false;
    for (int c = col + skip, i = skip; c <= last; ++c, ++i) {
      const Cell wanted{char_at(i), attr};
      Cell& cell = cells[c - 1];
      changed = changed || !(cell == wanted);
      cell = wanted;
    }
    if (changed) restamp();
  }
  static constexpr bool inside(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }
};

}  // namespace corklore
