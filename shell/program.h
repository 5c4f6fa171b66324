#pragma once
// The main program's one loop. Every screen returns where to go next and the loop
// dispatches, so start-up, the main menu, the functions, the exit screen, a restart and the
// recovery from a disk error are states of this loop, never nested calls: a run of any
// length keeps a flat stack.

#include <functional>
#include <map>
#include <optional>

#include "platform/fault_log.h"
#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

// A screen or function reached through a destination; `arrived` is the destination that
// led here (with the wine number handed on, where there is one).
using ScreenRoutine = std::function<Next(AppState&, const Next& arrived)>;

struct ShellRoutines {
  // Start-up up to the main menu: returns MainMenu with the wine file set open and its
  // chain heads loaded, or ExitScreen when the user cancels at the drive prompt.
  std::function<Next(AppState&)> start_up;
  // Everything else but the main menu, which the loop itself shows. A main-menu choice
  // whose destination has no routine here is refused with a beep.
  std::map<Destination, ScreenRoutine> destinations;
};

// Runs the program until the user leaves it; returns the exit status (0).
//
// Recovery is armed at the end of start-up and whenever the main menu is shown, and stays
// armed until a restart. While it is armed, a DiskError or any other std::exception thrown by
// a routine abandons that routine and leads to the data-disk prompt, the reopening of the
// wine file set (prompting again while that fails) and the main menu, with the chain-head
// table kept in memory. While it is not armed (start-up handles its own errors), an error
// ends the run. Exceptions that are not std::exception pass through untouched.
//
// An error recovered so that is not a DiskError is a fault: before the data-disk prompt its
// text, the operation under way and the screen go to `log`, when there is one.
//
// Restart builds the shared state afresh (same console, disk and printer) and runs start-up
// again. The second form leaves the state of the run in `state`, for tests to read.
int run_program(Console& console, Disk& disk, Printer& printer, const ShellRoutines& routines, FaultLog* log = nullptr);
int run_program(Console& console, Disk& disk, Printer& printer, const ShellRoutines& routines,
                std::optional<AppState>& state, FaultLog* log = nullptr);

}  // namespace corklore
