/*
 * Runs the disk made by make_real_disk() against a temporary directory and compares its answers
 * with the bytes that lie there, which the tests put in and read out by other means. The damage is
 * done behind the disk's back as well: files and directories are renamed, removed, cut short or
 * stripped of permissions while a record file is open, and the next access has to notice. Text
 * files go through the in-memory disk too, so that both give the same lines and bytes. The last
 * group puts a fault-injecting disk around the real one and checks which operations it makes fail,
 * and that those leave the data alone.
 */
#include "platform/disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "testing/crash_disk.h"
#include "testing/fault_injecting_disk.h"
#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so no test sees the files or open handles
// of another.
class RealDiskTest : public ::testing::Test {
 protected:
  std::unique_ptr<Disk> disk = make_real_disk();
  TempDir dir;

  // Reads `size` bytes from the start of record `index`; the size of the buffer sets the length,
  // so one call may cover several records. The buffer starts as '?', which no test expects back,
  // so a byte that the read leaves untouched shows up as a mismatch.
  std::string read_record(RecordFile& file, std::int64_t index, int size, char fill) {
    std::string out(size, '?');
    file.read(index, out, fill);
    return out;
  }
};

// Record i starts at i times the record length, so record 2 of length 4 goes to offset 8. Writing
// it first leaves a gap, and bytes 4 to 7 stay NUL because record 1 is not written. The file is
// then 12 bytes long, which counts as 3 records, the gap included.
TEST_F(RealDiskTest, RecordsAreWrittenAtTheirOffsetAndReadBack) {
  auto file = disk->open_record_file(dir.path(), "DATA.W", 4, true);
  file->write(2, std::string("CCCC"));
  file->write(0, std::string("AAAA"));
  EXPECT_EQ(dir.read("DATA.W"), std::string("AAAA") + std::string(4, '\0') + "CCCC");
  EXPECT_EQ(read_record(*file, 0, 4, ' '), "AAAA");
  EXPECT_EQ(read_record(*file, 2, 4, ' '), "CCCC");
  EXPECT_EQ(file->record_count(), 3);
  file->sync();
}

// With 6 bytes and records of 4, record 1 starts at offset 4, finds "EF" and gets two fill
// characters. Record 7 would start at offset 28 and is all fill. The caller chooses the fill with
// each read, and the count leaves out the half record: 6 / 4 gives 1.
TEST_F(RealDiskTest, RecordsBeyondTheEndReadAsTheFill) {
  dir.write("DATA.W", "ABCDEF");  // one whole record and half of the next
  auto file = disk->open_record_file(dir.path(), "DATA.W", 4, false);
  EXPECT_EQ(read_record(*file, 1, 4, ' '), "EF  ");
  EXPECT_EQ(read_record(*file, 7, 4, ' '), "    ");
  EXPECT_EQ(read_record(*file, 7, 4, '\0'), std::string(4, '\0'));
  EXPECT_EQ(file->record_count(), 1);
}

// The last argument decides whether a missing file may be created. Without it the failed open must
// also leave no empty file behind, which a later open would take for real data.
TEST_F(RealDiskTest, MissingRecordFileIsCreatedEmptyOnlyWhenAsked) {
  EXPECT_THROW(disk->open_record_file(dir.path(), "NEW.W", 4, false), DiskError);
  EXPECT_FALSE(fs::exists(dir.file("NEW.W")));
  auto file = disk->open_record_file(dir.path(), "NEW.W", 4, true);
  EXPECT_TRUE(fs::exists(dir.file("NEW.W")));
  EXPECT_EQ(file->record_count(), 0);
  file->sync();
}

TEST_F(RealDiskTest, MissingDirectoryIsADiskError) {
  std::string gone = dir.file("no-such-drive");
  EXPECT_THROW(disk->open_record_file(gone, "A.W", 4, true), DiskError);
  EXPECT_THROW(disk->read_lines(gone, "A.WNA"), DiskError);
  EXPECT_THROW(disk->list(gone, "*.WNA"), DiskError);
  // A missing directory throws here, while a missing file in a directory that is there gives a
  // plain false: a lost drive must not look like a drive without the file.
  EXPECT_THROW(disk->exists(gone, "A.WNA"), DiskError);
}

