// CRKMAIN killed (SIGKILL) in the middle of a re-filing save, in a real terminal (tmux, 80x25)
// on a fresh copy of the DEMO wine file: the files are then byte for byte as they were before
// the save or after it, `winefile check` finds nothing, and the next start-up says that an
// interrupted change was undone and shows the wine as it was. The kill comes from a library
// preloaded into CRKMAIN that counts the calls that change files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "testing/temp_dir.h"
#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;
const std::string kBin = CORKLORE_BIN_DIR;
const std::string kDemo = std::string(CORKLORE_BUILD_DIR) + "/share/corklore";
const std::string kShim = CORKLORE_KILL_AT_WRITE_LIB;
const std::string kNewProducer = "ABBAYE DE SAINTE CROIX";

using Files = std::map<std::string, std::string>;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Files files_in(const std::string& dir) {
  Files out;
  for (const auto& entry : fs::directory_iterator(dir))
    if (!entry.path().filename().string().starts_with(".")) out[entry.path().filename().string()] = slurp(entry.path());
  return out;
}

class KillDuringSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(fs::exists(kDemo + "/DEMO.WNA")) << "the DEMO wine file is built with the programs";
    fs::create_directory(work());
  }

  // A fresh copy of the DEMO set in its own drive directory.
  std::string fresh_drive(const std::string& name) {
    const std::string dir = root_.path() + "/" + name;
    fs::create_directory(dir);
    for (const auto& entry : fs::directory_iterator(kDemo))
      if (entry.path().filename().string().starts_with("DEMO."))
        fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
    return dir;
  }
  std::string work() const { return root_.path() + "/run"; }
  // CRKMAIN on drive B = `drive`, with the extra environment `env`.
  std::string crkmain(const std::string& drive, const std::string& env) const {
    return "cd " + sh_quote(work()) + " && CORKLORE_DRIVE_B=" + sh_quote(drive) + " ESCDELAY=25 " + env + " " +
           sh_quote(kBin + "/CRKMAIN") + " 2>/dev/null; s=$?; clear; echo ENDED $s; sleep 600";
  }
  std::string preloaded(const std::string& settings) const {
    return "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + sh_quote(kShim) + " " + settings;
  }

  // Wine 3 by its number, its producer changed: a save that re-files it.
  static void refile_wine_3(Pane& pane) {
    ASSERT_NO_FATAL_FAILURE(show_wine(pane, 3));
    pane.type("e");
    ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
    pane.type("2");
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(21, 31, "Producer or negociant")) << pane.dump();
    pane.type(kNewProducer);
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(23, 21, "Review the Tasting Notes? (Y/N): ")) << pane.dump();
    pane.type("n");
  }

  TempDir root_;
};

TEST_F(KillDuringSave, TheSetComesBackAsBeforeOrAfterAndTheUserIsTold) {
  // The save once without a kill: the set after it, and how many file-changing calls it makes.
  const std::string whole = fresh_drive("whole");
  const Files before = files_in(whole);
  const std::string count_file = root_.path() + "/count";
  {
    Pane pane(crkmain(whole, preloaded("CORKLORE_WRITE_COUNT_FILE=" + sh_quote(count_file))));
    enter_demo(pane);
    refile_wine_3(pane);
    ASSERT_TRUE(pane.shows(22, 21, "Choices: (P)rint, Mar(K), (B)acK, (F)orward,")) << pane.dump();
    pane.type("m");
    ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
    pane.type("7");
    ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
    pane.type("n");
    ASSERT_TRUE(pane.shows_anywhere("ENDED 0")) << pane.dump();
  }
  const Files after = files_in(whole);
  ASSERT_NE(before, after);
  const long calls = std::stol(slurp(count_file));
  ASSERT_GT(calls, 2);
  std::cout << "re-filing save in CRKMAIN: " << calls << " file-changing calls\n";

  // Killed before the first call, at the middle one, and before the last.
  bool told_once = false;
  for (long kill_at : {1L, (calls + 1) / 2, calls}) {
    SCOPED_TRACE("killed before call " + std::to_string(kill_at) + " of " + std::to_string(calls));
    const std::string drive = fresh_drive("killed" + std::to_string(kill_at));
    {
      Pane pane(crkmain(drive, preloaded("CORKLORE_KILL_AT_WRITE=" + std::to_string(kill_at))));
      enter_demo(pane);
      refile_wine_3(pane);
      ASSERT_TRUE(pane.shows_anywhere("ENDED 137")) << pane.dump();
    }
    // A journal cut before its header was written guards nothing and goes without a word.
    const bool change_journalled = fs::exists(drive + "/DEMO.WJ") && fs::file_size(drive + "/DEMO.WJ") > 16;
    {
      Pane pane(crkmain(drive, ""));
      enter_demo(pane);
      if (change_journalled) {
        ASSERT_TRUE(pane.shows(10, 1, "An interrupted change to DEMO was undone.  Press any key to continue:"))
            << pane.dump();
        pane.type(" ");
      }
      ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
      told_once = told_once || change_journalled;
      const Files now = files_in(drive);
      EXPECT_TRUE(now == before || now == after);
      if (kill_at < calls) {
        EXPECT_EQ(now, before) << "the save had not finished: the wine is as it was";
        pane.type("1");
        ASSERT_TRUE(pane.shows(23, 21, "or <CTRL> Q to cancel: ***")) << pane.dump();
        pane.type("3");
        pane.press("Enter");
        ASSERT_TRUE(pane.shows_anywhere("CHATEAU BELLE-RIVE")) << pane.dump();
        EXPECT_FALSE(pane.shows_anywhere(kNewProducer, std::chrono::milliseconds(0)));
        pane.type("m");
        ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
      }
      // The program ends and lets go of the wine file before it is checked.
      pane.type("7");
      ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
      pane.type("n");
      ASSERT_TRUE(pane.shows_anywhere("ENDED 0")) << pane.dump();
    }
    const Ran check = run(sh_quote(kBin + "/winefile") + " check " + sh_quote(drive + "/DEMO"));
    EXPECT_EQ(check.status, 0) << check.output;
  }
  EXPECT_TRUE(told_once) << "the kill in the middle of the save left a journal to roll back";
}

