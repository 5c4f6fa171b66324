// CRKMAIN: the main program. Everything a user does with a wine file runs in the shell's
// loop, on the terminal and the real disks.

#include <cstdio>
#include <cstdlib>

#include "platform/command_line.h"
#include "platform/disk.h"
#include "platform/drives.h"
#include "platform/fault_log.h"
#include "platform/printer.h"
#include "platform/terminal_console.h"
#include "shell/destinations.h"
#include "shell/program.h"

#ifndef CORKLORE_VERSION
// A build that defines CORKLORE_VERSION itself keeps its own value. Either way it must be a string
// literal, because main joins it to "CRKMAIN " by writing the two side by side.
#define CORKLORE_VERSION "0"
#endif

namespace {

constexpr std::string_view kIntroduction =
    "Usage: CRKMAIN [--help | --version]\n"
    "The main program of Corklore, normally started by corklore. It asks for the\n"
    "monitor type, today's date, the drive and the wine file, then shows the main\n"
    "menu: search, edit, taste, delete and mark wines, print them, list them by\n"
    "index and bin, read the instructions and the wine file's own information,\n"
    "and set up the printer. It runs full screen in a terminal of 80 columns by\n"
    "25 rows.\n"
    "\n"
    "Keys: ESC ends a form, CTRL-Q cancels, CTRL-Z suspends (fg continues).\n"
    "A wine file is open in one Corklore program at a time.\n"
    "\n";
constexpr std::string_view kSeeAlso = "See also corklore(1) and winefile(1).\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace corklore;
  // The pieces become strings first because two string_views cannot be joined with +.
  const std::string help = std::string(kIntroduction) + std::string(kEnvironmentAndOptionsHelp) + std::string(kSeeAlso);
  // A status ends the run here, before main makes the disk, the printer or the log; an empty
  // optional lets the program go on.
  if (const std::optional<int> status = answer_on_standard_streams("CRKMAIN", help, CORKLORE_VERSION, argc, argv))
    return *status;
  const std::unique_ptr<Disk> disk = make_real_disk();
  const DriveMap drives = DriveMap::from_environment();
  const std::unique_ptr<Printer> printer = make_printer(std::getenv("CORKLORE_PRINTER"));
  const std::unique_ptr<FaultLog> log = make_fault_log_from_environment("CRKMAIN " CORKLORE_VERSION);
  // The lambda borrows main's locals by reference and passes the log as a bare pointer, so main
  // stays their owner and they must outlive this call. What run_on_terminal returns becomes the
  // exit status.
  return run_on_terminal(
      [&](Console& console) { return run_program(console, *disk, *printer, standard_routines(drives), log.get()); },
      "CRKMAIN");
}
