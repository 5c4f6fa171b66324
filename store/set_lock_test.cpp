/*
 * Checks who may hold a wine file set together, which file the lock stands on and when it goes
 * away. Most tests hold one SetLock and probe with can_take, which takes a second lock in the same
 * process and drops it at once. The last test uses a forked child instead, to show that the lock
 * works between processes and ends with a killed holder. Each test starts from an empty set DEMO
 * that has a control file but no inventory file, which matters because a reader takes no lock
 * until DEMO.W exists.
 */
#include "store/set_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "store/wine_file_set.h"
#include "testing/temp_dir.h"
#include "testing/wine_file_fixture.h"

namespace corklore::test {
namespace {

class SetLockTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<Disk> disk = make_real_disk();

  void SetUp() override { create_empty_wine_file(*disk, dir.path(), "DEMO"); }

  // Only SetInUse counts as a refusal; a DiskError passes through and fails the test, so a broken
  // set-up cannot look like a lock in the way.
  bool can_take(SetUse use) {
    try {
      SetLock lock(*disk, dir.path(), "DEMO", use);
      return true;
    } catch (const SetInUse&) { return false; }
  }
};

TEST_F(SetLockTest, WritersStandAloneAndReadersShare) {
  struct Case {
    SetUse held, asked;
    bool granted;
  };
  // The order matters: the writer of the first case creates DEMO.W, without which the readers held
  // in the later cases would lock nothing.
  const Case cases[] = {
      {SetUse::kWriting, SetUse::kWriting, false},
      {SetUse::kWriting, SetUse::kReading, false},
      {SetUse::kReading, SetUse::kWriting, false},
      {SetUse::kReading, SetUse::kReading, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << static_cast<int>(c.held) << ", asked " << static_cast<int>(c.asked));
    SetLock held(*disk, dir.path(), "DEMO", c.held);
    EXPECT_EQ(can_take(c.asked), c.granted);
  }
  // Every lock above is gone with its holder.
  EXPECT_TRUE(can_take(SetUse::kWriting));
}

TEST_F(SetLockTest, AReaderThatFindsAnInterruptedChangeStandsAloneToUndoIt) {
  // The inventory file has to be there, since a reader that finds none returns before it looks for
  // the journal.
  dir.write("DEMO.W", "");
  dir.write("DEMO.WJ", "left by a program that died mid-change");
  {
    SetLock undoing(*disk, dir.path(), "DEMO", SetUse::kReading);
    EXPECT_FALSE(can_take(SetUse::kReading));
  }
  // With the journal gone the same request becomes a shared lock, so two readers fit again.
  std::filesystem::remove(dir.file("DEMO.WJ"));
  SetLock reader(*disk, dir.path(), "DEMO", SetUse::kReading);
  EXPECT_TRUE(can_take(SetUse::kReading));
}

TEST_F(SetLockTest, TheRefusalNamesTheSet) {
  SetLock held(*disk, dir.path(), "DEMO", SetUse::kWriting);
  try {
    SetLock second(*disk, dir.path(), "DEMO", SetUse::kWriting);
    FAIL() << "the second writer was let in";
  } catch (const SetInUse& e) { EXPECT_STREQ(e.what(), "DEMO is open in another Corklore program"); }
}

TEST_F(SetLockTest, HoldsWhileTheSetIsOpenedClosedAndReopened) {
  SetLock held(*disk, dir.path(), "DEMO", SetUse::kWriting);
  // POSIX record locks vanish when their process closes any descriptor of the file. Opening and
  // closing the set under the lock shows that the holder does not lose it that way.
  WineFileSet set(*disk, dir.path(), "DEMO");
  set.open();
  set.reopen();
  set.close();
  EXPECT_FALSE(can_take(SetUse::kReading));
}

TEST_F(SetLockTest, StandsOnTheFileWhateverCaseItIsStoredIn) {
  std::filesystem::rename(dir.file("DEMO.WNA"), dir.file("demo.wna"));
  dir.write("demo.w", "");
  SetLock held(*disk, dir.path(), "DEMO", SetUse::kWriting);
  // The lock went to demo.w; a DEMO.W here would mean a second inventory file had been made and
  // locked beside the real one.
  EXPECT_FALSE(std::filesystem::exists(dir.file("DEMO.W")));
  EXPECT_FALSE(can_take(SetUse::kWriting));
}

TEST_F(SetLockTest, AWriterMakesTheMissingInventoryFileAReaderMakesNothing) {
  {
    SetLock reader(*disk, dir.path(), "DEMO", SetUse::kReading);
    EXPECT_FALSE(reader.holds_file());
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("DEMO.W")));
  SetLock writer(*disk, dir.path(), "DEMO", SetUse::kWriting);
  EXPECT_TRUE(writer.holds_file());
  EXPECT_EQ(std::filesystem::file_size(dir.file("DEMO.W")), 0u);
}

TEST_F(SetLockTest, WhereThereIsNoSetNothingIsMadeOrHeld) {
  // The control file is looked for before anything is locked, so even a writer creates no
  // inventory file here.
  SetLock writer(*disk, dir.path(), "NOSUCH", SetUse::kWriting);
  EXPECT_FALSE(writer.holds_file());
  EXPECT_FALSE(std::filesystem::exists(dir.file("NOSUCH.W")));
}

TEST_F(SetLockTest, AnUnreachableDirectoryIsADiskError) {
  EXPECT_THROW(SetLock(*disk, dir.file("gone"), "DEMO", SetUse::kWriting), DiskError);
}

// Another program: a child process that takes the writer's lock, says so through a pipe and
// waits to be killed.
class OtherProgram {
 public:
  OtherProgram(const std::string& directory, const std::string& base) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      std::unique_ptr<Disk> disk = make_real_disk();
      SetLock lock(*disk, directory, base, SetUse::kWriting);
      char ok = 1;
      [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
      // pause returns after a handled signal, so the loop keeps the child, and the lock in its
      // scope, alive until it is killed.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // The byte is sent only once the child has its lock. The parent has closed its own write end,
    // so if the child ends early, read returns 0 and locked_ stays false.
    locked_ = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
  }
  ~OtherProgram() { die(); }
  bool locked() const { return locked_; }
  // Killed outright: no destructor runs, nothing is cleaned up.
  void die() {
    // Guards a failed fork and a second call: kill with -1 would signal every process this user
    // may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST_F(SetLockTest, AnotherProgramKeepsTheSetUntilItDiesAndLeavesNothingBehind) {
  OtherProgram other(dir.path(), "DEMO");
  ASSERT_TRUE(other.locked());
  EXPECT_FALSE(can_take(SetUse::kWriting));
  EXPECT_FALSE(can_take(SetUse::kReading));
  // die also waits for the child to end, so the next line does not race with the system dropping
  // the lock.
  other.die();
  EXPECT_TRUE(can_take(SetUse::kWriting));
}

}  // namespace
}  // namespace corklore::test
