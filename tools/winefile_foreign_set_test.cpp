// A set or a text from someone else through every winefile command: names held by named
// pipes and directories, inputs that are no files, files longer than their format, and bytes
// that would reach the terminal as controls.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "store/record_layout.h"
#include "testing/temp_dir.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

// What one command left behind. The two streams are kept apart because refusals are expected in
// err, while the findings of `check` are expected in out.
struct Outcome {
  int status;
  std::string out, err;
};

// Two rows that import as wines 1 and 2. The counter test depends on that number: its messages say
// "holds 2" and "record 2 holds a wine".
const std::string kWines =
    "appellation,producer,vintage,type,country,region\n"
    "BORDEAUX,CHATEAU A,1985,RED,FRANCE,MEDOC\n"
    "CHABLIS,DOMAINE B,1990,WHITE,FRANCE,BURGUNDY\n";

// Works on the real file system, since the tests need actual pipes, directories and sparse files.
// The fixture owns no directory; each test makes its own, so a loop can start every round from an
// undamaged set.
class ForeignSet : public testing::Test {
 protected:
  ForeignSet() : disk_(make_real_disk()) {}

  // Runs the command line inside the test process with fresh streams each time. The final false
  // says there is no terminal, so `add` cannot ask for fields and has to get them all as options.
  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, *disk_, in, out, err, false);
    return {status, out.str(), err.str()};
  }
  // CELLAR in `dir` with two wines and a section of supplementary information.
  void make(const TempDir& dir) {
    const std::string set = dir.path() + "/CELLAR";
    // The ASSERT macros return from the function they stand in, which is why make() returns
    // nothing.
    ASSERT_EQ(run({"create", set, "--title", "CELLAR"}).status, 0);
    ASSERT_EQ(run({"import", set, "-"}, kWines).status, 0);
    ASSERT_EQ(run({"info", "add", set, "--subject", "GRAPES", "-"}, "About grapes.\n").status, 0);
  }
  static std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::directory_iterator(dir)) {
      // Opening a pipe that has no writer would block the test itself, and a directory has no
      // bytes to compare, so both are left out of the map.
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      all[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }

  std::unique_ptr<Disk> disk_;
};

// A named pipe without a writer under each name of the set: a command that opened it waiting
// would wait for ever. Each command refuses at once, naming it, or (where it never reads that
// file) does its work; `check` always names it.
TEST_F(ForeignSet, NamedPipeUnderAnyNameOfTheSetIsRefusedByEveryCommandNamingIt) {
  for (const char* name :
       {"CELLAR.WNA", "CELLAR.W", "CELLAR.WA", "CELLAR.WPO", "CELLAR.WAV", "CELLAR.W0", "CELLAR.W1", "CELLAR.WJ"}) {
    SCOPED_TRACE(name);
    TempDir dir, elsewhere;
    make(dir);
    // mkfifo fails if the name is taken, so the file goes first. fs::remove just returns false for
    // a missing file, so a name need not exist in the set made above.
    fs::remove(dir.file(name));
    ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0644), 0);
    const std::string set = dir.path() + "/CELLAR";
    // These run in turn on one set, so what a successful command adds is there for the next one.
    // The backup goes to a directory `copy` and the restore to a set named COPY beside it, so
    // neither finds the other's files in its way.
    const std::vector<std::vector<std::string>> commands = {
        {"check", set},
        {"export", set},
        {"import", set, "-", "--allow-duplicates"},  // the wines of make() again
        {"add", set, "--appellation", "X", "--producer", "Y", "--vintage", "1990", "--type", "RED", "--country",
         "FRANCE", "--region", "Z"},
        {"info", set},
        {"info", "add", set, "--subject", "MORE", "-"},
        {"backup", set, elsewhere.path() + "/copy"},
        {"restore", set, elsewhere.path() + "/COPY"},
    };
    for (const auto& command : commands) {
      // `info` and `info add` share their first word; the suffix tells them apart in a failure
      // message.
      SCOPED_TRACE(command[0] + (command[1] == "add" ? " add" : ""));
      const Outcome r = run(command, command[0] == "import" ? kWines : "More.\n");
      // Both streams are searched because `check` may report the pipe as a finding in out, where
      // other commands refuse in err.
      const bool named = (r.err + r.out).find(name) != std::string::npos &&
                         (r.err + r.out).find("not a plain file") != std::string::npos;
      if (command[0] == "check") { EXPECT_TRUE(r.status != 0 && named) << r.out << r.err; }
      // Success is accepted here for a command that does not need the file, but a failure for any
      // other reason than the pipe is not.
      if (r.status != 0) { EXPECT_TRUE(named) << r.out << r.err; }
    }
    EXPECT_TRUE(fs::is_fifo(dir.file(name))) << "the pipe stays as it was";
  }
}

