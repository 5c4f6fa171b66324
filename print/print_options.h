#pragma once
// The settings phase of a printer-menu run: the layout menu, the choice of printer or screen,
// the paper questions, the instructions screen and the start of output. Each returns true
// when the user starts printing and false when the run is abandoned ("Cancel Print", CTRL-Q).
// What is asked overwrites state.print; what is not asked keeps its value.

#include "state/app_state.h"

namespace corklore {

// The seven layouts in a frame; one key 1..7 (4 and 5 only with a printer). The mode letter
// becomes the digit typed; 7 abandons. Sets state.print.layout.
bool layout_menu(AppState& state);

// The layout menu, then the options sequence from the destination question on.
bool choose_layout_and_options(AppState& state);

// The options sequence from the printer options on (blank tasting forms, whose destination
// is always the printer).
bool ask_printer_options(AppState& state);

}  // namespace corklore
