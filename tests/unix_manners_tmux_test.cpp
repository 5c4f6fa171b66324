// The main program among other programs, in a real terminal (tmux, 80x25): one wine file open
// in one Corklore program at a time, suspending with CTRL-Z and coming back with fg, and keys
// with Alt or Ctrl held ringing the bell where they mean nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "testing/temp_dir.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;
const std::string kBin = CORKLORE_BIN_DIR;
const std::string kSource = CORKLORE_SOURCE_DIR;
using namespace std::chrono_literals;

class MannersInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
    fs::create_directory(drive());
    const Ran created = run(kBin + "/winefile create " + sh_quote(drive() + "/DEMO") + " --title DEMO");
    ASSERT_EQ(created.status, 0) << created.output;
    ASSERT_EQ(import_wines().status, 0);
  }

  std::string drive() const { return root.file("b"); }
  Ran import_wines() {
    std::ifstream demo(kSource + "/data/demo_cellar.csv", std::ios::binary);
    std::string header, first, second;
    std::getline(demo, header);
    std::getline(demo, first);
    std::getline(demo, second);
    std::ofstream(root.file("two.csv"), std::ios::binary) << header << "\n" << first << "\n" << second << "\n";
    return run(kBin + "/winefile import " + sh_quote(drive() + "/DEMO") + " " + sh_quote(root.file("two.csv")));
  }
  std::string set_bytes() const {
    std::string all;
    for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV", ".W0"})
      all += root.read(std::string("b/DEMO") + suffix) + "|";
    return all;
  }
  std::string environment() const { return "export CORKLORE_DRIVE_B=" + sh_quote(drive()) + " ESCDELAY=25; "; }
  // CRKMAIN on its own in a pane; once it ends the pane says how.
  std::string crkmain() const { return environment() + kBin + "/CRKMAIN; echo \"ENDED $?\"; sleep 600"; }

  // From the colour question to the main menu of DEMO.
  static void open_demo(Pane& pane) {
    ASSERT_TRUE(pane.shows(3, 18, "Are you using a color monitor? (Y/N): ")) << pane.dump();
    pane.type("y");
    ASSERT_TRUE(pane.shows(13, 32, "Input today's date")) << pane.dump();
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(14, 10, "(or <ESC> to cancel): ")) << pane.dump();
    pane.type("b");
    ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
    pane.type("demo");
    pane.press("Enter");
  }
  static void leave(Pane& pane) {
    pane.type("7");
    ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
    pane.type("n");
  }

  TempDir root;
};

TEST_F(MannersInTmux, OneWineFileIsOpenInOneProgramAtATime) {
  Pane first(crkmain());
  open_demo(first);
  ASSERT_TRUE(first.shows(1, 27, "FILE: DEMO ----  2  WINES")) << first.dump();
  const std::string before = set_bytes();

  // A second CRKMAIN is told and asked for the name again.
  Pane second(crkmain());
  open_demo(second);
  ASSERT_TRUE(second.shows(10, 1, "DEMO is open in another Corklore program.  Press any key to continue:"))
      << second.dump();
  second.type(" ");
  ASSERT_TRUE(second.shows(8, 36, "******** .WNA")) << second.dump();
  EXPECT_EQ(second.row(10), "");

  // winefile neither changes nor reads it meanwhile.
  const Ran imported = import_wines();
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.output, "winefile: DEMO is open in another Corklore program\n");
  const Ran checked = run(kBin + "/winefile check " + sh_quote(drive() + "/DEMO"));
  EXPECT_EQ(checked.status, 1) << checked.output;
  EXPECT_EQ(set_bytes(), before);

  // Once the first has ended, the second opens it.
  leave(first);
  ASSERT_TRUE(first.shows_anywhere("ENDED 0")) << first.dump();
  second.type("DEMO");
  second.press("Enter");
  ASSERT_TRUE(second.shows(1, 27, "FILE: DEMO ----  2  WINES")) << second.dump();
  leave(second);
  ASSERT_TRUE(second.shows_anywhere("ENDED 0")) << second.dump();
  const Ran clean = run(kBin + "/winefile check " + sh_quote(drive() + "/DEMO"));
  EXPECT_EQ(clean.status, 0) << clean.output;
}

