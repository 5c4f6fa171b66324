#pragma once
// Start-up: from the program's first instruction to the main menu. The console is prepared,
// the colour question and the title screen with today's date come first; then the drive, the
// file list of the drive and the name of the wine file are asked for, the control file is
// read, the wine disk's notice screen is shown where there is one, and the wine file set is
// opened with its chain-head table loaded. Every error on the way is reported on the spot
// and the drive is asked for again.

#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/destination.h"
#include "platform/drives.h"

namespace corklore {

// The whole start-up. Returns MainMenu with the wine file set open, or ExitScreen when the
// user presses Escape at the drive prompt.
Next start_up(AppState& state, const DriveMap& drives);

// The part from the blanking of the prompt area on: the drive prompt (the point every error
// returns to), the file list, the name prompt, the control file, the notice screen, opening
// and loading.
Next choose_wine_file(AppState& state, const DriveMap& drives);

// The wine files of a listing as they are shown, in 8.3 form and capitals ("CELLAR  .WNA"),
// sorted as shown;
// names that are no 8.3 name (a base of more than 8 characters, or a second dot) are left
// out, since they cannot be typed at the name prompt.
std::vector<std::string> wine_file_list_entries(const std::vector<std::string>& names);

}  // namespace corklore
