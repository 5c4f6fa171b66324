// CRKMAIN: the main program. Everything a user does with a wine file runs in the shell's
// loop, on the terminal and the real disks.

#include <cstdlib>

#include "platform/disk.h"
#include "platform/printer.h"
#include "platform/drives.h"
#include "platform/terminal_console.h"
#include "shell/destinations.h"
#include "shell/program.h"

int main() {
  using namespace corklore;
  const std::unique_ptr<Disk> disk = make_real_disk();
  const DriveMap drives = DriveMap::from_environment();
  const std::unique_ptr<Printer> printer = make_printer(std::getenv("CORKLORE_PRINTER"));
  return run_on_terminal([&](Console& console) {
    return run_program(console, *disk, *printer, standard_routines(drives));
  });
}
