#pragma once
// "Color Spectrum - (1)Red, (2)White, (3)Rose: " on row 22: which colour list the wine's
// Color descriptor uses.

#include "state/app_state.h"

namespace corklore {

// Asks until 1, 2 or 3 is pressed; returns that digit and leaves row 22 cleared.
char ask_colour_code(Console& console);

// Asks and stores the answer as the current wine's colour code (field 42).
void colour_question(Console& console, WineRecord& wine);

}  // namespace corklore
