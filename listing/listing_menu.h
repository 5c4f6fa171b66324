#pragma once
// The listing menu: "INDEX and BIN LISTING" with its six choices.

#include "state/app_state.h"

namespace corklore {

// Draws the menu and waits for a key with a value of 1 to 6 (any other beeps and draws the
// menu again); returns it.
int listing_menu(Console& console);

}  // namespace corklore