TEST_F(ForeignSet, BackupAndRestoreRefuseASetWithAFileThatIsNoPlainFile) {
  TempDir dir, backups;
  make(dir);
  fs::remove(dir.file("CELLAR.W1"));
  fs::create_directory(dir.file("CELLAR.W1"));
  Outcome r = run({"backup", dir.path() + "/CELLAR", backups.path()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "winefile: " + dir.file("CELLAR.W1") + " is a directory, not a plain file; nothing was backed up\n");
  // Nothing may have been copied before the directory was noticed, not even the files that are in
  // order.
  EXPECT_TRUE(fs::is_empty(backups.path()));
}

TEST_F(ForeignSet, InputThatIsNoFileIsRefusedWithItsName) {
  TempDir dir;
  make(dir);
  const std::string set = dir.path() + "/CELLAR";
  // Taken before the directory and the pipe are added. files_in() skips those two, so the
  // comparison at the end still shows whether any command changed the set.
  const auto before = files_in(dir.path());
  fs::create_directory(dir.file("adir"));
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Status 2 goes with input that cannot be read at all, status 1 with input that was read and
  // then refused. /dev/zero never ends, so the command has to stop at the limit of 4194304 bytes
  // (4 * 1024 * 1024) instead of looking for the end.
  const std::vector<Case> cases = {
      {{"import", set, dir.file("adir")}, 2, "winefile: cannot read " + dir.file("adir") + ": it is a directory\n"},
      {{"info", "add", set, "--subject", "S", dir.file("adir")},
       2,
       "winefile: cannot read " + dir.file("adir") + ": it is a directory\n"},
      {{"import", set, dir.file("missing.csv")},
       2,
       "winefile: cannot read " + dir.file("missing.csv") + ": No such file or directory\n"},
      {{"info", "add", set, "--subject", "S", "/dev/zero"},
       1,
       "winefile: /dev/zero is longer than 4194304 bytes, the most a section takes; nothing was added\n"},
      // A pipe that nobody writes to is an empty text, at once.
      {{"import", set, dir.file("pipe")},
       1,
       "winefile: " + dir.file("pipe") + ":1: the file is empty; it needs a header row naming the columns\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
  }
  EXPECT_TRUE(files_in(dir.path()) == before);
}

// A set file longer than its format allows (here a sparse inventory file of 4 GB) is refused
// before anything is copied: no backup that fills the disk with holes.
TEST_F(ForeignSet, BackupRefusesAFileLongerThanItsFormatAllows) {
  TempDir dir, backups;
  make(dir);
  struct Case {
    const char* name;
    std::uintmax_t longest;
  };
  for (const Case& c : {Case{"CELLAR.W", 10000u * kInventoryRecordSize}, Case{"CELLAR.WA", 10000u * kTastingRecordSize},
                        Case{"CELLAR.WPO", 20000u}}) {
    SCOPED_TRACE(c.name);
    const std::uintmax_t size = fs::file_size(dir.file(c.name));
    // The limit itself is still allowed: the file is stretched with zero bytes to exactly the
    // longest size and must be backed up. For CELLAR.WPO that is 20000 bytes, or 10000 two-byte
    // entries.
    fs::resize_file(dir.file(c.name), c.longest);
    EXPECT_EQ(run({"backup", dir.path() + "/CELLAR", backups.path() + "/at-most"}).status, 0);
    // The other two files go one byte over. The inventory file gets 4 * 2^30 = 2^32 bytes, a
    // length whose low 32 bits are all zero, so a size cut to 32 bits would pass for an empty
    // file.
    fs::resize_file(dir.file(c.name), c.name == std::string("CELLAR.W") ? 4ull << 30 : c.longest + 1);
    const Outcome r = run({"backup", dir.path() + "/CELLAR", backups.path() + "/beyond"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the file " + std::string(c.name) + " in " + dir.path() + " is "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("longer than a wine file's"), std::string::npos) << r.err;
    EXPECT_TRUE(!fs::exists(backups.path() + "/beyond") || fs::is_empty(backups.path() + "/beyond"));
    // Back to the true length, so that in the next round one file alone is too long. The accepted
    // copy is removed too, because a backup without --force refuses to write over an existing one.
    fs::resize_file(dir.file(c.name), size);
    fs::remove_all(backups.path() + "/at-most");
  }
}

// No byte quoted from a damaged file reaches the terminal as a control: a title where a
// number belongs, link headers holding an escape sequence and 0x9B.
TEST_F(ForeignSet, BytesQuotedFromAFileReachTheTerminalAsGlyphs) {
  TempDir dir;
  make(dir);
  const std::string set = dir.path() + "/CELLAR";
  // True if the text holds no control but the line feed. Besides the bytes below 0x20 and 0x7F it
  // refuses a bare 0x9B and the UTF-8 form of U+0080 to U+009F, which is 0xC2 followed by a byte
  // below 0xA0. So C2 9B fails, while C2 A2, the cent sign, passes.
  auto no_controls = [](const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if ((b < 0x20 && b != '\n') || b == 0x7F || b == 0x9B) return false;
      if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
    }
    return true;
  };
  const std::string control = dir.read("CELLAR.WNA");
  std::string inventory = dir.read("CELLAR.W");
  // Five bytes replace five, so every later field keeps its offset. Byte 0 stays, which is why the
  // quoted header starts with "1"; after it 0x1B shows as a left arrow and 0x9B as a cent sign,
  // their code page 437 glyphs.
  inventory.replace(1, 5, "\x1B[5m\x9B");
  dir.write("CELLAR.W", inventory);
  const std::vector<std::string> add = {"add",       set,         "--appellation", "X",      "--producer",
                                        "Y",         "--vintage", "1990",          "--type", "RED",
                                        "--country", "FRANCE",    "--region",      "Z"};
  for (const auto& args : {add, std::vector<std::string>{"import", set, "-"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome r = run(args, kWines);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the link header \"1\xE2\x86\x90[5m\xC2\xA2"), std::string::npos) << r.err;
    EXPECT_TRUE(no_controls(r.err + r.out)) << r.err;
  }

  std::string title_for_number = control;
  // Overwrites the start of the control file's second line. The text may grow, 12 bytes for 3,
  // because this file is read by lines and not at fixed offsets. The inventory file is still
  // damaged from above, yet the bad number is what each command must report.
  title_for_number.replace(control.find("\r\n") + 2, 3, "\x1B[5mBlink\x07\x07:");
  dir.write("CELLAR.WNA", title_for_number);
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"check", set}, {"export", set}, {"import", set, "-"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome r = run(args, kWines);
    EXPECT_NE(r.status, 0);
    // Here even `check` answers in err: without a readable control file it fails like the other
    // commands instead of listing findings.
    EXPECT_NE(r.err.find("not a number: \"\xE2\x86\x90[5mBlink\xE2\x80\xA2\xE2\x80\xA2:\""), std::string::npos)
        << r.err;
    EXPECT_TRUE(no_controls(r.err + r.out)) << r.err;
  }
}

// Entry 412 of the chain-head file counts the wines and entry 413 holds the highest wine number.
// Both are signed 16-bit values, so a damaged file can make them negative.
TEST_F(ForeignSet, CheckReportsCountersNoSetCanHold) {
  struct Case {
    int entry;
    std::int16_t value;
    std::string problem;
  };
  const Case cases[] = {
      {412, -1, "the chain-head file counts -1 wines; the inventory file holds 2"},
      {412, 10000, "the chain-head file counts 10000 wines; the inventory file holds 2"},
      {413, -32768, "the highest wine number is recorded as -32768, but record 2 holds a wine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // A new set for each case, so that one counter at a time is wrong.
    TempDir dir;
    make(dir);
    std::string heads = dir.read("CELLAR.WPO");
    // Entries count from 1 and take two bytes, low byte first: entry 412 lies at offsets 822 and
    // 823. The value 10000 is 0x2710 and is stored as 10 27; -32768 is stored as 00 80.
    heads[2 * (c.entry - 1)] = static_cast<char>(c.value & 0xFF);
    heads[2 * (c.entry - 1) + 1] = static_cast<char>((c.value >> 8) & 0xFF);
    dir.write("CELLAR.WPO", heads);
    const Outcome r = run({"check", dir.path() + "/CELLAR"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.problem), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace corklore::test