TEST_F(RealDiskTest, NamesThatLeaveTheDirectoryAreRefusedLikeMissingFiles) {
  fs::create_directory(dir.file("inner"));
  std::string inner = dir.file("inner");
  dir.write("outside.W", "keep");
  // The last name needs its length of 5 spelled out: built from the literal alone, the string
  // would end at the NUL and be just "A", a perfectly good name.
  for (std::string name : {std::string(""), std::string("."), std::string(".."), std::string("../outside.W"),
                           std::string("sub/x.W"), std::string("/etc/passwd"), std::string("A\0B.W", 5)}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(disk->open_record_file(inner, name, 4, true), DiskError);
    EXPECT_THROW(disk->read_lines(inner, name), DiskError);
    EXPECT_THROW(disk->write_lines(inner, name, {"x"}), DiskError);
    // The one call that answers instead of throwing: such a name counts as not there.
    EXPECT_FALSE(disk->exists(inner, name));
  }
  EXPECT_EQ(dir.read("outside.W"), "keep");
  EXPECT_TRUE(fs::is_empty(inner));
}

// A named pipe (with no writer: an open that waited would wait for ever) or a directory under
// a file's name is refused by every access at once, naming it, and never opened as a file.
TEST_F(RealDiskTest, NamesHeldByNoPlainFileAreRefusedAtOnceByEveryAccess) {
  struct Case {
    const char* name;
    const char* kind;
    // Puts the object at the given path. An ASSERT inside it returns from the lambda alone, so the
    // test itself carries on.
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"PIPE.W", "a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
      {"DIR.W", "a directory", [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(dir.file(c.name));
    const std::string message = dir.path() + "/" + c.name + " is " + c.kind + ", not a plain file";
    // The lambdas refer to `c` and the fixture, so they are run within the same round of the loop.
    // Opening and locking come with and without leave to create, since a name already taken must
    // be refused in both cases.
    const std::vector<std::pair<const char*, std::function<void()>>> accesses = {
        {"exists", [&] { disk->exists(dir.path(), c.name); }},
        {"read_lines", [&] { disk->read_lines(dir.path(), c.name); }},
        {"write_lines", [&] { disk->write_lines(dir.path(), c.name, {"x"}); }},
        {"open", [&] { disk->open_record_file(dir.path(), c.name, 2, false); }},
        {"open to create", [&] { disk->open_record_file(dir.path(), c.name, 2, true); }},
        {"lock", [&] { disk->try_lock(dir.path(), c.name, LockKind::kShared, false); }},
        {"lock to create", [&] { disk->try_lock(dir.path(), c.name, LockKind::kExclusive, true); }},
        {"remove", [&] { disk->remove(dir.path(), c.name); }},
        {"resolve_case", [&] { disk->resolve_case(dir.path(), c.name); }},
    };
    // Just NotAPlainFile is caught: any other exception leaves the test and fails it, so a general
    // DiskError is not enough. ADD_FAILURE does not stop the loop, and the remaining accesses are
    // still tried.
    for (const auto& [what, access] : accesses) {
      SCOPED_TRACE(what);
      try {
        access();
        ADD_FAILURE() << "taken as a file";
      } catch (const NotAPlainFile& e) {
        EXPECT_EQ(std::string(e.what()), message);
        EXPECT_EQ(e.name, c.name);
      }
    }
    // A listing does not throw over such an entry but leaves it out; links_left_out() is where the
    // reason for that can be asked.
    EXPECT_TRUE(disk->list(dir.path(), "*.W").empty());
    const std::vector<LinkLeftOut> left_out = disk->links_left_out(dir.path(), c.name);
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_EQ(left_out[0].why, LinkFault::kNotAPlainFile);
    EXPECT_FALSE(fs::is_regular_file(dir.file(c.name))) << "still what it was";
  }
}

TEST_F(RealDiskTest, TextLinesLoseTheirCrLfLfOrLoneCr) {
  dir.write("T.WNA", "first\r\nsecond\n\r\nlast without end");
  EXPECT_EQ(disk->read_lines(dir.path(), "T.WNA"),
            (std::vector<std::string>{"first", "second", "", "last without end"}));
  // Lines ended by a lone CR, as old systems wrote them, mixed with the other ends.
  dir.write("OLD.W1", "one\rtwo\r\rthree\r\nfour\n\rfive\r");
  // CR LF counts as one ending, but LF CR as two: in "four\n\rfive" the LF ends "four" and the CR
  // then ends an empty line. In the same way "two\r\rthree" has an empty line in the middle.
  EXPECT_EQ(disk->read_lines(dir.path(), "OLD.W1"),
            (std::vector<std::string>{"one", "two", "", "three", "four", "", "five"}));
  // An empty file has no lines at all, not one empty line, and is told apart from a missing file,
  // which throws.
  dir.write("EMPTY.WNA", "");
  EXPECT_EQ(disk->read_lines(dir.path(), "EMPTY.WNA"), std::vector<std::string>{});
  EXPECT_THROW(disk->read_lines(dir.path(), "MISSING.WNA"), DiskError);
}

// The old content is longer than the new, so writing over it in place without cutting it would
// leave a tail behind. Blanks around a line are kept, and an empty string becomes a bare CR LF.
TEST_F(RealDiskTest, WrittenLinesEndInCrLfAndReplaceTheOldFileWhole) {
  dir.write("T.WNA", "a much longer old content that must not survive\r\n");
  disk->write_lines(dir.path(), "T.WNA", {"CELLAR,Y,N", " 1 ", ""});
  EXPECT_EQ(dir.read("T.WNA"), "CELLAR,Y,N\r\n 1 \r\n\r\n");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"T.WNA"});  // no temporary file stays behind
}

