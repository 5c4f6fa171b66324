#pragma once
// The printer menu (main-menu choice 2): the place wines are printed from in bulk. It shows
// itself again after every run, abandoned run and printer error, and leaves only to the main
// menu (entry 10) or the exit screen (entry 11).
//
// While it runs, a printer failure (PrinterError) during a run is turned into "The printer is
// not turned on." and the menu again; what was printed stays printed. Every other error
// passes to the shell's recovery.

#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

// The printer menu until the user leaves it.
Next printer_menu(AppState& state);

// Draws the menu (emptying the current wine, "print heading" no, the mode letter "P") and
// reads an entry 1..11, ringing the bell at any other number.
int printer_menu_choice(AppState& state);


}  // namespace corklore
