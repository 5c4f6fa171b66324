// corklore: the launcher. Shows the title screen, then starts the CRKMAIN installed beside it
// in place of itself (never one found through PATH or the current directory).

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "launcher/title_screen.h"
#include "platform/program_start.h"
#include "platform/terminal_console.h"

int main() {
  using namespace corklore;
  const std::string directory = running_program_directory();
  if (directory.empty()) {
    std::fprintf(stderr, "corklore: cannot find the directory this program was started from\n");
    return 1;
  }
  const std::string main_program = directory + "/CRKMAIN";

  try {
    std::unique_ptr<TerminalConsole> console = TerminalConsole::open();
    show_title_screen(*console);
    // The terminal goes back to how it was found before the main program takes it over.
    console->restore();
  } catch (const TerminalUnavailable& e) {
    std::fprintf(stderr, "corklore: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corklore: %s\n", e.what());
    return 2;
  }

  const std::string why = start_program_in_place(main_program);
  std::fprintf(stderr, "corklore: %s\n(the main program CRKMAIN belongs in the same directory as corklore)\n",
               why.c_str());
  return 1;
}
