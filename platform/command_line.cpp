/*
 * Decides whether a program's arguments let it run, ask for a text or are refused.
 * answer_on_standard_streams drops the program name through arguments_of, passes the rest to
 * answer_command_line and writes out the result. The decision itself prints nothing, so its texts
 * and exit status can be checked without capturing any output.
 */
#include "platform/command_line.h"

#include <cstdio>

#include "platform/terminal_console.h"

namespace corklore {

CommandLineAnswer answer_command_line(std::string_view name, std::string_view help, std::string_view version,
                                      const std::vector<std::string>& args) {
  CommandLineAnswer answer;
  if (args.empty()) return answer;
  answer.run = false;
  const std::string& first = args.front();
  const std::string program(name);
  if (args.size() == 1 && (first == "--help" || first == "-h")) {
    answer.out = std::string(help);
  } else if (args.size() == 1 && (first == "--version" || first == "-V")) {
    answer.out = program + " (Corklore) " + std::string(version) + "\n";
  } else {
    // Blames the argument that is actually wrong: for "--help x" that is x. A known option gets
    // here only when more arguments follow it, so args[1] exists.
    const std::string& odd = first == "--help" || first == "-h" || first == "--version" || first == "-V" ? args[1]
                                                                                                         : first;
    answer.err = program + ": " + (odd.starts_with("-") ? "unknown option \"" : "unexpected argument \"") +
                 safe_for_terminal(odd) + "\"\nTry \"" + program + " --help\".\n";
    answer.status = 2;
  }
  return answer;
}

std::optional<int> answer_on_standard_streams(std::string_view name, std::string_view help, std::string_view version,
                                              int argc, char** argv) {
  const CommandLineAnswer answer = answer_command_line(name, help, version, arguments_of(argc, argv));
  if (answer.run) return std::nullopt;
  std::fputs(answer.out.c_str(), stdout);
  std::fputs(answer.err.c_str(), stderr);
  return answer.status;
}

std::vector<std::string> arguments_of(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program's own name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace corklore
