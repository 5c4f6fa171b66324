#pragma once
// The printer setup: shows whether the wine file has a printer and whether it feeds the paper
// itself, and lets the user change both. The flags live on the control file's first line, so
// they belong to the wine file; the printer line ending follows the line-feed flag. Reached
// from the main menu and from the printer menu; both go back to their menu afterwards.

#include "state/app_state.h"

namespace corklore {

// The setup screens. A change is written to the control file (nothing else of it changes) and
// the wine file set reopened. The settings in memory take the change once the file holds it:
// a disk error while writing (which goes on to the recovery) leaves the file and the program
// as they were; one in the reopen after it leaves both with the new flags.
void printer_setup(Console& console, OpenCellar& cellar);

}  // namespace corklore