// winefile restore --force over a set that has moved on from its backup (more wines, one more
// section), killed before one of its file-changing calls (the first, the last, and between):
// the next command finds the set byte for byte as it was or as an exact copy of the backup,
// and check finds nothing. (The crash tests cut a restore at every write point in memory.)
TEST(KillDuringRestore, TheSetIsAsItWasOrAnExactCopyOfTheBackup) {
  TempDir root;
  const std::string winefile = sh_quote(kBin + "/winefile");
  const std::string backup = root.path() + "/backup", original = root.path() + "/original";
  fs::create_directory(original);
  for (const auto& entry : fs::directory_iterator(kDemo))
    if (entry.path().filename().string().starts_with("DEMO."))
      fs::copy_file(entry.path(), original + "/" + entry.path().filename().string());
  ASSERT_EQ(run(winefile + " backup " + sh_quote(original + "/DEMO") + " " + sh_quote(backup)).status, 0);
  const Ran added = run(winefile + " add " + sh_quote(original + "/DEMO") +
                        " --appellation RIOJA --producer MUGA --vintage 2001 --type RED --country SPAIN --region ALTA");
  ASSERT_EQ(added.status, 0) << added.output;
  const Ran section = run("echo 'More notes.' | " + winefile + " info add " + sh_quote(original + "/DEMO") +
                          " --subject 'MORE NOTES' -");
  ASSERT_EQ(section.status, 0) << section.output;
  const Files before = files_in(original), copy = files_in(backup);
  ASSERT_NE(before, copy);

  auto fresh = [&](const std::string& name) {
    const std::string dir = root.path() + "/" + name;
    fs::create_directory(dir);
    for (const auto& [file, bytes] : before) std::ofstream(dir + "/" + file, std::ios::binary) << bytes;
    return dir;
  };
  auto restore = [&](const std::string& dir, const std::string& settings) {
    return run("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + sh_quote(kShim) + " " + settings + " " + winefile +
               " restore " + sh_quote(backup + "/DEMO") + " " + sh_quote(dir + "/DEMO") + " --force");
  };
  const std::string count_file = root.path() + "/count";
  const std::string whole = fresh("whole");
  const Ran done = restore(whole, "CORKLORE_WRITE_COUNT_FILE=" + sh_quote(count_file));
  ASSERT_EQ(done.status, 0) << done.output;
  EXPECT_EQ(files_in(whole), copy);
  const long calls = std::stol(slurp(count_file));
  std::cout << "winefile restore: " << calls << " file-changing calls\n";

  long as_before = 0;
  const long kills[] = {1, calls / 4, calls / 2, 3 * calls / 4, calls - 1, calls};
  for (long kill_at : kills) {
    SCOPED_TRACE("killed before call " + std::to_string(kill_at) + " of " + std::to_string(calls));
    const std::string dir = fresh("killed" + std::to_string(kill_at));
    EXPECT_NE(restore(dir, "CORKLORE_KILL_AT_WRITE=" + std::to_string(kill_at)).status, 0);
    const Ran check = run(winefile + " check " + sh_quote(dir + "/DEMO"));
    EXPECT_EQ(check.status, 0) << check.output;
    const Files now = files_in(dir);
    EXPECT_TRUE(now == before || now == copy);
    EXPECT_FALSE(fs::exists(dir + "/DEMO.WJ"));
    as_before += now == before;
    fs::remove_all(dir);
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << "  " << as_before << " of " << std::size(kills)
            << " kills left the set as it was, the rest as the backup\n";
}

}  // namespace
}  // namespace corklore::test