// The in-memory disk of the tests reads and writes text files exactly as the real one does.
TEST_F(RealDiskTest, TextFilesReadAndWriteAlikeOnTheRealAndTheInMemoryDisk) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF lines", "a\r\nb\r\n", {"a", "b"}},
      {"LF lines", "a\nb\n", {"a", "b"}},
      {"last line without an ending", "a\r\nb", {"a", "b"}},
      {"empty lines kept", "\r\n\n\r\nx\r\n", {"", "", "", "x"}},
      {"lone CR lines", "a\rb\r", {"a", "b"}},
      {"CR CR LF is an empty line between", "a\r\r\nb", {"a", "", "b"}},
  };
  CrashDisk memory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("T.WNA", c.bytes);
    memory.put_directory("D", {{"T.WNA", c.bytes}});
    EXPECT_EQ(text_lines(c.bytes), c.lines);
    EXPECT_EQ(disk->read_lines(dir.path(), "T.WNA"), c.lines);
    EXPECT_EQ(memory.read_lines("D", "T.WNA"), c.lines);

    // The bytes written are compared with text_file_bytes() and not with the case's own bytes,
    // since reading drops the kind of ending: "a\nb\n" gives the lines "a" and "b", which are
    // written back with CR LF.
    disk->write_lines(dir.path(), "T.WNA", c.lines);
    memory.write_lines("D", "T.WNA", c.lines);
    EXPECT_EQ(dir.read("T.WNA"), text_file_bytes(c.lines));
    EXPECT_EQ(memory.files("D").at("T.WNA"), text_file_bytes(c.lines));
    EXPECT_EQ(text_lines(text_file_bytes(c.lines)), c.lines) << "lines written read back the same";
  }
}

TEST_F(RealDiskTest, ListingMatchesDosPatternsCaseInsensitivelyAndSorted) {
  for (auto name : {"b.wna", "A.WNA", "C.WN", "D.WNAX", "E.W"}) dir.write(name, "");
  fs::create_directory(dir.file("F.WNA"));  // a directory is not a file of the drive
  EXPECT_EQ(disk->list(dir.path(), "*.WNA"), (std::vector<std::string>{"A.WNA", "b.wna"}));
  // Case is ignored for matching but not for sorting: the order is by character value, so "b.wna"
  // comes after "E.W".
  EXPECT_EQ(disk->list(dir.path(), "?.W*"), (std::vector<std::string>{"A.WNA", "C.WN", "D.WNAX", "E.W", "b.wna"}));
}

