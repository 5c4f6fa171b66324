#pragma once
// Main-menu choice 4: what the wine disk tells about its wines, in the same sectioned text
// as the instructions, beside the wine file: BASE.W0 and BASE.W1, BASE.W2, ... on its drive.
// A missing index file, a count of 0 or any error gives "This wine disk does not contain
// this feature." and the main menu. P prints a page only when the wine file has a printer;
// a printer that fails meanwhile gives "The printer is not turned on." and the page again.

#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

Next run_supplementary_info(AppState& state);

}  // namespace corklore
