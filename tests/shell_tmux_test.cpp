// The launcher and the main program's shell in a real terminal: tmux, 80x25, typing keys and
// reading the pane. Wine files are made by `winefile`.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/shell_fixtures.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;
const std::string kBin = CORKLORE_BIN_DIR;
// The launcher built with a quick title, so that its journeys do not wait out the title's pause.
const std::string kLauncher = "corklore_quick_title";
const std::string kSource = CORKLORE_SOURCE_DIR;

using test::Pane;
using test::Ran;
using test::run;
using test::sh_quote;

std::vector<std::string> read_crlf_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
void write_crlf_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << "\r\n";
}

// Drives for the journeys: B holds CELLAR (12 wines, its files named in small letters) and
// SHORT (a control file that ends after line 10); C holds NOTICE (a notice holder in line 11);
// D is a directory without wine files; E names a directory that does not exist.
class ShellInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
    for (const char* d : {"b", "c", "d", "run"}) fs::create_directory(dir(d));
    make_set(dir("b"), "CELLAR", "CELLAR", 12);
    for (const auto& entry : fs::directory_iterator(dir("b"))) {
      std::string name = entry.path().filename().string();
      std::string lower = name;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      fs::rename(entry.path(), dir("b") + "/" + lower);
    }
    make_set(dir("b"), "SHORT", "SHORT", 0);
    std::vector<std::string> control = read_crlf_lines(dir("b") + "/SHORT.WNA");
    control.resize(10);
    write_crlf_lines(dir("b") + "/SHORT.WNA", control);
    make_set(dir("c"), "NOTICE", "THE VINTNER'S CELLAR", 3);
    control = read_crlf_lines(dir("c") + "/NOTICE.WNA");
    control.resize(14);
    control[10] = "Ann Vintner";
    control[11] = "1987";
    write_crlf_lines(dir("c") + "/NOTICE.WNA", control);
    std::ofstream(dir("d") + "/NOTES.TXT") << "no wine here\n";
  }

  std::string dir(const std::string& name) const { return root.path() + "/" + name; }

  void make_set(const std::string& directory, const std::string& base, const std::string& title, int wines) {
    Ran created = run(kBin + "/winefile create " + sh_quote(directory + "/" + base) + " --title " + sh_quote(title));
    ASSERT_EQ(created.status, 0) << created.output;
    if (wines == 0) return;
    std::vector<std::string> demo = read_crlf_lines(kSource + "/data/demo_cellar.csv");
    ASSERT_GT(demo.size(), static_cast<std::size_t>(wines));
    demo.resize(static_cast<std::size_t>(wines) + 1);  // the header and the first wines
    std::string csv = root.path() + "/" + base + ".csv";
    write_crlf_lines(csv, demo);
    Ran imported = run(kBin + "/winefile import " + sh_quote(directory + "/" + base) + " " + sh_quote(csv));
    ASSERT_EQ(imported.status, 0) << imported.output;
  }

  // The program in a pane, with the drives mapped; after it ends the pane tells its exit
  // status and whether the terminal modes are as they were before it started.
  std::string command(const std::string& program) const {
    return "cd " + sh_quote(dir("run")) + " && export CORKLORE_DRIVE_B=" + sh_quote(dir("b")) +
           " CORKLORE_DRIVE_C=" + sh_quote(dir("c")) + " CORKLORE_DRIVE_D=" + sh_quote(dir("d")) +
           " CORKLORE_DRIVE_E=" + sh_quote(dir("missing")) + " ESCDELAY=25; before=$(stty -g); " + program +
           "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then echo \"ENDED $status RESTORED\"; "
           "else echo \"ENDED $status CHANGED\"; fi; sleep 600";
  }

  // From the colour question to the drive prompt: colour, no date.
  void to_drive_prompt(Pane& pane, const std::string& colour = "Y") {
    ASSERT_TRUE(pane.shows(3, 18, "Are you using a color monitor? (Y/N): ")) << pane.dump();
    pane.type(colour);
    ASSERT_TRUE(pane.shows(13, 32, "Input today's date")) << pane.dump();
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(13, 10, kDriveLine)) << pane.dump();
  }

  // From the drive prompt: drive B, the set CELLAR, its main menu.
  void open_cellar_on_b(Pane& pane) {
    pane.type("b");
    ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
    pane.type("CELLAR");
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(1, 26, "FILE: CELLAR ----  12  WINES")) << pane.dump();
  }

  // From the main menu: Exit, no copy to another disk, the program's end.
  void exit_from_main_menu(Pane& pane, const std::string& answer = "n") {
    pane.type("7");
    ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
    pane.type(answer);
    EXPECT_TRUE(pane.shows_anywhere("ENDED 0 RESTORED")) << pane.dump();
  }

  test::TempDir root;
  const std::string kDriveLine = "Enter the letter of the disk drive for the Wine file";
};

