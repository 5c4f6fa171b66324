#pragma once
// The command line of the full-screen programs: none starts the program as it always starts;
// --help (-h) and --version (-V) print their text and end; anything else is refused with a
// pointer to --help.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corklore {

struct CommandLineAnswer {
  bool run = true;  // nothing asked: start the program
  std::string out;  // for standard output
  std::string err;  // for standard error
  int status = 0;   // the exit status when not run
};

// `args` without the program's own name. `help` is the whole --help text; the --version line
// reads "NAME (Corklore) VERSION".
CommandLineAnswer answer_command_line(std::string_view name, std::string_view help, std::string_view version,
                                      const std::vector<std::string>& args);

// argv[1..argc-1].
std::vector<std::string> arguments_of(int argc, char** argv);

// answer_command_line on the program's own command line, its texts written to standard output
// and error: the exit status when the program is not to run, nothing when it is.
std::optional<int> answer_on_standard_streams(std::string_view name, std::string_view help, std::string_view version,
                                              int argc, char** argv);

// The settings corklore and CRKMAIN read from the environment, and their options, as the --help
// texts of both list them.
inline constexpr std::string_view kEnvironmentAndOptionsHelp =
    "Environment:\n"
    "  CORKLORE_DRIVE_B=DIR  the directory drive B stands for (any letter A to Z);\n"
    "                        a drive without its variable is the current directory\n"
    "  CORKLORE_PRINTER      where printing goes: a file or device, or |COMMAND\n"
    "                        (default: PRINTER.TXT in the current directory)\n"
    "  CORKLORE_LOG          the file CRKMAIN records an unexpected error in\n"
    "                        (default: corklore/crkmain.log in $XDG_STATE_HOME,\n"
    "                        else in ~/.local/state)\n"
    "  ESCDELAY              milliseconds ESC waits for the rest of a key (50)\n"
    "\n"
    "Options: --help (-h) shows this text, --version (-V) the version.\n";

}  // namespace corklore
