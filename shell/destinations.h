#pragma once
// The program as it is built: start-up and the routine behind every destination.

#include "platform/drives.h"
#include "shell/program.h"

namespace corklore {

// Start-up on the given drives, and a routine for each destination this build offers.
// A function that arrives with a later part of the program adds one line here.
ShellRoutines standard_routines(const DriveMap& drives);

}  // namespace corklore
