#include "shell/program.h"

#include <exception>
#include <memory>
#include <optional>

#include "platform/disk.h"
#include "shell/fault_report.h"
#include "shell/main_menu.h"
#include "shell/recovery.h"

namespace corklore {

namespace {

enum class Phase { StartUp, Dispatch, Recover };

}  // namespace

int run_program(Console& console, Disk& disk, Printer& printer, const ShellRoutines& routines, FaultLog* log) {
  std::optional<AppState> state;
  return run_program(console, disk, printer, routines, state, log);
}

int run_program(Console& console, Disk& disk, Printer& printer, const ShellRoutines& routines,
                std::optional<AppState>& run_state, FaultLog* log) {
  run_state.emplace(console, disk, printer);
  const auto offered = [&routines](Destination where) { return routines.destinations.contains(where); };
  Phase phase = Phase::StartUp;
  Next next;
  bool armed = false;

  for (;;) {
    AppState& state = *run_state;
    try {
      switch (phase) {
        case Phase::StartUp:
          armed = false;
          next = routines.start_up(state);
          armed = next.where == Destination::MainMenu && state.cellar.files != nullptr;
          phase = Phase::Dispatch;
          break;

        case Phase::Recover:
          // The prompt's own key wait is outside the recovery: a console that can no longer
          // read keys ends the run instead of prompting for ever.
          try {
            data_disk_prompt(state.console, state.cellar);
          } catch (...) {
            armed = false;
            throw;
          }
          reopen_wine_file_set(state.console, state.cellar);
          next = Next{Destination::MainMenu, 0};
          phase = Phase::Dispatch;
          break;

        case Phase::Dispatch:
          switch (next.where) {
            case Destination::Quit: return 0;
            case Destination::Restart:
              armed = false;
              // Every setting, table and choice made afresh, on the same console and disk.
              run_state.emplace(console, disk, printer);
              phase = Phase::StartUp;
              break;
            case Destination::MainMenu:
              armed = state.cellar.files != nullptr;
              next = main_menu(state, offered);
              break;
            default: {
              auto routine = routines.destinations.find(next.where);
              // A destination with no routine in this build goes back to the hub.
              next = routine == routines.destinations.end() ? Next{Destination::MainMenu, 0}
                                                            : routine->second(state, next);
              break;
            }
          }
          break;
      }
    } catch (const std::exception& e) {
      if (!armed) throw;
      // A disk error is what the recovery is for; anything else is a fault, and its text
      // would be lost with it.
      if (log != nullptr && dynamic_cast<const DiskError*>(&e) == nullptr)
        log->record(fault_report(e.what(), phase == Phase::Recover ? "reopening the wine file" : operation_name(next),
                                 console.screen()));
      phase = Phase::Recover;  // the error is cleared; its kind does not matter
    }
  }
}

}  // namespace corklore