TEST_F(MannersInTmux, SuspendedWithCtrlZTheTerminalIsTheShellsAndFgBringsTheScreenBack) {
  // An interactive shell, so that there is job control to suspend into.
  Pane pane("PS1='$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(pane.shows_anywhere("$")) << pane.dump();
  pane.type(environment() + "stty -g > " + sh_quote(root.file("modes")) + "; " + kBin + "/CRKMAIN");
  pane.press("Enter");

  // Keys that mean nothing at the colour question ring the bell and are not taken as letters.
  ASSERT_TRUE(pane.shows(3, 18, "Are you using a color monitor? (Y/N): ")) << pane.dump();
  for (const char* key : {"M-y", "M-n", "C-Left", "S-F1"}) {
    SCOPED_TRACE(key);
    pane.clear_bell();
    pane.press(key);
    EXPECT_TRUE(pane.rings());
    EXPECT_EQ(pane.at(3, 56, 1), " ") << "no answer was written";
  }
  pane.type("y");
  ASSERT_TRUE(pane.shows(13, 32, "Input today's date")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(14, 10, "(or <ESC> to cancel): ")) << pane.dump();
  pane.type("b");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("DEMO");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    pane.press("C-z");
    ASSERT_TRUE(pane.shows_anywhere("Stopped")) << pane.dump();
    EXPECT_FALSE(pane.shows_anywhere("MAIN MENU", 0ms)) << "the shell's own screen is back";
    // The terminal is as the shell left it: its modes, and what is typed echoes.
    pane.type("stty -g | cmp -s - " + sh_quote(root.file("modes")) + " && echo MODES-AS-BEFORE");
    pane.press("Enter");
    ASSERT_TRUE(pane.shows_anywhere("MODES-AS-BEFORE")) << pane.dump();
    pane.type("fg");
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(4, 37, "MAIN MENU")) << pane.dump();
    EXPECT_EQ(pane.at(1, 27, 25), "FILE: DEMO ----  2  WINES");
    EXPECT_EQ(pane.at(19, 25, 28), "Select a number from 1 to 7:");
  }
  // Keys work again, unechoed.
  pane.clear_bell();
  pane.type("9");
  EXPECT_TRUE(pane.rings());
  pane.type("7");
  ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
  pane.type("n");
  pane.type("stty -g | cmp -s - " + sh_quote(root.file("modes")) + " && echo LEFT-AS-FOUND");
  pane.press("Enter");
  EXPECT_TRUE(pane.shows_anywhere("LEFT-AS-FOUND")) << pane.dump();
}

// Stopped by SIGSTOP, which no program sees, while someone else puts the terminal back into
// cooked mode and writes on it: SIGCONT brings raw mode and the whole screen back.
TEST_F(MannersInTmux, ContinuedAfterAStopItDidNotSeeItTakesTheTerminalBack) {
  const std::string pid_file = root.file("pid");
  // CRKMAIN runs under a shell of the pane, not as the pane's own process: tmux continues a
  // pane process that stops, which would race the stop this test makes.
  Pane pane(environment() + "sh -c " + sh_quote("echo $$ > " + sh_quote(pid_file) + "; exec " + kBin + "/CRKMAIN") +
            "; sleep 600");
  open_demo(pane);
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  const auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(" \n") + 1); };
  const std::string pid = trimmed(run("cat " + sh_quote(pid_file)).output);
  const std::string tty = "/dev/" + trimmed(run("ps -o tty= -p " + pid).output);
  ASSERT_EQ(run("kill -STOP " + pid).status, 0);
  const Ran meddled = run("stty -F " + sh_quote(tty) + " sane && printf '\\033[2J\\033[HSCRIBBLED' > " + sh_quote(tty));
  ASSERT_EQ(meddled.status, 0) << meddled.output;
  ASSERT_TRUE(pane.shows(1, 1, "SCRIBBLED")) << pane.dump();
  ASSERT_EQ(run("kill -CONT " + pid).status, 0);
  ASSERT_TRUE(pane.shows(4, 37, "MAIN MENU")) << pane.dump();
  EXPECT_EQ(pane.at(1, 27, 25), "FILE: DEMO ----  2  WINES");
  // Raw again: a key acts at once and is not echoed.
  pane.clear_bell();
  pane.type("9");
  EXPECT_TRUE(pane.rings());
  EXPECT_FALSE(pane.shows_anywhere("9", 0ms)) << pane.dump();
  pane.type("7");
  EXPECT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
}

}  // namespace
}  // namespace corklore::test
