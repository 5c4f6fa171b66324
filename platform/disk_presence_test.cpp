// A held record file on the real disk looks itself up again only after the kernel has reported
// a change along its path; whatever takes the file away is still noticed at the next operation.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/disk.h"
#include "platform/presence_watch.h"
#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

// Runs the test `name` of this program again, alone, in a fresh process (whose watch is not yet
// made) with `variable` set to `value`; true when it passed.
bool passes_alone(const std::string& name, const char* variable, const std::string& value) {
  const pid_t inner = ::fork();
  if (inner == 0) {
    ::setenv(variable, value.c_str(), 1);
    const std::string filter = "--gtest_filter=DiskPresence." + name;
    const char* argv[] = {"disk_presence", filter.c_str(), nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = -1;
  return ::waitpid(inner, &status, 0) == inner && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class DiskPresence : public ::testing::Test {
 protected:
  // The cellar's directory sits two levels down, so that a parent of it can be renamed.
  std::string drive() const { return root.file("parent/drive"); }

  std::unique_ptr<RecordFile> open_fresh(const std::string& directory) {
    fs::remove_all(root.file("parent"));
    fs::remove_all(root.file("elsewhere"));
    fs::create_directories(directory);
    auto file = disk->open_record_file(directory, "DATA.W", 4, true);
    file->write(0, std::string("AAAA"));
    return file;
  }

  // One operation as the program makes them: a hold, a read, the release. The record read.
  static std::string operation(RecordFile& file) {
    std::string out(4, '?');
    file.hold_presence();
    try {
      file.read(0, out, ' ');
    } catch (...) {
      file.release_presence();
      throw;
    }
    file.release_presence();
    return out;
  }

  TempDir root;
  std::unique_ptr<Disk> disk = make_real_disk();
};

// Checks made while nothing along the path changed would be a system call per operation for
// nothing. The notices of other programs (a file's attributes changed beside the drive's) may
// cost one check each, never more.
TEST_F(DiskPresence, OperationsWithoutAChangeMakeNoCheck) {
  ASSERT_TRUE(presence_watch::available());
  auto file = open_fresh(drive());
  EXPECT_EQ(operation(*file), "AAAA");
  const std::int64_t checks = file->presence_checks();
  const std::uint64_t notices = presence_watch::generation();
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(operation(*file), "AAAA");
    std::string out(4, '?');
    file->read(0, out, ' ');  // and the accesses outside a hold
  }
  EXPECT_LE(file->presence_checks() - checks, static_cast<std::int64_t>(presence_watch::generation() - notices));
}

// After a first operation has started the watch, each way of taking the file away is noticed
// at the next operation, held or not.
TEST_F(DiskPresence, EveryWayOfTakingTheFileAwayIsNoticedAtTheNextOperation) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> damage;
  } cases[] = {
      {"directory moved away", [](const TempDir& d) { fs::rename(d.file("parent/drive"), d.file("elsewhere")); }},
      {"directory removed", [](const TempDir& d) { fs::remove_all(d.file("parent/drive")); }},
      {"file removed", [](const TempDir& d) { fs::remove(d.file("parent/drive/DATA.W")); }},
      {"file replaced by a rename over it",
       [](const TempDir& d) {
         d.write("parent/drive/NEW.W", "AAAA");
         fs::rename(d.file("parent/drive/NEW.W"), d.file("parent/drive/DATA.W"));
       }},
      {"a parent directory renamed", [](const TempDir& d) { fs::rename(d.file("parent"), d.file("elsewhere")); }},
      {"the directory replaced by another of the same name",
       [](const TempDir& d) {
         fs::rename(d.file("parent/drive"), d.file("elsewhere"));
         fs::create_directory(d.file("parent/drive"));
         d.write("parent/drive/DATA.W", "AAAA");
       }},
  };
  for (const bool held : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (held ? ", held" : ", not held"));
      auto file = open_fresh(drive());
      EXPECT_EQ(operation(*file), "AAAA");
      EXPECT_EQ(operation(*file), "AAAA");
      c.damage(root);
      if (held) {
        EXPECT_THROW(operation(*file), DiskError);
        EXPECT_THROW(operation(*file), DiskError) << "and the operation after it";
      } else {
        EXPECT_THROW(file->write(1, std::string("BBBB")), DiskError);
        std::string out(4, ' ');
        EXPECT_THROW(file->read(0, out, ' '), DiskError);
      }
    }
  }
}

