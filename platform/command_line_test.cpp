/*
 * Checks the texts, the exit status and the decision to run for a table of command lines, without
 * starting a program.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

TEST(CommandLine, HelpVersionNothingAndTheRest) {
  struct Case {
    std::vector<std::string> args;
    bool run;
    std::string out, err;
    int status;
  };
  // In the last case the escape and bell characters must each come out as "?", while the leading
  // "-" still makes it an unknown option.
  const Case cases[] = {
      {{}, true, "", "", 0},
      {{"--help"}, false, "HELP\n", "", 0},
      {{"-h"}, false, "HELP\n", "", 0},
      {{"--version"}, false, "PROG (Corklore) 9.9\n", "", 0},
      {{"-V"}, false, "PROG (Corklore) 9.9\n", "", 0},
      {{"--frobnicate"}, false, "", "PROG: unknown option \"--frobnicate\"\nTry \"PROG --help\".\n", 2},
      {{"DEMO"}, false, "", "PROG: unexpected argument \"DEMO\"\nTry \"PROG --help\".\n", 2},
      {{"--help", "x"}, false, "", "PROG: unexpected argument \"x\"\nTry \"PROG --help\".\n", 2},
      {{"-\x1b]0;x\a"}, false, "", "PROG: unknown option \"-?]0;x?\"\nTry \"PROG --help\".\n", 2},
  };
  for (const Case& c : cases) {
    const CommandLineAnswer a = answer_command_line("PROG", "HELP\n", "9.9", c.args);
    // Labels a failure by its first argument; the empty command line has none to index.
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(a.run, c.run) << what;
    EXPECT_EQ(a.out, c.out) << what;
    EXPECT_EQ(a.err, c.err) << what;
    EXPECT_EQ(a.status, c.status) << what;
  }
}

}  // namespace
}  // namespace corklore::test
