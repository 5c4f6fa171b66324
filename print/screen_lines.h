#pragma once
// Lines that run down the screen during a print run (the bin lines of a screen run, the
// new-paper prompts): each goes one row further down, and at the bottom row the whole screen
// moves up one row, as the PC's teletype output does.

#include "platform/console.h"

namespace corklore {

// The cursor to column 1 of the next row; on row 25 the screen scrolls up one row instead
// (row 1 is lost, row 25 is blanked in the current attribute) and the cursor stays on row 25.
void next_screen_line(Console& console);

}  // namespace corklore
