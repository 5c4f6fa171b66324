#pragma once
// Starting another program in place of the running one, as the launcher hands over to the
// main program. The program is always named by an absolute path: there is no search through
// PATH or the current directory, so what runs is exactly the file installed where we look.

#include <string>

namespace corklore {

// The directory that holds the running program's executable (from /proc/self/exe), or an
// empty text when it cannot be found out.
std::string running_program_directory();

// Replaces the running program by the one at `absolute_path`, started with no arguments
// (its own path as argument 0) and the same environment. Returns only on failure, with a
// message saying why (a path that is not absolute is refused without trying).
std::string start_program_in_place(const std::string& absolute_path);

}  // namespace corklore
