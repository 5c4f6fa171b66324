// The programs' command lines and manual pages, run as a user would: --help and --version
// print and end, with or without a terminal; other arguments are refused; without arguments
// and without a terminal the message carries the program's name; the manual pages install.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "testing/temp_dir.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

const std::string kBin = CORKLORE_BIN_DIR;

TEST(ProgramOptions, HelpAndVersionPrintAndEnd) {
  struct Case {
    std::string program, args;
    int status;
    std::string starts;
  };
  const Case cases[] = {
      {"corklore", "--help", 0, "Usage: corklore [--help | --version]\n"},
      {"corklore", "-h", 0, "Usage: corklore [--help | --version]\n"},
      {"corklore", "--version", 0, "corklore (Corklore) 2.11\n"},
      {"corklore", "-V", 0, "corklore (Corklore) 2.11\n"},
      {"CRKMAIN", "--help", 0, "Usage: CRKMAIN [--help | --version]\n"},
      {"CRKMAIN", "--version", 0, "CRKMAIN (Corklore) 2.11\n"},
      {"CRKMAIN", "-V", 0, "CRKMAIN (Corklore) 2.11\n"},
      {"corklore", "--colour", 2, "corklore: unknown option \"--colour\"\nTry \"corklore --help\".\n"},
      {"CRKMAIN", "DEMO", 2, "CRKMAIN: unexpected argument \"DEMO\"\nTry \"CRKMAIN --help\".\n"},
      // No terminal: the message says so and names the program.
      {"CRKMAIN", "", 1, "CRKMAIN: Corklore needs a terminal to run in"},
      {"corklore", "", 1, "corklore: Corklore needs a terminal to run in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args);
    // Standard input from /dev/null: the options work where no terminal is.
    const Ran r = run(kBin + "/" + c.program + " " + c.args + " < /dev/null");
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.output.starts_with(c.starts)) << r.output;
  }
  const Ran help = run(kBin + "/CRKMAIN --help < /dev/null 2>/dev/null");
  EXPECT_NE(help.output.find("CTRL-Z suspends"), std::string::npos) << help.output;
}

TEST(ProgramOptions, ManualPagesInstallAndReadCleanly) {
  TempDir prefix;
  const Ran installed = run("cmake --install " + sh_quote(CORKLORE_BUILD_DIR) + " --prefix " + sh_quote(prefix.path()));
  ASSERT_EQ(installed.status, 0) << installed.output;
  for (const char* page : {"corklore.1", "CRKMAIN.1", "winefile.1"}) {
    const std::string path = prefix.path() + "/share/man/man1/" + page;
    ASSERT_TRUE(std::filesystem::exists(path)) << page;
    if (run("command -v groff").status != 0) continue;
    // -t: tables; -ww: every warning; -z: no output but the warnings.
    const Ran checked = run("groff -t -man -Tutf8 -ww -z " + sh_quote(path));
    EXPECT_EQ(checked.status, 0) << page;
    EXPECT_EQ(checked.output, "") << page;
  }
}

// The manual page is made from the same vocabularies as --help: every column --help lists
// stands in the page's table with the same width.
TEST(ProgramOptions, WinefilePageTablesTheColumnsOfTheHelp) {
  std::ifstream page(std::string(CORKLORE_BUILD_DIR) + "/man/winefile.1");
  std::stringstream text;
  text << page.rdbuf();
  const std::string roff = text.str();
  ASSERT_EQ(roff.find("@COLUMN_TABLE@"), std::string::npos);

  const Ran help = run(kBin + "/winefile --help");
  ASSERT_EQ(help.status, 0);
  std::istringstream lines(help.output.substr(help.output.find("CSV columns")));
  static const std::regex column_line(R"(^  ([a-z_0-9]+) +([0-9]+)  )");
  int columns = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, column_line)) continue;
    ++columns;
    EXPECT_NE(roff.find("\\&" + m[1].str() + "\t" + m[2].str() + "\tT{\n"), std::string::npos) << line;
  }
  EXPECT_GT(columns, 40) << help.output;
}

}  // namespace
}  // namespace corklore::test
