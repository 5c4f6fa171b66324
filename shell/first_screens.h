#pragma once
// The first screens of CRKMAIN, in the order start-up shows them: the console made ready,
// the colour question, the title screen with today's date, and the blanking of its prompt
// area before the drive prompt takes its place.

#include <string>

#include "platform/console.h"

namespace corklore {

// Text mode as a fresh start leaves it: white on black, screen cleared, cursor hidden.
// (The keypad-gives-digits effect belongs to the terminal back end.)
void prepare_console(Console& console);

// "Are you using a color monitor? (Y/N): " at row 3, column 18. Y: colour mode, 15 on 1,
// screen cleared. N: monochrome, 7 on 0, screen left as it is. Sets console.colour_mode.
void ask_colour_monitor(Console& console);

// The framed title screen with the publisher block, then today's date taken at row 17,
// column 36. Returns "MM/DD/YY" or "" and leaves the "in the form" line blanked.
std::string title_screen_and_date(Console& console);

// Rows 13-17 blanked from column 15 for 60 columns, ready for the drive prompt.
void blank_title_prompt_area(Console& console);

}  // namespace corklore