// The pattern has to cover the whole name. "A*B" takes "ACB" but not "ACBD", where a D is left
// over; '?' stands for exactly one character, so "TU?.W0" refuses "TU12.W0"; and '*' may be empty
// or run across a dot, as in "A.B.WNA".
TEST(Wildcard, MatchesLikeDosNames) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"CELLAR.WNA", "*.WNA", true},
      {"cellar.wna", "*.WNA", true},
      {"CELLAR.WN", "*.WNA", false},
      {"CELLAR.WNAX", "*.WNA", false},
      {"TU1.W0", "TU?.W0", true},
      {"TU12.W0", "TU?.W0", false},
      {"A.B.WNA", "*.WNA", true},
      {"X", "*", true},
      {"", "*", true},
      {"AB", "A*B*", true},
      {"ACB", "A*B", true},
      {"ACBD", "A*B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matches_wildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// BOTH.W and both.w have to be two files here, so the temporary directory must lie on a file
// system that tells case apart. A name with no match in any spelling comes back as it was given,
// without an error.
TEST_F(RealDiskTest, ResolveCaseFindsTheStoredSpelling) {
  dir.write("cellar.wna", "");
  dir.write("BOTH.W", "");
  dir.write("both.w", "");
  EXPECT_EQ(disk->resolve_case(dir.path(), "CELLAR.WNA"), "cellar.wna");
  EXPECT_EQ(disk->resolve_case(dir.path(), "both.w"), "both.w");  // the exact name wins
  EXPECT_EQ(disk->resolve_case(dir.path(), "NONE.W"), "NONE.W");
  EXPECT_TRUE(disk->exists(dir.path(), "cellar.wna"));
  EXPECT_FALSE(disk->exists(dir.path(), "NONE.W"));
}

// Whatever takes the data away from under an open file, the next access fails like a removed
// disk instead of writing into a file nobody will see again.
TEST_F(RealDiskTest, FileOrDirectoryGoneWhileOpenFailsEveryAccess) {
  // In the two cases that put a replacement in place, the path leads to a file of the same name
  // with the same four bytes. Looking at name or content would not tell them apart; the check has
  // to know the opened file itself.
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> damage;
  } cases[] = {
      {"file deleted", [](const TempDir& d) { fs::remove(d.file("drive/DATA.W")); }},
      {"file replaced",
       [](const TempDir& d) {
         fs::rename(d.file("drive/DATA.W"), d.file("drive/OLD.W"));
         d.write("drive/DATA.W", "AAAA");
       }},
      {"directory removed", [](const TempDir& d) { fs::remove_all(d.file("drive")); }},
      {"directory moved away", [](const TempDir& d) { fs::rename(d.file("drive"), d.file("elsewhere")); }},
      {"directory replaced by one with a file of the name",
       [](const TempDir& d) {
         fs::rename(d.file("drive"), d.file("elsewhere"));
         fs::create_directory(d.file("drive"));
         d.write("drive/DATA.W", "AAAA");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.file("drive"));
    // Two of the cases leave a filled "elsewhere" behind, and a directory cannot be renamed onto
    // one that is not empty, so the next such case would fail in its own damage step.
    fs::remove_all(dir.file("elsewhere"));
    fs::create_directory(dir.file("drive"));
    auto file = disk->open_record_file(dir.file("drive"), "DATA.W", 4, true);
    file->write(0, std::string("AAAA"));
    c.damage(dir);
    std::string out(4, ' ');
    EXPECT_THROW(file->write(1, std::string("BBBB")), DiskError);
    EXPECT_THROW(file->read(0, out, ' '), DiskError);
    EXPECT_THROW(file->sync(), DiskError);
    EXPECT_THROW(file->record_count(), DiskError);
  }
}

// The file has 10 bytes. Twelve bytes from record 0 need 2 of fill; eight bytes from record 1
// start at offset 4, find 6 and need 2 as well. The result must be the same with and without a
// hold.
TEST_F(RealDiskTest, ReadsWholeRunsOfRecordsAndFillsPastTheEnd) {
  dir.write("DATA.W", "AAAABBBBCC");
  auto file = disk->open_record_file(dir.path(), "DATA.W", 4, true);
  EXPECT_EQ(read_record(*file, 0, 12, ' '), "AAAABBBBCC  ");
  file->hold_presence();
  EXPECT_EQ(read_record(*file, 0, 12, ' '), "AAAABBBBCC  ");
  EXPECT_EQ(read_record(*file, 1, 8, '\0'), std::string("BBBBCC\0\0", 8));
  file->release_presence();
}

// Under a hold the presence check is made when it begins; reads are never stale: what this
// file writes, what another program writes into the same file and records added past the end
// read back at once.
TEST_F(RealDiskTest, HeldFileReadsWhatWasWrittenSinceByAnyone) {
  dir.write("DATA.W", "AAAABBBB");
  auto file = disk->open_record_file(dir.path(), "DATA.W", 4, true);
  file->hold_presence();
  EXPECT_EQ(read_record(*file, 1, 4, ' '), "BBBB");
  file->write(1, std::string("bbbb"));
  EXPECT_EQ(read_record(*file, 1, 4, ' '), "bbbb");
  file->write(3, std::string("DDDD"));
  EXPECT_EQ(read_record(*file, 3, 4, ' '), "DDDD");
  {
    // "r+b" opens the file without emptying it, so the first four bytes alone change. Closing the
    // stream flushes it, which puts the bytes in the file before the next read.
    std::FILE* other = std::fopen(dir.file("DATA.W").c_str(), "r+b");
    ASSERT_NE(other, nullptr);
    std::fputs("XXXX", other);
    std::fclose(other);
  }
  EXPECT_EQ(read_record(*file, 0, 4, ' '), "XXXX");
  file->release_presence();
  // Record 2 was skipped when record 3 was written past the end. It lies inside the file, so it
  // reads as the NULs stored there and not as the blank asked for as fill.
  EXPECT_EQ(read_record(*file, 0, 16, ' '), std::string("XXXXbbbb\0\0\0\0DDDD", 16));
}

// Holds are counted: after two calls the first release leaves the hold in force and the second
// ends it. The rename between the two releases therefore goes unnoticed until the second, while
// the open file still delivers its data.
TEST_F(RealDiskTest, PresenceHoldChecksAtItsFirstAccessAndEveryAccessChecksAgainOnceReleased) {
  fs::create_directory(dir.file("drive"));
  auto file = disk->open_record_file(dir.file("drive"), "DATA.W", 4, true);
  file->write(0, std::string("AAAA"));
  file->hold_presence();
  file->hold_presence();  // nested
  EXPECT_EQ(read_record(*file, 0, 4, ' '), "AAAA");
  file->release_presence();
  fs::rename(dir.file("drive"), dir.file("away"));
  EXPECT_EQ(read_record(*file, 0, 4, ' '), "AAAA") << "no check while the hold lasts";
  file->release_presence();
  std::string out(4, ' ');
  EXPECT_THROW(file->read(0, out, ' '), DiskError);
  file->hold_presence();
  EXPECT_THROW(file->read(0, out, ' '), DiskError) << "the first access under a hold checks";
  EXPECT_THROW(file->read(0, out, ' '), DiskError) << "and so does the next after a failed check";
  // A failed check does not spoil the hold: once the directory is back under its old name, the
  // next access checks again, succeeds and reads on without a new hold or a reopened file.
  fs::rename(dir.file("away"), dir.file("drive"));
  EXPECT_EQ(read_record(*file, 0, 4, ' '), "AAAA");
  file->release_presence();
}

// Another program cutting a held file short must not bring the program down: the read of a
// record that is gone is a DiskError, as a removed disk is.
TEST_F(RealDiskTest, HeldFileCutShortByAnotherProgramFailsTheReadOfWhatIsGone) {
  // The file is 12288 bytes long and record 2048 starts at 2048 * 4 = 8192, the beginning of the
  // third block of 4096. Cutting the file to 100 bytes takes away all of that block where pages
  // are 4096 bytes, and touching such a page through a memory mapping would raise SIGBUS and end
  // the program.
  dir.write("DATA.W", std::string(3 * 4096, 'A'));
  auto file = disk->open_record_file(dir.path(), "DATA.W", 4, true);
  file->hold_presence();
  EXPECT_EQ(read_record(*file, 2048, 4, ' '), "AAAA");
  // The cut is made by path and not through `file`, which thus is not told of it.
  ASSERT_EQ(::truncate(dir.file("DATA.W").c_str(), 100), 0);
  std::string out(4, ' ');
  EXPECT_THROW(file->read(2048, out, ' '), DiskError);
  file->release_presence();
  EXPECT_EQ(read_record(*file, 0, 4, ' '), "AAAA");
  // With the hold released, the same record is no longer an error but simply past the end, and
  // reads as the fill.
  EXPECT_EQ(read_record(*file, 2048, 4, ' '), "    ");

  // Cut short by this file itself (a rollback putting back an old length), under a hold or
  // after one, it reads on.
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "after a hold");
    dir.write("DATA.W", std::string(3 * 4096, 'B'));
    file->hold_presence();
    EXPECT_EQ(read_record(*file, 2048, 4, ' '), "BBBB");
    if (!held) file->release_presence();
    file->truncate(4);
    EXPECT_EQ(read_record(*file, 2048, 4, ' '), "    ");
    EXPECT_EQ(read_record(*file, 0, 4, ' '), "BBBB");
    if (held) file->release_presence();
  }
}

