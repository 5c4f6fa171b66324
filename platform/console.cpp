#include "platform/console.h"

#include <algorithm>

namespace corklore {

void Console::locate(int row, int col) {
  screen_.cursor_row = row < 1 ? 1 : (row > Screen::kRows ? Screen::kRows : row);
  screen_.cursor_col = col < 1 ? 1 : (col > Screen::kCols ? Screen::kCols : col);
}

void Console::put_char(unsigned char code) {
  if (screen_.cursor_col > Screen::kCols) {
    if (screen_.cursor_row >= Screen::kRows) return;  // the bottom-right corner is the end of the screen
    ++screen_.cursor_row;
    screen_.cursor_col = 1;
  }
  screen_.put(screen_.cursor_row, screen_.cursor_col, code, attr_);
  ++screen_.cursor_col;
}

// Text runs along the row from the cursor; past column 80 it goes on at column 1 of the next
// row, and it ends at the bottom-right corner. `put_run(row, col, from, count)` puts `count`
// cells of the text, from its `from`th, at (row, col).
template <class PutRun>
void Console::advance(std::size_t count, PutRun put_run) {
  std::size_t done = 0;
  while (done < count) {
    if (screen_.cursor_col > Screen::kCols) {
      if (screen_.cursor_row >= Screen::kRows) return;  // the bottom-right corner is the end of the screen
      ++screen_.cursor_row;
      screen_.cursor_col = 1;
    }
    // The cells up to column 80 (a cursor left of column 1 comes in from off the screen).
    const std::size_t room = static_cast<std::size_t>(Screen::kCols - screen_.cursor_col + 1);
    const std::size_t run = std::min(room, count - done);
    put_run(screen_.cursor_row, screen_.cursor_col, done, static_cast<int>(run));
    screen_.cursor_col += static_cast<int>(run);
    done += run;
  }
}

void Console::print(std::string_view text) {
  advance(text.size(), [&](int row, int col, std::size_t from, int count) {
    screen_.put_text(row, col, text.substr(from, static_cast<std::size_t>(count)), attr_);
  });
}

void Console::put_repeated(unsigned char code, int count) {
  if (count <= 0) return;
  advance(static_cast<std::size_t>(count),
          [&](int row, int col, std::size_t, int run) { screen_.put_repeated(row, col, run, code, attr_); });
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
