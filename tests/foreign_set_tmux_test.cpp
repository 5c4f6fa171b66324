// A wine file from someone else in a real terminal: CRKMAIN in tmux (80x25) on a copy of the
// DEMO wine file in which a named pipe without a writer stands under the name of one of its
// files, or of an instruction file. An open that waited on the pipe would hang the program
// for ever, keys ignored; each case is refused instead, and the program answers keys (a hang
// would never show the message the test waits for).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

const std::string kMainMenu = "Select a number from 1 to 7:";
const std::string kNoFeature = "This wine disk does not contain this feature.";

class ForeignSetInTmux : public DemoJourney {
 protected:
  void pipe_in_place_of(const std::string& path) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
  }
};

TEST_F(ForeignSetInTmux, PipeUnderARecordFileIsRefusedAtStartUpNamingIt) {
  for (const char* name : {"DEMO.W", "DEMO.WPO"}) {
    SCOPED_TRACE(name);
    fs::copy_file(kDemoDir + "/" + name, drive() + "/" + name, fs::copy_options::overwrite_existing);
    pipe_in_place_of(drive() + "/" + name);
    Pane pane(crkmain());
    enter_demo(pane);
    ASSERT_TRUE(pane.shows_anywhere(std::string(name) + " on B: is not a plain file.")) << pane.dump();
    pane.type(" ");
    ASSERT_TRUE(pane.shows(13, 10, "Enter the letter of the disk drive")) << pane.dump();
    fs::remove(drive() + "/" + name);
    fs::copy_file(kDemoDir + "/" + name, drive() + "/" + name);
  }
}

// A friend's copy of the set whose inventory is a link to your DEMO.W: refused at start-up
// naming the link, DEMO.W untouched, and DEMO still opens.
TEST_F(ForeignSetInTmux, ASetLinkedIntoYoursIsRefusedAndYoursStaysAsItWas) {
  for (const char* suffix : {".WNA", ".WA", ".WPO", ".WAV"})
    fs::copy_file(drive() + "/DEMO" + suffix, drive() + "/FRIEND" + suffix);
  fs::create_symlink("DEMO.W", drive() + "/FRIEND.W");
  const auto bytes = [&] {
    std::ifstream in(drive() + "/DEMO.W", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string mine = bytes();
  Pane pane(crkmain());
  ASSERT_TRUE(pane.shows(3, 18, "Are you using a color monitor? (Y/N): ")) << pane.dump();
  pane.type("y");
  ASSERT_TRUE(pane.shows(13, 32, "Input today's date")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(13, 10, "Enter the letter of the disk drive")) << pane.dump();
  pane.type("b");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("FRIEND");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows_anywhere("FRIEND.W on B: links to DEMO.W, which is not followed.")) << pane.dump();
  ASSERT_TRUE(pane.shows_anywhere("The wine file FRIEND cannot be opened.")) << pane.dump();
  pane.type(" ");
  ASSERT_TRUE(pane.shows(13, 10, "Enter the letter of the disk drive")) << pane.dump();
  pane.type("b");
  ASSERT_TRUE(pane.shows(8, 36, "********")) << pane.dump();
  pane.type("DEMO");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(19, 25, kMainMenu)) << pane.dump();
  EXPECT_EQ(bytes(), mine);
}

TEST_F(ForeignSetInTmux, PipeUnderTheControlFileIsLeftOutOfTheListWithTheReason) {
  pipe_in_place_of(drive() + "/DEMO.WNA");
  Pane pane(crkmain());
  ASSERT_TRUE(pane.shows(3, 18, "Are you using a color monitor? (Y/N): ")) << pane.dump();
  pane.type("y");
  ASSERT_TRUE(pane.shows(13, 32, "Input today's date")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(13, 10, "Enter the letter of the disk drive")) << pane.dump();
  pane.type("b");
  ASSERT_TRUE(pane.shows_anywhere("DEMO.WNA is left out: it is not a plain file.")) << pane.dump();
  EXPECT_TRUE(pane.shows_anywhere("There are no WINE files on B:.")) << pane.dump();
}

TEST_F(ForeignSetInTmux, PipeUnderASupplementFileIsTheMissingFeatureAndTheMenuComesBack) {
  for (const char* name : {"DEMO.W0", "DEMO.W1"}) {
    SCOPED_TRACE(name);
    pipe_in_place_of(drive() + "/" + name);
    Pane pane(crkmain());
    open_demo(pane);
    pane.type("4");
    if (std::string(name) == "DEMO.W1") {
      ASSERT_TRUE(pane.shows_anywhere("Select a number between 1 and")) << pane.dump();
      pane.type("1");
      pane.press("Enter");
    }
    ASSERT_TRUE(pane.shows_anywhere(kNoFeature)) << pane.dump();
    pane.type(" ");
    ASSERT_TRUE(pane.shows(19, 25, kMainMenu)) << pane.dump();
    fs::remove(drive() + "/" + name);
    fs::copy_file(kDemoDir + "/" + name, drive() + "/" + name);
  }
}

TEST_F(ForeignSetInTmux, PipeUnderTheInstructionIndexAsksForTheProgramDisk) {
  pipe_in_place_of(work() + "/TU1.W0");
  Pane pane(crkmain());
  open_demo(pane);
  pane.type("5");
  ASSERT_TRUE(pane.shows(5, 1, "any other key for the Main Menu: ")) << pane.dump();
  pane.type("m");
  ASSERT_TRUE(pane.shows(19, 25, kMainMenu)) << pane.dump();
}

}  // namespace
}  // namespace corklore::test
