#pragma once
// The launcher's title screen: a double-line frame drawn as an animation (the top line
// growing outward from the middle, the sides top to bottom, the bottom line closing in from
// both ends), the product's title lines, a short pause to read them, then "Loading Program".

#include <chrono>

#include "platform/console.h"

namespace corklore {

struct TitleScreenTiming {
  std::chrono::milliseconds per_step{8};    // between the drawing steps of the frame
  std::chrono::milliseconds reading{2000};  // the title lines stay this long before loading
  std::chrono::milliseconds loading{600};   // "Loading Program" stays this long before the hand-over
};

// Draws the whole title screen, showing every drawing step as it happens. Ends with
// "Loading Program" on row 21, shown for a moment, and the colours back to white on black.
void show_title_screen(Console& console, const TitleScreenTiming& timing = {});

}  // namespace corklore
