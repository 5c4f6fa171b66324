#pragma once
// Recovery from errors once the wine file set is open: the user is asked to put the data
// disk back, the set is opened again and the main menu follows. The chain-head table and
// its counters stay as they are in memory; they are not read again.

#include "state/app_state.h"

namespace corklore {

// Beeps, clears the screen, asks for the Wine DATA disk in the drive of the open wine file
// and waits for one key.
void data_disk_prompt(Console& console, const OpenCellar& cellar);

// Opens the wine file set again: every file closed, the control file checked, the four
// record files opened. A failure is a DiskError, which brings the prompt back. When opening
// undid the change the error cut short, the chain-head table is read again, since the one in
// memory holds what was undone.
void reopen_wine_file_set(Console& console, OpenCellar& cellar);

}  // namespace corklore