// A directory swapped for another that holds the same file (a hard link) still leads to it, and
// is then the one watched: moving the new one away is noticed too.
TEST_F(DiskPresence, DirectorySwappedForOneHoldingTheSameFileIsWatchedInItsStead) {
  auto file = open_fresh(drive());
  EXPECT_EQ(operation(*file), "AAAA");
  fs::create_directory(root.file("copy"));
  fs::create_hard_link(drive() + "/DATA.W", root.file("copy/DATA.W"));
  fs::rename(drive(), root.file("old"));
  fs::rename(root.file("copy"), drive());
  fs::remove_all(root.file("old"));
  EXPECT_EQ(operation(*file), "AAAA") << "the path leads to the open file still";
  fs::rename(drive(), root.file("elsewhere"));
  EXPECT_THROW(operation(*file), DiskError);
}

// Put back as it was, the file serves again, and goes back to checking only after notices.
TEST_F(DiskPresence, DirectoryPutBackServesAgain) {
  auto file = open_fresh(drive());
  EXPECT_EQ(operation(*file), "AAAA");
  fs::rename(drive(), root.file("elsewhere"));
  EXPECT_THROW(operation(*file), DiskError);
  fs::rename(root.file("elsewhere"), drive());
  EXPECT_EQ(operation(*file), "AAAA");
  const std::int64_t checks = file->presence_checks();
  const std::uint64_t notices = presence_watch::generation();
  EXPECT_EQ(operation(*file), "AAAA");
  EXPECT_LE(file->presence_checks() - checks, static_cast<std::int64_t>(presence_watch::generation() - notices));
  fs::remove(drive() + "/DATA.W");
  EXPECT_THROW(operation(*file), DiskError);
}

