// The instructions and the supplementary information in a real terminal: CRKMAIN in tmux
// (80x25) on a fresh copy of the DEMO wine file, started from a directory without
// instructions, so that it finds the ones it was built with. Read an instruction section
// through its pages and back to its first, print a page, read a supplement section, and come
// back to the main menu each time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "testing/temp_dir.h"
#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;
const std::string kShare = std::string(CORKLORE_BUILD_DIR) + "/share/corklore";

class InfoJourney : public DemoJourney {
 protected:
  std::string printed() const { return read_file(paper()); }
};

const std::string kMainMenu = "Select a number from 1 to 7:";
const std::string kPagePrompt = "(P)rint, (F)orward, (M)enu: ";

TEST_F(InfoJourney, ReadAndPrintInstructionsThenReadTheDemoSupplement) {
  Pane pane(crkmain());
  open_demo(pane);

  // The instructions: nine sections, the last the way back.
  pane.type("5");
  ASSERT_TRUE(pane.shows(1, 23, "INSTRUCTIONS AND PRODUCT INFORMATION")) << pane.dump();
  ASSERT_TRUE(pane.shows(12, 1, " 9 .     Return to the Main Menu")) << pane.dump();
  ASSERT_TRUE(pane.shows(14, 20, "Select a number between 1 and  9 : **")) << pane.dump();
  pane.type("1");
  pane.press("Enter");

  // Section 1 has four pages; a fifth Forward is the first page again.
  ASSERT_TRUE(pane.shows(23, 21, kPagePrompt)) << pane.dump();
  EXPECT_TRUE(pane.shows(1, 20, "Getting started, the main menu and the keys")) << pane.dump();
  EXPECT_TRUE(pane.shows(2, 5, "CORKLORE keeps the record of a wine cellar.")) << pane.dump();
  pane.type("f");
  ASSERT_TRUE(pane.shows(2, 5, "The main menu")) << pane.dump();
  pane.type("f");
  ASSERT_TRUE(pane.shows(2, 5, "Wrong keys")) << pane.dump();
  pane.type("f");
  ASSERT_TRUE(pane.shows(2, 5, "When the wine disk cannot be read")) << pane.dump();
  pane.type("f");
  ASSERT_TRUE(pane.shows(2, 5, "CORKLORE keeps the record of a wine cellar.")) << pane.dump();

  // A wrong key beeps; P prints the page and leaves it on the screen.
  pane.type("x");
  EXPECT_TRUE(pane.shows(23, 21, kPagePrompt));
  pane.type("p");
  ASSERT_TRUE(pane.shows(23, 21, kPagePrompt)) << pane.dump();
  for (int tries = 0; tries < 100 && printed().find("CORKLORE keeps") == std::string::npos; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string paper = printed();
  EXPECT_TRUE(paper.starts_with("    CORKLORE keeps the record of a wine cellar.")) << paper;
  EXPECT_NE(paper.find("    Starting the program"), std::string::npos) << paper;
  EXPECT_TRUE(pane.shows(2, 5, "CORKLORE keeps the record of a wine cellar.")) << pane.dump();

  // M: the menu again; the last section: the main menu.
  pane.type("m");
  ASSERT_TRUE(pane.shows(14, 20, "Select a number between 1 and  9 : **")) << pane.dump();
  pane.type("9");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(19, 25, kMainMenu)) << pane.dump();
  EXPECT_TRUE(pane.shows_anywhere("FILE: DEMO CELLAR ----  150  WINES")) << pane.dump();

  // The demo's supplementary information: section 4, its text in CP437 shown as it should be.
  pane.type("4");
  ASSERT_TRUE(pane.shows(1, 27, "INFORMATION ABOUT THESE WINES")) << pane.dump();
  ASSERT_TRUE(pane.shows(10, 20, "Select a number between 1 and  5 : **")) << pane.dump();
  pane.type("4");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(23, 21, kPagePrompt)) << pane.dump();
  EXPECT_TRUE(pane.shows(1, 29, "Sweet and fortified wines")) << pane.dump();
  EXPECT_TRUE(pane.shows(4, 5, "  Sauternes                  botrytised Sémillon and Sauvignon Blanc")) << pane.dump();
  pane.type("f");
  ASSERT_TRUE(pane.shows(2, 5, "The cellar's sweet wines, fortified or not")) << pane.dump();
  pane.type("m");
  ASSERT_TRUE(pane.shows(10, 20, "Select a number between 1 and  5 : **")) << pane.dump();
  pane.type("5");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(19, 25, kMainMenu)) << pane.dump();

  // The wine file is open again: a wine can be found by number.
  pane.type("1");
  ASSERT_TRUE(pane.shows(23, 21, "or <CTRL> Q to cancel: ***")) << pane.dump();
  pane.type("1");
  pane.press("Enter");
  EXPECT_TRUE(pane.shows_anywhere("Wine  1  in File DEMO CELLAR")) << pane.dump();
}

}  // namespace
}  // namespace corklore::test
