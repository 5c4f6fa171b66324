// Shell completion for winefile: bash's completion sourced in a real bash offers the
// commands, each command's options, the columns of "add", the values of the options that
// take a word and the wine files of a directory; the zsh completion is valid zsh; both are
// installed where the shells look.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "testing/temp_dir.h"
#include "testing/tmux_pane.h"
#include "tools/wine_csv.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;
// Runs the real completion function and compares its answers. offered() writes a small bash script
// that fills in the completion variables by hand, calls _winefile and prints COMPREPLY one word to
// a line. The tests hold the result against a fixed table, the command list in the help text, the
// names in kColumnNames or files made in a temporary directory. The tests that need bash share a
// fixture that skips them without it; the zsh and installation test stands outside and runs
// regardless.
const std::string kSource = CORKLORE_SOURCE_DIR;
const std::string kBashCompletion = kSource + "/tools/completion/winefile.bash";

// The words bash offers for the command line `words`, the last being the one under the cursor,
// run in `directory`.
std::vector<std::string> offered(const std::vector<std::string>& words, const std::string& directory = ".") {
  std::string array;
  // Each word is quoted on its own so that an empty last word, the cursor after a space, still
  // becomes an array element.
  for (const std::string& w : words) array += " " + sh_quote(w);
  // The cd comes before source so that names like "./" complete against `directory`; the script's
  // path must therefore hold from there too. COMP_CWORD counts from 0, so {"winefile", "im"} gives
  // 1, and `words` must not be empty or the subtraction wraps.
  const std::string script = "cd " + sh_quote(directory) + " && source " + sh_quote(kBashCompletion) +
                             " && COMP_WORDS=(" + array + ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                             " && _winefile; printf '%s\\n' \"${COMPREPLY[@]}\"";
  // The script is quoted once more as a single argument of bash -c, around the quotes already
  // inside it.
  const Ran ran = run("bash -c " + sh_quote(script));
  std::vector<std::string> out;
  std::istringstream in(ran.output);
  // For an empty COMPREPLY printf still prints one blank line; dropping blank lines turns that
  // into an empty list.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// For comparisons where neither the order nor a repeated word matters.
std::set<std::string> as_set(const std::vector<std::string>& words) { return {words.begin(), words.end()}; }

class Completion : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (run("command -v bash").status != 0) GTEST_SKIP() << "bash is not installed";
  }
};

TEST_F(Completion, BashOffersCommandsOptionsAndValues) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> expected;
  };
  // Compared as vectors, so the order counts: "--d" must give --dry-run, --date-order,
  // --decimal-comma in that sequence. An empty expectation, as for --vintage, means a free value
  // for which nothing is offered.
  const std::vector<Case> cases = {
      {{"winefile", "im"}, {"import"}},
      {{"winefile", "import", "X.csv", "--"},
       {"--from", "--notes", "--encoding", "--dry-run", "--keep-numbers", "--allow-duplicates", "--ignore-column",
        "--ignore-unknown-columns", "--date-order", "--decimal-comma", "--problems", "--help"}},
      {{"winefile", "import", "CELLAR", "X.csv", "--d"}, {"--dry-run", "--date-order", "--decimal-comma"}},
      {{"winefile", "import", "CELLAR", "X.csv", "--from", ""}, {"cellartracker", "vivino"}},
      {{"winefile", "rep"}, {"report"}},
      {{"winefile", "report", ""}, {"ready", "value", "drunk"}},
      {{"winefile", "revert", "CELLAR", "5", "--"}, {"--to", "--dry-run", "--help"}},
      {{"winefile", "drink", "CELLAR", "5", "--b"}, {"--bottles"}},
      {{"winefile", "report", "value", "CELLAR", "--by", ""},
       {"type", "country", "region", "vendor", "bin", "vintage"}},
      {{"winefile", "report", "ready", "CELLAR", "--in"}, {"--into-supplement"}},
      {{"winefile", "export", "CELLAR", "--format", ""}, {"csv", "json", "ndjson"}},
      {{"winefile", "list", "CELLAR", "--format", "n"}, {"ndjson"}},
      {{"winefile", "list", "CELLAR", "--sort", "d"}, {"drink-by"}},
      {{"winefile", "add", "CELLAR", "--purchase"}, {"--purchase-date"}},
      {{"winefile", "add", "CELLAR", "--vintage", ""}, {}},
      {{"winefile", "create", "CELLAR", "--no"}, {"--no-printer", "--no-auto-linefeed"}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    EXPECT_EQ(offered(c.words), c.expected) << line;
  }
}