TEST_F(RealDiskTest, UnreadableDirectoryFailsOpenFiles) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  auto file = disk->open_record_file(dir.path(), "DATA.W", 4, true);
  // The open descriptor would still read, as permissions are checked when a path is walked. What
  // fails is looking the file up again through a directory that may not be searched.
  fs::permissions(dir.path(), fs::perms::none);
  std::string out(4, ' ');
  EXPECT_THROW(file->read(0, out, ' '), DiskError);
  // Without its permission bits the directory could not be emptied by its owner, so they go back
  // before the fixture is torn down. EXPECT_THROW does not end the test on failure, so this line
  // is still reached.
  fs::permissions(dir.path(), fs::perms::owner_all);
}

// Runs `body` in a child process as an ordinary user (nobody), so permission bits bind even
// when the tests run as the superuser; true when the child ended with status 0.
bool as_ordinary_user(const std::function<int()>& body) {
  // The child leaves through _exit(), so it neither runs the test program's exit handlers nor
  // flushes output buffers copied from the parent. Expectations failing in it would not reach the
  // parent, which sees the status alone.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first: once the user is no longer root, the process may not change its
    // group. Status 90 marks a failed change and 92 an exception out of `body`.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    int status = 91;
    try {
      status = body();
    } catch (...) { status = 92; }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(RealDiskTest, WriteProtectedRecordFileReadsAndRefusesWrites) {
  {
    // The inner block closes this handle, which may write, before the protection is set.
    auto file = disk->open_record_file(dir.path(), "DATA.W", 4, true);
    file->write(0, std::string("ABCD"));
  }
  // The ordinary user must be able to read and search the directory, or the open would fail before
  // the file's own protection came into play.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.path() + "/DATA.W", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string path = dir.path();
  EXPECT_TRUE(as_ordinary_user([&] {
    // Opened with leave to create, yet the open must succeed on a file that this user can only
    // read; the refusal belongs to the write. The child ends with 1 for wrong data and 2 for a
    // write that went through.
    auto file = make_real_disk()->open_record_file(path, "DATA.W", 4, true);
    std::string out(4, ' ');
    file->read(0, out, ' ');
    if (out != "ABCD") return 1;
    try {
      file->write(0, std::string("WXYZ"));
    } catch (const DiskError&) {
      return 0;  // the write is refused like a write-protected disk's
    }
    return 2;
  }));
  std::string out(4, ' ');
  disk->open_record_file(dir.path(), "DATA.W", 4, false)->read(0, out, ' ');
  EXPECT_EQ(out, "ABCD");
}

// --- the fault-injecting disk ---

class FaultInjectingDiskTest : public RealDiskTest {
 protected:
  // Built after the base fixture's members and destroyed before them, so the disk it wraps is
  // there for its whole life.
  FaultInjectingDisk faulty{*disk};
  // Written straight into the directory, so it does not count among the operations of the faulty
  // disk.
  void SetUp() override { dir.write("T.WNA", "line\r\n"); }
};

// fail_nth() counts from the call, not from the start: the open before it is left out, the write
// is first and the read of the text second, which fails. The failed operation still counts, giving
// 4 in all: open, write and two reads.
TEST_F(FaultInjectingDiskTest, NthOperationOfAnyKindFailsOnce) {
  auto file = faulty.open_record_file(dir.path(), "D.W", 4, true);  // operation 1
  faulty.fail_nth(2);
  file->write(0, std::string("AAAA"));  // 1st from now
  EXPECT_THROW(faulty.read_lines(dir.path(), "T.WNA"), DiskError);
  EXPECT_EQ(faulty.read_lines(dir.path(), "T.WNA"), std::vector<std::string>{"line"});
  EXPECT_EQ(faulty.operations(), 4);
  EXPECT_EQ(faulty.failures(), 1);
}

// Given a kind, just operations of that kind are counted. The read in between does not use up a
// turn, so the second write fails although it is the third operation since the call. All three
// writes count, the failed one included.
TEST_F(FaultInjectingDiskTest, NthOperationOfOneKindFails) {
  auto file = faulty.open_record_file(dir.path(), "D.W", 4, true);
  faulty.fail_nth(2, DiskOp::write);
  std::string out(4, ' ');
  file->write(0, std::string("AAAA"));
  file->read(0, out, ' ');
  EXPECT_THROW(file->write(1, std::string("BBBB")), DiskError);
  file->write(1, std::string("CCCC"));
  EXPECT_EQ(dir.read("D.W"), "AAAACCCC");  // the failed write changed nothing
  EXPECT_EQ(faulty.operations(DiskOp::write), 3);
  EXPECT_EQ(faulty.operations(DiskOp::read), 1);
}

// From the first operation of the kind onwards each one fails, where fail_nth() fails a single
// one. Listing is another kind and goes on working.
TEST_F(FaultInjectingDiskTest, FailFromKeepsFailingUntilCleared) {
  faulty.fail_from(1, DiskOp::read_text);
  EXPECT_THROW(faulty.read_lines(dir.path(), "T.WNA"), DiskError);
  EXPECT_THROW(faulty.read_lines(dir.path(), "T.WNA"), DiskError);
  EXPECT_NO_THROW(faulty.list(dir.path(), "*"));
  faulty.clear_faults();
  EXPECT_NO_THROW(faulty.read_lines(dir.path(), "T.WNA"));
}

TEST_F(FaultInjectingDiskTest, RemovedDiskFailsEverythingIncludingOpenFilesUntilPutBack) {
  auto file = faulty.open_record_file(dir.path(), "D.W", 4, true);
  faulty.set_removed(true);
  std::string out(4, ' ');
  EXPECT_THROW(file->read(0, out, ' '), DiskError);
  EXPECT_THROW(file->write(0, std::string("AAAA")), DiskError);
  EXPECT_THROW(file->sync(), DiskError);
  EXPECT_THROW(faulty.open_record_file(dir.path(), "D.W", 4, true), DiskError);
  EXPECT_THROW(faulty.list(dir.path(), "*"), DiskError);
  EXPECT_THROW(faulty.exists(dir.path(), "T.WNA"), DiskError);
  EXPECT_THROW(faulty.write_lines(dir.path(), "T.WNA", {}), DiskError);
  faulty.set_removed(false);
  // The handle opened before the removal works again without being reopened. The file then holds
  // this record alone, and T.WNA its old line, which shows that the refused writes did not reach
  // the real disk.
  file->write(0, std::string("AAAA"));
  EXPECT_EQ(dir.read("D.W"), "AAAA");
  EXPECT_EQ(dir.read("T.WNA"), "line\r\n");
}

}  // namespace
}  // namespace corklore::test
