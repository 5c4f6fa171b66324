#pragma once
// Real-terminal journeys on a fresh copy of the DEMO wine file: drive B is a temporary
// directory holding DEMO.*, CRKMAIN runs in a tmux pane from an empty working directory (so
// the installed instructions are read) and prints to PRINTER.TXT there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/temp_dir.h"
#include "testing/tmux_pane.h"

namespace corklore::test {

inline const std::string kBinDir = CORKLORE_BIN_DIR;
inline const std::string kDemoDir = std::string(CORKLORE_BUILD_DIR) + "/share/corklore";

class DemoJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(std::filesystem::exists(kDemoDir + "/DEMO.WNA")) << "the DEMO wine file is built with the programs";
    std::filesystem::create_directory(drive());
    std::filesystem::create_directory(work());
    for (const auto& entry : std::filesystem::directory_iterator(kDemoDir))
      if (entry.path().filename().string().starts_with("DEMO."))
        std::filesystem::copy_file(entry.path(), drive() + "/" + entry.path().filename().string());
  }

  std::string drive() const { return root_.path() + "/b"; }
  std::string work() const { return root_.path() + "/run"; }
  std::string paper() const { return work() + "/PRINTER.TXT"; }

  // The pane's command: CRKMAIN on the copy (`environment` adds settings), then the exit
  // status left on the pane.
  std::string crkmain(const std::string& environment = "") const {
    return "cd " + sh_quote(work()) + " && CORKLORE_DRIVE_B=" + sh_quote(drive()) +
           " CORKLORE_PRINTER=" + sh_quote(paper()) + " ESCDELAY=25 " + environment + " " +
           sh_quote(kBinDir + "/CRKMAIN") + "; echo ENDED $?; sleep 600";
  }

  // `winefile check` on the copy of DEMO, for a journey that changed it.
  Ran check_demo() const { return run(sh_quote(kBinDir + "/winefile") + " check " + sh_quote(drive() + "/DEMO")); }

  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir root_;
};

// Start-up as far as the drive question: colour screen and `date` (six digits, or none for a
// blank date).
inline void start_to_drive_question(Pane& pane, const std::string& date = "") {
  ASSERT_TRUE(pane.shows(3, 18, "Are you using a color monitor? (Y/N): ")) << pane.dump();
  pane.type("y");
  ASSERT_TRUE(pane.shows(13, 32, "Input today's date")) << pane.dump();
  if (!date.empty()) pane.type(date);
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(13, 10, "Enter the letter of the disk drive")) << pane.dump();
}

// Start-up on DEMO on drive B: colour screen, `date` (six digits, or none for a blank date),
// drive B, the name and Return; what follows (the main menu, or a notice before it) is the
// caller's to look for.
inline void enter_demo(Pane& pane, const std::string& date = "") {
  ASSERT_NO_FATAL_FAILURE(start_to_drive_question(pane, date));
  pane.type("b");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("DEMO");
  pane.press("Enter");
}

// Start-up as far as the main menu of DEMO.
inline void open_demo(Pane& pane, const std::string& date = "") {
  enter_demo(pane, date);
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
}

// The choice line under a wine shown in the record view.
inline const std::string kFullChoice = "(B)ack, (F)orward, (C)hange search, (M)ain menu: ";

// From the main menu on show: 1, the wine's number, Return: wine n in the record view.
inline void show_wine(Pane& pane, int n) {
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  pane.type("1");
  ASSERT_TRUE(pane.shows(23, 21, "or <CTRL> Q to cancel: ***")) << pane.dump();
  pane.type(std::to_string(n));
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(24, 10, kFullChoice)) << pane.dump();
}

// An edited inventory form at its OK line: Return, no review of the tasting notes: the wine is
// saved and the reduced choices follow.
inline void save_inventory_edit(Pane& pane) {
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(23, 21, "Review the Tasting Notes? (Y/N): ")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows(22, 21, "Choices: (P)rint, Mar(K), (B)acK, (F)orward,")) << pane.dump();
}

// From the main menu on show: 7 leaves, N ends the program, and it ends with status 0.
inline void end_from_main_menu(Pane& pane) {
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  pane.type("7");
  ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows_anywhere("ENDED 0")) << pane.dump();
}

}  // namespace corklore::test
