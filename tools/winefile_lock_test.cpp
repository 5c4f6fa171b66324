// winefile and a set another program holds: the writing commands are refused and change
// nothing; the readers share the set with other readers only.

#include <gtest/gtest.h>

#include <sstream>

#include "store/set_lock.h"
#include "testing/temp_dir.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

// Runs winefile commands on a real set in a temporary directory while this same process holds a
// lock on it, then compares exit status, error text and file bytes. The set is created and filled
// once, before any lock is taken, and the table's rows share it, so a row that changed it would
// fail the rows after it too. Each run overwrites err_, which must be read before the next.
class WinefileLock : public testing::Test {
 protected:
  int run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, *disk_, in, out, err);
    err_ = err.str();
    return status;
  }
  std::string set() const { return dir_.path() + "/DEMO"; }
  std::string files() const {
    std::string all;
    // The bar after each file marks where it ends, so bytes moved from one file to its neighbour
    // change the result.
    for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV", ".W0"})
      all += dir_.read(std::string("DEMO") + suffix) + '|';
    return all;
  }

  TempDir dir_;
  std::unique_ptr<Disk> disk_ = make_real_disk();
  std::string err_;
};

const std::string kWines =
    "appellation,producer,vintage,type,country,region\n"
    "BORDEAUX,CHATEAU A,1985,RED,FRANCE,MEDOC\n";

TEST_F(WinefileLock, CommandsWhileAnotherProgramHoldsTheSet) {
  ASSERT_EQ(run({"create", set(), "--title", "DEMO"}), 0);
  ASSERT_EQ(run({"import", set(), "-"}, kWines), 0);
  const std::string before = files();
  const std::string refusal = "winefile: DEMO is open in another Corklore program\n";

  struct Case {
    SetUse held;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {SetUse::kWriting, {"import", set(), "-"}, 1},
      {SetUse::kWriting, {"check", set()}, 1},
      {SetUse::kWriting, {"export", set()}, 1},
      {SetUse::kReading, {"import", set(), "-"}, 1},
      {SetUse::kReading, {"check", set()}, 0},
      {SetUse::kReading, {"export", set()}, 0},
      {SetUse::kWriting, {"info", "add", set(), "--subject", "NOTES", "-"}, 1},
      {SetUse::kReading, {"info", "add", set(), "--subject", "NOTES", "-"}, 1},
      {SetUse::kWriting, {"info", set()}, 1},
      {SetUse::kReading, {"info", set()}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.held == SetUse::kWriting ? " beside a writer" : " beside a reader"));
    // Held until the end of this pass; if a writer's lock outlived its row, the next reader row,
    // such as check expecting 0, would be refused.
    const SetLock held(*disk_, dir_.path(), "DEMO", c.held);
    EXPECT_EQ(run(c.args, kWines), c.status);
    // Compared whole: a reader admitted beside another reader must leave the standard error empty.
    EXPECT_EQ(err_, c.status == 0 ? "" : refusal);
    EXPECT_EQ(files(), before);
  }
  // Once the other program is gone, the import goes in (the same wines a second time).
  EXPECT_EQ(run({"import", set(), "-", "--allow-duplicates"}, kWines), 0);
  // Shows that files() does notice an import, so the equal snapshots above mean something.
  EXPECT_NE(files(), before);
}

}  // namespace
}  // namespace corklore::test