TEST_F(ShellInTmux, LauncherShowsItsTitleAndHandsOverToTheMainProgram) {
  Pane pane(command(kBin + "/" + kLauncher));
  ASSERT_TRUE(pane.shows(7, 37, "Corklore")) << pane.dump();
  EXPECT_EQ(pane.at(12, 35, 12), "Version 2.11");
  EXPECT_EQ(pane.at(1, 4, 1), "╔");
  ASSERT_TRUE(pane.shows(23, 75, "╝")) << pane.dump();
  EXPECT_TRUE(pane.shows(21, 34, "Loading Program")) << pane.dump();
  to_drive_prompt(pane);
  pane.press("Escape");
  ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
  pane.type("n");
  EXPECT_TRUE(pane.shows_anywhere("ENDED 0 RESTORED")) << pane.dump();
}

TEST_F(ShellInTmux, StartUpRefusesWhatItCannotUseAndAsksForTheDriveAgain) {
  Pane pane(command(kBin + "/CRKMAIN"));
  to_drive_prompt(pane);

  pane.type("5");  // not a drive letter: a beep and the prompt again
  ASSERT_TRUE(pane.shows(14, 32, "5")) << pane.dump();
  EXPECT_TRUE(pane.bell());
  EXPECT_EQ(pane.at(13, 10, 52), kDriveLine);

  pane.type("d");
  ASSERT_TRUE(pane.shows(3, 1, "There are no WINE files on D:.  Press any key to continue:")) << pane.dump();
  EXPECT_EQ(pane.at(1, 1, 34), "The following WINE files are on D:");
  pane.type(" ");
  ASSERT_TRUE(pane.shows(13, 10, kDriveLine)) << pane.dump();

  pane.type("e");
  ASSERT_TRUE(pane.shows(3, 1, "There is a problem reading E:.  Press any key to continue:")) << pane.dump();
  pane.type(" ");
  ASSERT_TRUE(pane.shows(13, 10, kDriveLine)) << pane.dump();

  pane.type("b");  // small letter: drive B
  ASSERT_TRUE(pane.shows(1, 1, "The following WINE files are on B:")) << pane.dump();
  EXPECT_EQ(pane.at(3, 1, 32), "CELLAR  .WNA    SHORT   .WNA    ");
  EXPECT_EQ(pane.at(5, 1, 3), "═══");
  EXPECT_EQ(pane.at(6, 1, 62), "Enter the name of the WINE file you want (or <ESC> to cancel).");
  EXPECT_EQ(pane.at(8, 36, 13), "******** .WNA");
  pane.press("Escape");  // back to the drive prompt, written over the list
  ASSERT_TRUE(pane.shows(13, 10, kDriveLine)) << pane.dump();
  EXPECT_EQ(pane.at(1, 1, 34), "The following WINE files are on B:");

  pane.type("b");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("nope");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(10, 1, "Can't find file named NOPE on B:.  Press any key to continue:")) << pane.dump();
  pane.type(" ");
  ASSERT_TRUE(pane.shows(13, 10, kDriveLine)) << pane.dump();

  pane.type("b");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("SHORT");  // its control file ends before line 11
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(10, 1, "Can't find file named SHORT on B:.  Press any key to continue:")) << pane.dump();
  pane.type(" ");
  ASSERT_TRUE(pane.shows(13, 10, kDriveLine)) << pane.dump();

  pane.type("b");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("cellar");  // typed small, used in capitals, found as cellar.wna
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(1, 26, "FILE: CELLAR ----  12  WINES")) << pane.dump();
  EXPECT_EQ(pane.at(1, 25, 1), " ");
}

TEST_F(ShellInTmux, NoticeScreenMainMenuExitAndRestart) {
  Pane pane(command(kBin + "/CRKMAIN"));
  to_drive_prompt(pane);
  pane.type("c");
  ASSERT_TRUE(pane.shows(3, 1, "NOTICE  .WNA")) << pane.dump();
  pane.type("notice");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(12, 31, "Copyright (C) 1987 by")) << pane.dump();
  EXPECT_EQ(pane.at(3, 31, 20), "THE VINTNER'S CELLAR");
  EXPECT_EQ(pane.at(14, 36, 11), "Ann Vintner");
  EXPECT_EQ(pane.at(16, 32, 19), "All Rights Reserved");

  // The main menu follows, its header placed by its own rule: (60 - (20 + 2)) / 2 = 19.
  ASSERT_TRUE(pane.shows(1, 19, "FILE: THE VINTNER'S CELLAR ----  3  WINES")) << pane.dump();
  EXPECT_EQ(pane.at(4, 37, 9), "MAIN MENU");
  EXPECT_EQ(pane.at(15, 21, 20), "7.  Exit the Program");
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  pane.clear_bell();
  pane.type("9");
  EXPECT_TRUE(pane.rings()) << "a wrong key beeps";
  EXPECT_EQ(pane.at(4, 37, 9), "MAIN MENU") << "and keeps the menu";

  pane.type("7");
  ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
  EXPECT_EQ(pane.at(17, 23, 27), "CORKLORE wine file? (Y/N): ");
  pane.type("y");
  to_drive_prompt(pane, "n");  // a new start: the colour question again, monochrome this time
  pane.press("Escape");
  ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
  pane.type("Y");
  to_drive_prompt(pane);
  pane.type("B");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("CELLAR");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(1, 26, "FILE: CELLAR ----  12  WINES")) << pane.dump();
  exit_from_main_menu(pane, "N");
}

