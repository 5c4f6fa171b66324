#pragma once
// Main-menu choice 5: the instructions of the program disk, TU1.W0 and its sections
// TU1.W1, TU1.W2, ..., read with every wine file closed. Any error while they are read (a
// missing file, an unreadable disk, a failing printer) shows the program-disk screen:
// Return tries again, any other key goes back. Leaving opens the wine file set again and
// returns to the main menu; a failure there is the shell's recovery.

#include <functional>
#include <string>

#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

inline constexpr const char* kInstructionIndexFile = "TU1.W0";

// The program disk: the current directory when it holds TU1.W0, otherwise the data the
// program was installed with (share/corklore beside the bin/ of `program_directory`).
std::string program_disk_directory(Disk& disk, const std::string& program_directory);

// Pages are printed whatever the wine file's printer setting says. `find_program_disk` names
// the program disk's directory; it is asked again each time the user tries again at the
// program-disk screen, so instructions put in place meanwhile are found.
Next run_instructions(AppState& state, const std::function<std::string()>& find_program_disk);
// The instructions of one directory.
Next run_instructions(AppState& state, const std::string& program_disk);

}  // namespace corklore
