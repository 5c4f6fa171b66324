// Symbolic links on the real disk: a link is followed when it leads to a plain file in its own
// directory, and otherwise left out of listings (with the reason) and refused like a missing
// file, so nothing outside the drive's directory is ever read or written. And a directory that
// can be listed but not searched is a disk that cannot be read, not an empty one.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>

#include "platform/disk.h"
#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

class DiskLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(drive());
    fs::create_directory(drive() + "/sub");
    write(drive() + "/2024.WNA", "inside\r\n");
    write(drive() + "/sub/DEEP.WNA", "deeper\r\n");
    write(root.file("SECRET.WNA"), "secret\r\n");
  }
  std::string drive() const { return root.file("drive"); }
  static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  void link(const std::string& name, const std::string& target) { fs::create_symlink(target, drive() + "/" + name); }

  TempDir root;
  std::unique_ptr<Disk> disk = make_real_disk();
};

TEST_F(DiskLinks, LinksInsideTheDirectoryAreFollowed) {
  link("REL.WNA", "2024.WNA");
  link("ABS.WNA", drive() + "/2024.WNA");
  link("CHAIN.WNA", "REL.WNA");
  link("BACK.WNA", "../drive/2024.WNA");
  link("lower.wna", "2024.WNA");
  EXPECT_EQ(disk->list(drive(), "*.WNA"),
            (std::vector<std::string>{"2024.WNA", "ABS.WNA", "BACK.WNA", "CHAIN.WNA", "REL.WNA", "lower.wna"}));
  EXPECT_TRUE(disk->links_left_out(drive(), "*.WNA").empty());
  for (const char* name : {"REL.WNA", "ABS.WNA", "CHAIN.WNA", "BACK.WNA"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(disk->exists(drive(), name));
    EXPECT_EQ(disk->read_lines(drive(), name), std::vector<std::string>{"inside"});
    EXPECT_NE(disk->try_lock(drive(), name, LockKind::kShared, false), nullptr);
  }
  EXPECT_EQ(disk->resolve_case(drive(), "LOWER.WNA"), "lower.wna");

  // Writing through a link changes the file it leads to; the link stays a link.
  disk->write_lines(drive(), "CHAIN.WNA", {"changed"});
  EXPECT_TRUE(fs::is_symlink(drive() + "/CHAIN.WNA"));
  EXPECT_TRUE(fs::is_symlink(drive() + "/REL.WNA"));
  EXPECT_EQ(root.read("drive/2024.WNA"), "changed\r\n");
  auto file = disk->open_record_file(drive(), "ABS.WNA", 2, false);
  file->write(0, std::string("XY"));
  file->sync();
  EXPECT_EQ(root.read("drive/2024.WNA").substr(0, 2), "XY");

  // The lock through a link stands on the file itself.
  auto held = disk->try_lock(drive(), "REL.WNA", LockKind::kExclusive, false);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(disk->try_lock(drive(), "2024.WNA", LockKind::kShared, false), nullptr);
}

TEST_F(DiskLinks, OtherLinksAreLeftOutWithTheirReasonAndNeverOpened) {
  struct Case {
    std::string name, target;
    LinkFault why;
  };
  const std::vector<Case> cases = {
      {"OUT.WNA", "", LinkFault::kOutside},  // to SECRET.WNA beside the drive's directory
      {"SUB.WNA", "sub/DEEP.WNA", LinkFault::kOutside},
      {"GONE.WNA", "NOTHING.WNA", LinkFault::kMissing},
      {"LOOP.WNA", "LOOP.WNA", LinkFault::kLoop},
      {"DIR.WNA", "sub", LinkFault::kNotAFile},
  };
  std::vector<LinkLeftOut> expected;
  for (const Case& c : cases) {
    link(c.name, c.target.empty() ? root.file("SECRET.WNA") : c.target);
    expected.push_back({c.name, c.why});
  }
  link("OTHER.TXT", root.file("SECRET.WNA"));  // not matched by the pattern

  EXPECT_EQ(disk->list(drive(), "*.WNA"), std::vector<std::string>{"2024.WNA"});
  const std::vector<LinkLeftOut> left_out = disk->links_left_out(drive(), "*.WNA");
  ASSERT_EQ(left_out.size(), expected.size());
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(left_out[i].name, expected[i].name);
    EXPECT_EQ(left_out[i].why, expected[i].why) << expected[i].name;
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(disk->exists(drive(), c.name));
    EXPECT_THROW(disk->read_lines(drive(), c.name), DiskError);
    EXPECT_THROW(disk->write_lines(drive(), c.name, {"changed"}), DiskError);
    EXPECT_THROW(disk->open_record_file(drive(), c.name, 2, true), DiskError);
    EXPECT_THROW(disk->try_lock(drive(), c.name, LockKind::kExclusive, true), DiskError);
  }
  EXPECT_EQ(root.read("SECRET.WNA"), "secret\r\n");
  EXPECT_EQ(root.read("drive/sub/DEEP.WNA"), "deeper\r\n");
  EXPECT_FALSE(fs::exists(drive() + "/NOTHING.WNA")) << "nothing is made through a dangling link";
}

// Runs `body` in a child process as an ordinary user (nobody), so permission bits bind even
// when the tests run as the superuser; the child's exit status, or -1.
int as_ordinary_user(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    int status = 91;
    try {
      status = body();
    } catch (...) { status = 92; }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DiskLinks, DirectoryThatCanBeListedButNotSearchedCannotBeRead) {
  fs::permissions(root.path(), fs::perms::owner_all | fs::perms::others_exec);
  // Others may list the drive's directory, not look at what it holds.
  fs::permissions(drive(), fs::perms::owner_all | fs::perms::others_read);
  const std::string dir = drive();
  const int status = as_ordinary_user([&] {
    std::unique_ptr<Disk> d = make_real_disk();
    try {
      d->list(dir, "*.WNA");
    } catch (const DiskError&) { return 0; }
    return 1;  // listed as if empty
  });
  fs::permissions(root.path(), fs::perms::owner_all);
  fs::permissions(drive(), fs::perms::owner_all);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace corklore::test