// A symbolic link along the path cannot be watched for what it leads to: every operation
// looks the file up, and what the link's target does is noticed as before.
TEST_F(DiskPresence, SymbolicLinkAlongThePathChecksEveryOperation) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> damage;
  } cases[] = {
      {"the linked directory moved away", [](const TempDir& d) { fs::rename(d.file("parent/real"), d.file("gone")); }},
      {"the link led to another directory with a file of the name",
       [](const TempDir& d) {
         fs::create_directory(d.file("parent/other"));
         d.write("parent/other/DATA.W", "AAAA");
         fs::remove(d.file("parent/drive"));
         fs::create_directory_symlink("other", d.file("parent/drive"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root.file("gone"));
    auto file = open_fresh(root.file("parent/real"));
    file.reset();
    fs::create_directory_symlink("real", drive());
    file = disk->open_record_file(drive(), "DATA.W", 4, false);
    EXPECT_EQ(operation(*file), "AAAA");
    const std::int64_t checks = file->presence_checks();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(operation(*file), "AAAA");
    EXPECT_EQ(file->presence_checks() - checks, 3);
    c.damage(root);
    EXPECT_THROW(operation(*file), DiskError);
  }
}

// Another handle on the same file (a rollback puts old lengths back through one of its own)
// cutting it short or writing into it: the next operation maps it anew and reads what it holds.
TEST_F(DiskPresence, WhatAnotherHandleDidIsReadAtTheNextOperation) {
  auto file = open_fresh(drive());
  file->write(2047, std::string("BBBB"));
  std::string out(4, '?');
  file->hold_presence();
  file->read(2047, out, ' ');
  file->release_presence();
  EXPECT_EQ(out, "BBBB");
  {
    auto other = disk->open_record_file(drive(), "DATA.W", 4, false);
    other->write(0, std::string("XXXX"));
    other->truncate(8);
  }
  file->hold_presence();
  file->read(2047, out, ' ');
  EXPECT_EQ(out, "    ") << "cut short: past the end reads as the fill";
  file->read(0, out, ' ');
  EXPECT_EQ(out, "XXXX");
  file->release_presence();
}

// A child made by fork() shares the parent's watch but not its notices: it checks every access,
// and sees what it did itself. The parent is told as well.
TEST_F(DiskPresence, ChildOfForkChecksEveryAccessAndTheParentIsToldToo) {
  auto file = open_fresh(drive());
  EXPECT_EQ(operation(*file), "AAAA");
  const std::string drive_path = drive(), away = root.file("elsewhere");
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 0;
    try {
      if (operation(*file) != "AAAA") status = 1;
      fs::rename(drive_path, away);
      try {
        operation(*file);
        status = 2;
      } catch (const DiskError&) {}
    } catch (...) { status = 3; }
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child's status " << status;
  EXPECT_THROW(operation(*file), DiskError);
}

// A file system detached from under the drive (a lazy unmount, as a desktop makes when the stick
// is pulled out) leaves every inode as it was: the mount table's change is what tells. Run in a
// fresh copy of this test program, in a mount namespace of its own, where mounting is allowed.
TEST_F(DiskPresence, FileSystemDetachedFromUnderTheDriveIsNoticed) {
  constexpr const char* kInner = "CORKLORE_TEST_DETACH_IN";
  if (const char* where = std::getenv(kInner)) {
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    const std::string stick = std::string(where) + "/stick";
    fs::create_directory(stick);
    ASSERT_EQ(::mount("corklore-test", stick.c_str(), "tmpfs", 0, nullptr), 0);
    fs::create_directory(stick + "/drive");
    auto file = disk->open_record_file(stick + "/drive", "DATA.W", 4, true);
    file->write(0, std::string("AAAA"));
    EXPECT_EQ(operation(*file), "AAAA");
    const std::int64_t checks = file->presence_checks();
    std::uint64_t notices = presence_watch::generation();
    EXPECT_EQ(operation(*file), "AAAA");
    EXPECT_LE(file->presence_checks() - checks, static_cast<std::int64_t>(presence_watch::generation() - notices));
    notices = presence_watch::generation();
    ASSERT_EQ(::umount2(stick.c_str(), MNT_DETACH), 0);
    // The thread that counts mount changes runs as soon as it can; a person's next key comes
    // long after.
    for (int wait = 0; wait < 1000 && presence_watch::generation() == notices; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_THROW(operation(*file), DiskError);
    return;
  }
  const pid_t probe = ::fork();
  if (probe == 0) ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
  int status = -1;
  ::waitpid(probe, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "no mount namespace of our own here";
  EXPECT_TRUE(passes_alone("FileSystemDetachedFromUnderTheDriveIsNoticed", kInner, root.path()))
      << "the run in its own mount namespace failed";
}

// Only a file system that this machine's kernel alone changes tells of every change: on a
// network or user-space one another machine or program can take the file away unseen, and
// every access looks the file up.
TEST(PresenceWatch, OnlyFileSystemsThatThisMachineAloneChangesAreWatched) {
  const struct {
    const char* what;
    std::int64_t type;
    bool watched;
  } cases[] = {
      {"ext4", 0xEF53, true},      {"tmpfs", 0x01021994, true},    {"xfs", 0x58465342, true},
      {"btrfs", 0x9123683E, true}, {"overlay", 0x794C7630, true},  {"vfat", 0x4D44, true},
      {"exfat", 0x2011BAB0, true}, {"nfs", 0x6969, false},         {"smb2", 0xFE534D42, false},
      {"cifs", 0xFF534D42, false}, {"fuse", 0x65735546, false},    {"9p", 0x01021997, false},
      {"ceph", 0x00C36400, false}, {"unknown", 0x12345678, false},
  };
  for (const auto& c : cases) EXPECT_EQ(presence_watch::notices_every_change_on(c.type), c.watched) << c.what;
}

extern "C" void someone_elses_handler(int) {}

// A program whose SIGIO is not free for the watch looks its files up at every operation and
// notices what went as before: one whose SIGIO already has a handler of its own (which it
// keeps), and one started with SIGIO blocked (the notices would never be counted).
TEST_F(DiskPresence, SigioNotFreeChecksEveryOperation) {
  struct Case {
    const char* what;
    std::function<void()> before;  // in the fresh process, before its first operation
    std::function<void()> after;   // what must still hold at the end
  };
  const Case cases[] = {
      {"a handler of its own",
       [] {
         struct sigaction theirs {};
         theirs.sa_handler = someone_elses_handler;
         sigemptyset(&theirs.sa_mask);
         ASSERT_EQ(::sigaction(SIGIO, &theirs, nullptr), 0);
       },
       [] {
         struct sigaction now {};
         ::sigaction(SIGIO, nullptr, &now);
         EXPECT_EQ(now.sa_handler, &someone_elses_handler) << "their handler stays";
       }},
      {"blocked from the start",
       [] {
         sigset_t io;
         sigemptyset(&io);
         sigaddset(&io, SIGIO);
         ASSERT_EQ(::sigprocmask(SIG_BLOCK, &io, nullptr), 0);
       },
       [] {
         sigset_t now;
         ::sigprocmask(SIG_BLOCK, nullptr, &now);
         EXPECT_EQ(sigismember(&now, SIGIO), 1) << "the mask is left as it was";
       }},
  };
  constexpr const char* kInner = "CORKLORE_TEST_SIGIO_NOT_FREE";
  if (const char* inner = std::getenv(kInner)) {
    const Case& c = cases[std::atoi(inner)];
    SCOPED_TRACE(c.what);
    c.before();
    auto file = open_fresh(drive());
    EXPECT_EQ(operation(*file), "AAAA");
    EXPECT_FALSE(presence_watch::available());
    const std::int64_t checks = file->presence_checks();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(operation(*file), "AAAA");
    EXPECT_EQ(file->presence_checks() - checks, 3);
    fs::rename(drive(), root.file("elsewhere"));
    EXPECT_THROW(operation(*file), DiskError);
    c.after();
    return;
  }
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_TRUE(passes_alone("SigioNotFreeChecksEveryOperation", kInner, std::to_string(i))) << cases[i].what;
}

}  // namespace
}  // namespace corklore::test
