/*
 * Ties start-up and the destinations to the routines that carry them out. Every entry is a lambda
 * of one shape: it takes the application state and the Next that led there, and returns the Next
 * to go to. Whoever runs the table can therefore follow the chain without knowing the routines.
 */
#include "shell/destinations.h"

#include "info/instruction_reader.h"
#include "info/supplementary_info.h"
#include "listing/listing.h"
#include "platform/program_start.h"
#include "print/printer_menu.h"
#include "print/printer_setup.h"
#include "search/search.h"
#include "shell/exit_screen.h"
#include "shell/startup.h"

namespace corklore {

ShellRoutines standard_routines(const DriveMap& drives) {
  ShellRoutines routines;
  // The map is captured by copy, so start-up does not depend on the caller's drives staying alive.
  routines.start_up = [drives](AppState& state) { return start_up(state, drives); };

  auto& to = routines.destinations;
  to[Destination::ExitScreen] = [](AppState& state, const Next&) { return exit_screen(state); };
  to[Destination::StartSearch] = [](AppState& state, const Next&) { return run_search(state); };
  to[Destination::PrinterSetup] = [](AppState& state, const Next&) {
    printer_setup(state.console, state.cellar);
    return Next{Destination::MainMenu, 0};
  };
  // The one entry that reads how it was reached: the wine number travels in the Next.
  to[Destination::ShowWineByNumber] = [](AppState& state, const Next& arrived) {
    return show_wine_by_number(state, arrived.wine);
  };
  to[Destination::PrinterMenu] = [](AppState& state, const Next&) { return printer_menu(state); };
  to[Destination::Supplementary] = [](AppState& state, const Next&) { return run_supplementary_info(state); };
  to[Destination::Instructions] = [](AppState& state, const Next&) {
    // Passed as a function, so the directory is read only when the instructions ask for it; state
    // must still be alive then.
    return run_instructions(state, std::function<std::string()>([&state] {
                              return program_disk_directory(state.disk, running_program_directory());
                            }));
  };
  to[Destination::Listing] = [](AppState& state, const Next&) { return run_listing(state); };
  // Main-menu choices whose destination has no line here beep and stay at the menu.
  return routines;
}

}  // namespace corklore
