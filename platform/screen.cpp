/*
 * Gives changed cells a fresh stamp from one shared counter, compares rows as raw bytes, and reads
 * rows out as CP437 or UTF-8 text through at().
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

#include "base/cp437.h"

namespace corklore {

namespace {
// Raised before use, so the first stamp given is 1.
std::uint64_t last_stamp = 0;
}  // namespace

void Screen::restamp() { cells_stamp_ = ++last_stamp; }

void Screen::clear(Attr attr) {
  cells_.fill(Cell{' ', attr});
  // Unlike put(), this takes a new stamp even when every cell already matched.
  restamp();
}

bool Screen::same_row(const Screen& other, int row) const {
  // A row off the screen counts as unchanged, and row_cells() never gets a bad index.
  if (row < 1 || row > kRows) return true;
  return std::memcmp(row_cells(row), other.row_cells(row), sizeof(Cell) * kCols) == 0;
}

std::string Screen::text(int row, int col, int length) const {
  std::string out;
  // Stops at the right edge: col 78 with length 5 gives 3 characters. Columns below 1 read as
  // spaces.
  for (int c = col; c < col + length && c <= kCols; ++c) out += static_cast<char>(at(row, c).ch);
  return out;
}

std::string Screen::row_text(int row) const { return text(row, 1, kCols); }

std::string Screen::row_utf8(int row) const { return cp437::to_utf8(row_text(row)); }

}  // namespace corklore
