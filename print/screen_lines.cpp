/*
 * Moves the cursor down one line, scrolling the screen cell by cell once the bottom row is
 * reached.
 */
#include "print/screen_lines.h"

namespace corklore {

void next_screen_line(Console& console) {
  if (console.row() < Screen::kRows) {
    console.newline();
    return;
  }
  Screen& screen = console.screen();
  // Top to bottom, so that each row is copied upwards before it is overwritten.
  for (int row = 1; row < Screen::kRows; ++row)
    for (int col = 1; col <= Screen::kCols; ++col) {
      const Cell below = screen.at(row + 1, col);
      screen.put(row, col, below.ch, below.attr);
    }
  for (int col = 1; col <= Screen::kCols; ++col) screen.put(Screen::kRows, col, ' ', console.attr());
  console.locate(Screen::kRows, 1);
}

}  // namespace corklore
