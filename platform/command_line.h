#pragma once
// The command line of the full-screen programs: none starts the program as it always starts;
// --help (-h) and --version (-V) print their text and end; anything else is refused with a
// pointer to --help.

#include <string>
#include <string_view>
#include <vector>

namespace corklore {

struct CommandLineAnswer {
  bool run = true;      // nothing asked: start the program
  std::string out;      // for standard output
  std::string err;      // for standard error
  int status = 0;       // the exit status when not run
};

// `args` without the program's own name. `help` is the whole --help text; the --version line
// reads "NAME (Corklore) VERSION".
CommandLineAnswer answer_command_line(std::string_view name, std::string_view help, std::string_view version,
                                      const std::vector<std::string>& args);

// argv[1..argc-1].
std::vector<std::string> arguments_of(int argc, char** argv);

}  // namespace corklore