TEST_F(ShellInTmux, DataDiskPromptWhileTheDirectoryIsAwayThenTheMenuAgain) {
  Pane pane(command(kBin + "/CRKMAIN"));
  to_drive_prompt(pane);
  open_cellar_on_b(pane);

  fs::rename(dir("b"), dir("b-away"));  // the disk is taken out
  pane.type("1");                       // the search asks for a wine number; reading it needs the disk
  ASSERT_FALSE(pane.shows(4, 37, "MAIN MENU", std::chrono::milliseconds(300)));
  pane.type("1");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(1, 21, "Insert the Wine DATA disk in DRIVE B:")) << pane.dump();
  EXPECT_EQ(pane.at(3, 21, 18), "and press any key:");

  pane.type(" ");  // still out: the prompt comes back
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(pane.shows(1, 21, "Insert the Wine DATA disk in DRIVE B:")) << pane.dump();
  EXPECT_NE(pane.at(4, 37, 9), "MAIN MENU");

  fs::rename(dir("b-away"), dir("b"));  // back in
  pane.type(" ");
  ASSERT_TRUE(pane.shows(1, 26, "FILE: CELLAR ----  12  WINES")) << pane.dump();
  EXPECT_EQ(pane.at(4, 37, 9), "MAIN MENU");
  exit_from_main_menu(pane);
}

// A wine on show, the next ones seen with F; then the disk goes (the directory moved away, or
// the wine file replaced by another of its name): the next F meets the disk prompt.
TEST_F(ShellInTmux, DataDiskPromptAtTheNextWineWhenTheDiskGoesInTheRecordView) {
  struct Case {
    const char* what;
    std::function<void()> take_out, put_back;
  } cases[] = {
      {"the directory moved away", [&] { fs::rename(dir("b"), dir("b-away")); },
       [&] { fs::rename(dir("b-away"), dir("b")); }},
      {"the wine file replaced",
       [&] {
         std::ofstream(dir("b") + "/copy.w", std::ios::binary) << std::ifstream(dir("b") + "/cellar.w").rdbuf();
         fs::rename(dir("b") + "/copy.w", dir("b") + "/cellar.w");
       },
       [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pane pane(command(kBin + "/CRKMAIN"));
    to_drive_prompt(pane);
    open_cellar_on_b(pane);
    pane.type("1");
    ASSERT_TRUE(pane.shows(23, 21, "or <CTRL> Q to cancel: **")) << pane.dump();
    pane.press("Enter");  // every wine, in the order of the first index
    ASSERT_TRUE(pane.shows(24, 19, "Press <ESC> when done, <CTRL>Q to cancel.")) << pane.dump();
    pane.press("Escape");
    ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
    pane.press("Enter");
    ASSERT_TRUE(pane.shows_anywhere("in File CELLAR")) << pane.dump();
    for (int next = 0; next < 2; ++next) {
      const std::string title = pane.row(1);
      pane.type("f");
      for (int wait = 0; wait < 250 && pane.row(1) == title; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_NE(pane.row(1), title) << pane.dump();
      ASSERT_TRUE(pane.shows_anywhere("in File CELLAR")) << pane.dump();
    }

    c.take_out();
    pane.type("f");
    ASSERT_TRUE(pane.shows(1, 21, "Insert the Wine DATA disk in DRIVE B:")) << pane.dump();
    c.put_back();
    pane.type(" ");
    ASSERT_TRUE(pane.shows(1, 26, "FILE: CELLAR ----  12  WINES")) << pane.dump();
    exit_from_main_menu(pane);
  }
}

TEST_F(ShellInTmux, LauncherWithoutItsMainProgramEndsWithAClearMessage) {
  // A launcher alone in its directory, with a decoy CRKMAIN on PATH and in the current
  // directory: neither may be started.
  const std::string alone = dir("alone");
  fs::create_directory(alone);
  fs::copy_file(kBin + "/" + kLauncher, alone + "/corklore");
  fs::permissions(alone + "/corklore", fs::perms::owner_all);
  for (const std::string& decoy : {dir("run") + "/CRKMAIN"}) {
    std::ofstream(decoy) << "#!/bin/sh\necho DECOY STARTED\n";
    fs::permissions(decoy, fs::perms::owner_all);
  }
  Pane pane(command("PATH=" + sh_quote(dir("run")) + ":$PATH " + sh_quote(alone + "/corklore")));
  ASSERT_TRUE(pane.shows_anywhere("ENDED 1 RESTORED")) << pane.dump();
  EXPECT_TRUE(pane.shows_anywhere("cannot start " + alone + "/CRKMAIN")) << pane.dump();
  EXPECT_FALSE(pane.shows_anywhere("DECOY STARTED", std::chrono::milliseconds(0))) << pane.dump();
}

}  // namespace
}  // namespace corklore::test
