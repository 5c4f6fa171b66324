#include "platform/console.h"

namespace corklore {

void Console::locate(int row, int col) {
  screen_.cursor_row = row < 1 ? 1 : (row > Screen::kRows ? Screen::kRows : row);
  screen_.cursor_col = col < 1 ? 1 : (col > Screen::kCols ? Screen::kCols : col);
}

void Console::put_char(unsigned char code) {
  if (screen_.cursor_col > Screen::kCols) {
    if (screen_.cursor_row < Screen::kRows) {
      ++screen_.cursor_row;
      screen_.cursor_col = 1;
    } else {
      return;  // the bottom-right corner is the end of the screen
    }
  }
  screen_.put(screen_.cursor_row, screen_.cursor_col, code, attr_);
  ++screen_.cursor_col;
}

void Console::print(std::string_view text) {
  for (unsigned char c : text) put_char(c);
  // Keep the visible cursor on the screen; the next character still wraps.
}

void Console::newline() {
  if (screen_.cursor_row < Screen::kRows) ++screen_.cursor_row;
  screen_.cursor_col = 1;
}

void Console::clear_screen() {
  screen_.clear(attr_);
  screen_.cursor_row = 1;
  screen_.cursor_col = 1;
}

}  // namespace corklore