TEST_F(Completion, BashOffersEveryCommandTheHelpNames) {
  const Ran help = run(sh_quote(std::string(CORKLORE_BIN_DIR) + "/winefile") + " --help");
  ASSERT_EQ(help.status, 0);
  // These two start with a hyphen, so the loop below, which takes only names starting a-z, would
  // not find them.
  std::set<std::string> commands = {"--help", "--version"};
  std::istringstream lines(help.output);
  for (std::string line; std::getline(lines, line);) {
    // Indented lines after this heading are not commands and must not be collected.
    if (line.starts_with("CSV columns")) break;
    // A command line has exactly two spaces before its name; deeper indentation fails the letter
    // test. For "  import ..." the next space is at 8, so 6 characters from position 2 are taken.
    // A name repeated on several lines enters the set once.
    if (line.size() > 2 && line.starts_with("  ") && line[2] >= 'a' && line[2] <= 'z')
      commands.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(as_set(offered({"winefile", ""})), commands);
}

TEST_F(Completion, BashOffersEveryColumnOfAdd) {
  std::set<std::string> columns = {"--help"};
  // Starts at 1, so the first column name is not expected as an option. Underscores become
  // hyphens: purchase_date is offered as --purchase-date.
  for (int f = 1; f < static_cast<int>(kColumnNames.size()); ++f) {
    std::string name(kColumnNames[static_cast<std::size_t>(f)]);
    std::replace(name.begin(), name.end(), '_', '-');
    columns.insert("--" + name);
  }
  EXPECT_EQ(as_set(offered({"winefile", "add", "CELLAR", "--"})), columns);
}

TEST_F(Completion, BashOffersTheWineFilesOfADirectory) {
  TempDir dir;
  // Each stream is a temporary, closed at the end of its statement, so the files are complete
  // before bash looks. Both cases of the extension are covered, and the two CELLAR files must come
  // out as one name.
  for (const char* name : {"CELLAR.WNA", "CELLAR.W", "old.wna", "notes.txt"}) std::ofstream(dir.file(name)) << "x";
  fs::create_directory(dir.file("Backups"));
  EXPECT_EQ(as_set(offered({"winefile", "check", "./"}, dir.path())),
            (std::set<std::string>{"./CELLAR", "./old", "./Backups/"}));
  EXPECT_EQ(as_set(offered({"winefile", "export", "C"}, dir.path())), (std::set<std::string>{"CELLAR"}));
  EXPECT_EQ(as_set(offered({"winefile", "report", "value", dir.path() + "/o"})),
            (std::set<std::string>{dir.path() + "/old"}));
  // The second argument of import is the CSV file, any file.
  EXPECT_EQ(as_set(offered({"winefile", "import", "CELLAR", "n"}, dir.path())), (std::set<std::string>{"notes.txt"}));
}

TEST(CompletionFiles, ZshCompletionIsValidAndBothAreInstalledWhereTheShellsLook) {
  // Only the syntax check depends on zsh, and -n parses without executing; the installation is
  // checked either way.
  if (run("command -v zsh").status == 0) {
    const Ran checked = run("zsh -n " + sh_quote(kSource + "/tools/completion/_winefile"));
    EXPECT_EQ(checked.status, 0) << checked.output;
  }
  TempDir prefix;
  // The temporary prefix keeps the installation out of the system's directories.
  const Ran installed = run("cmake --install " + sh_quote(CORKLORE_BUILD_DIR) + " --prefix " + sh_quote(prefix.path()));
  ASSERT_EQ(installed.status, 0) << installed.output;
  EXPECT_TRUE(fs::exists(prefix.file("share/bash-completion/completions/winefile")));
  EXPECT_TRUE(fs::exists(prefix.file("share/zsh/site-functions/_winefile")));
  EXPECT_TRUE(fs::exists(prefix.file("bin/corklore-pdf")));
  EXPECT_NE(fs::status(prefix.file("bin/corklore-pdf")).permissions() & fs::perms::owner_exec, fs::perms::none);
}

}  // namespace
}  // namespace corklore::test
