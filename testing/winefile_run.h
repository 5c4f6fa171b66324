#pragma once
// One winefile command run in the test's own process, with what it wrote and its status, for
// the tests of the tool.

#include <sstream>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "tools/winefile_cli.h"

namespace corklore::test {

struct WinefileOutcome {
  int status;
  std::string out, err;
};

// `input` is what the command reads as standard input; `in_is_terminal` says a person types it.
inline WinefileOutcome run_winefile_on(Disk& disk, const std::vector<std::string>& args, const std::string& input = "",
                                       bool in_is_terminal = false) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = run_winefile(args, disk, in, out, err, in_is_terminal);
  return {status, out.str(), err.str()};
}

}  // namespace corklore::test
