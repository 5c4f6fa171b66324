#pragma once
// The exit screen: a reminder to back up, then leave the program or start again with
// another wine file.

#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

inline constexpr const char* kProductTitle = "CORKLORE";

// Closes every file and asks whether to work with a different wine file. Y clears the
// screen, hides the cursor and returns Restart (start-up from the colour question, every
// setting afresh); N returns Quit with every file closed.
Next exit_screen(AppState& state);

}  // namespace corklore
