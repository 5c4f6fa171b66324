// CRKMAIN: the main program. Everything a user does with a wine file runs in the shell's
// loop, on the terminal and the real disks.

#include "forms/app_state.h"
#include "platform/disk.h"
#include "platform/drives.h"
#include "platform/terminal_console.h"
#include "shell/destinations.h"
#include "shell/program.h"

int main() {
  using namespace corklore;
  const std::unique_ptr<Disk> disk = make_real_disk();
  const DriveMap drives = DriveMap::from_environment();
  return run_on_terminal([&](Console& console) {
    AppState state(console, *disk);
    return run_program(state, standard_routines(drives));
  });
}
