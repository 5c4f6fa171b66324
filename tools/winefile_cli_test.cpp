/*
 * Tests the winefile command line from the outside: each case hands run_winefile an argument list
 * and string streams, then checks the exit status, the text on both streams and often the files
 * left on disk. The fixture gives a test its own temporary directory and a real disk, and the
 * commands of one test share state only through the files there, so their order matters: create
 * comes before import, import before export or check. A second disk that throws on every call
 * shows how unexpected errors are reported. The last test plants a journal to imitate an
 * interrupted change.
 */
#include "tools/winefile_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

// What one command left behind. Both streams are kept whole, so a test can compare the complete
// output and notice a stray or repeated line.
struct Outcome {
  int status;
  std::string out, err;
};

// GoogleTest builds a new fixture for every test, so a set made in one test does not exist in the
// next, and each test can use the same name CELLAR.
class WinefileCli : public testing::Test {
 protected:
  WinefileCli() : disk_(make_real_disk()) {}

  // Runs a command inside the test process, with `input` as its standard input. in_is_terminal
  // keeps its default of false, so nothing run through here is treated as typed by a person.
  Outcome run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, *disk_, in, out, err);
    return {status, out.str(), err.str()};
  }
  // Only builds the DIR/BASE argument; it creates nothing. A test may pass another spelling, such
  // as "cellar.wna", to reach the same set.
  std::string set(const std::string& base = "CELLAR") { return dir_.path() + "/" + base; }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

const std::string kWines =
    "appellation,producer,vintage,type,country,region\n"
    "BORDEAUX,CHATEAU A,1985,RED,FRANCE,MEDOC\n"
    "CHABLIS,DOMAINE B,1990,WHITE,FRANCE,BURGUNDY\n";

TEST_F(WinefileCli, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    const Outcome r = run({help});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: winefile COMMAND DIR/BASE")) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // Help asked for after a command wins over the command's own checks: "check" without DIR/BASE
  // would otherwise exit with 2.
  EXPECT_EQ(run({"check", "--help"}).status, 0);
  const Outcome v = run({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(v.out.starts_with("winefile (Corklore) ")) << v.out;
}

TEST_F(WinefileCli, BadUsageExitsWith2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Messages are matched as substrings of the error text. Some rows sit just past a rule: index 5
  // where 1 to 4 are allowed, an empty index list, a base name of 11 characters where 8 is the
  // limit, and a path ending in a slash, which leaves an empty base name.
  const Case cases[] = {
      {{}, "Usage: winefile"},
      {{"frobnicate"}, "winefile: unknown command \"frobnicate\""},
      {{"create", set()}, "winefile: create needs --title TEXT"},
      {{"create", set(), "--title"}, "winefile: the option --title needs a value"},
      {{"create", set(), "--title", "T", "--colour"}, "winefile: unknown option --colour for create"},
      {{"create", set(), "--title", "T", "--indexes", "1,5"}, "winefile: --indexes takes index numbers 1 to 4"},
      {{"create", set(), "--title", "T", "--indexes", ""}, "winefile: --indexes takes index numbers 1 to 4"},
      {{"create", set(), "--title", "A,B"}, "winefile: the title holds a comma"},
      {{"create", set(), "--title", "T", "--no-printer", "--no-auto-linefeed"},
       "winefile: --no-auto-linefeed describes a printer"},
      {{"create", dir_.path() + "/TOOLONGNAME", "--title", "T"}, "does not end in a wine file's name"},
      {{"create", dir_.path() + "/", "--title", "T"}, "does not end in a wine file's name"},
      {{"import", set()}, "winefile: import needs DIR/BASE and a CSV file"},
      {{"check"}, "winefile: check needs DIR/BASE"},
      {{"check", set(), "extra"}, "winefile: too many arguments for check: extra"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The create cases all point into this directory, so finding it empty proves that the arguments
  // are refused before any file is made.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// `create` says what it made.
TEST_F(WinefileCli, CreateSaysWhatItMade) {
  struct Case {
    std::vector<std::string> options;
    std::string said;
  };
  // The indexes are reported in ascending order whatever order they were given in: "2,1" is told
  // as "indexes 1 and 2".
  const std::vector<Case> cases = {
      {{}, "indexes 1, 2, 3 and 4, a printer with automatic line feed"},
      {{"--indexes", "3", "--no-printer"}, "index 3, no printer"},
      {{"--indexes", "2,1", "--no-auto-linefeed"}, "indexes 1 and 2, a printer without automatic line feed"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new base name for each case, SET1 to SET3, because create refuses a set that exists
    // already.
    const std::string base = "SET" + std::to_string(++n);
    // The title holds a two-byte UTF-8 character, to show that it comes back unchanged in the
    // message. The space after \xA9 also ends the escape; a hex digit there would be taken as part
    // of it.
    std::vector<std::string> args = {"create", dir_.file(base), "--title", "Caf\xC3\xA9 " + std::to_string(n)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, base + ": created in " + dir_.path() + ", titled \"Caf\xC3\xA9 " + std::to_string(n) + "\", " +
                         c.said + "; no wines yet\n");
  }
}

TEST_F(WinefileCli, CreateImportExportCheck) {
  EXPECT_EQ(run({"create", set("cellar"), "--title=MY CELLAR", "--indexes", "1,2,4"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.file("CELLAR.WNA")));  // names in capitals, as start-up types them
  // The four numbers follow the title line in index order. Indexes 1, 2 and 4 were asked for, so
  // the third is 0.
  EXPECT_TRUE(dir_.read("CELLAR.WNA").starts_with("MY CELLAR,Y,Y\r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n"));

  dir_.write("wines.csv", kWines);
  Outcome r = run({"import", set(), dir_.file("wines.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CELLAR: " + dir_.file("wines.csv") +
                       ": UTF-8 without a byte-order mark, comma-separated\n"
                       "CELLAR: imported 2 wines, numbers 1 to 2\n");
  // Lower case and the .wna ending still lead to CELLAR, and numbering goes on from the wines
  // already there: two are stored, so this one is number 3.
  r = run({"import", set("cellar.wna"), "-"},
          "appellation,producer,vintage,type,country,region\n"
          "BAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT\n");
  EXPECT_EQ(r.out,
            "CELLAR: standard input: UTF-8 without a byte-order mark, comma-separated\n"
            "CELLAR: imported 1 wine, number 3\n");

  r = run({"check", set()});
  EXPECT_EQ(r.status, 0);
  // Importing two wines and then one has left three history entries, one for each wine.
  EXPECT_EQ(r.out,
            "CELLAR: CELLAR.WH, the history of changes: 3 entries, 214 bytes\n"
            "CELLAR: no problems found\n");

  r = run({"export", set()});
  EXPECT_EQ(r.status, 0);
  // The export opens with the UTF-8 byte-order mark, unlike the imported files, and ends its lines
  // with CR LF, as the next search shows.
  EXPECT_TRUE(r.out.starts_with("\xEF\xBB\xBFnumber,appellation,"));
  EXPECT_NE(r.out.find("\r\n3,BAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT,"), std::string::npos);
  EXPECT_EQ(run({"export", set(), dir_.file("out.csv")}).status, 0);
  // No file name, a file name and "-" must all give the same bytes.
  EXPECT_EQ(dir_.read("out.csv"), r.out);
  EXPECT_EQ(run({"export", set(), "-"}).out, r.out);
}

TEST_F(WinefileCli, RefusalsExitWith1AndSayWhere) {
  ASSERT_EQ(run({"create", set(), "--title", "T"}).status, 0);
  Outcome r = run({"create", set(), "--title", "OTHER"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
  // The refused create must leave the first set's title in place.
  EXPECT_TRUE(dir_.read("CELLAR.WNA").starts_with("T,"));

  dir_.write("bad.csv", kWines + "BORDEAUX,CHATEAU C,85,RED,FRANCE,MEDOC\n");
  r = run({"import", set(), dir_.file("bad.csv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "winefile: " + dir_.file("bad.csv") +
                       ":4: column 3 (vintage): \"85\" must be a four-digit year or NV\n"
                       "winefile: " +
                       dir_.file("bad.csv") + ": 1 problem; nothing was imported\n");
  r = run({"import", set(), "-"}, "appellation,producer\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "winefile: standard input:1: vintage: the header has no column vintage; every wine needs one\n"
            "winefile: standard input: 1 problem; nothing was imported\n");
  // Still empty after both refused imports.
  EXPECT_EQ(dir_.read("CELLAR.W"), "");

  // Damage: a wine count that is wrong.
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  std::string heads = dir_.read("CELLAR.WPO");
  // Changes a single byte of the chain-head file, so that its count reads 9 while the inventory
  // still holds 2 wines. The size stays the same, and check can find the damage only by comparing
  // the two files.
  heads[2 * 411] = 9;
  dir_.write("CELLAR.WPO", heads);
  r = run({"check", set()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "CELLAR: CELLAR.WH, the history of changes: 2 entries, 148 bytes\n"
            "CELLAR: the chain-head file counts 9 wines; the inventory file holds 2\n");
  EXPECT_EQ(r.err, "winefile: CELLAR: 1 problem found\n");
  // The same rows went in before the damage, so the refusal comes from the state of the set and
  // not from the input.
  r = run({"import", set(), "-"}, kWines);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
}

TEST_F(WinefileCli, UnreadableInputExitsWith2) {
  Outcome r = run({"check", set("NOSUCH")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("winefile: "), std::string::npos);
  EXPECT_EQ(run({"export", set("NOSUCH")}).status, 2);
  EXPECT_EQ(run({"import", set("NOSUCH"), "-"}, kWines).status, 2);

  ASSERT_EQ(run({"create", set(), "--title", "T"}).status, 0);
  r = run({"import", set(), dir_.file("missing.csv")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read " + dir_.file("missing.csv")), std::string::npos) << r.err;
  r = run({"import", set(), "-"}, "appellation,producer,vintage,type,country,region\n\"BORDEAUX,X\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "winefile: standard input:2: column 1: a quoted field is never closed\n"
            "winefile: standard input: 1 problem; nothing was imported\n");
  EXPECT_EQ(dir_.read("CELLAR.W"), "");
}

// A disk whose every operation fails with something other than a DiskError, as a fault of
// the program itself would.
class BrokenDisk : public Disk {
 public:
  std::unique_ptr<RecordFile> open_record_file(const std::string&, const std::string&, int, bool) override { fail(); }
  std::vector<std::string> read_lines(const std::string&, const std::string&) override { fail(); }
  void write_lines(const std::string&, const std::string&, const std::vector<std::string>&) override { fail(); }
  std::vector<std::string> list(const std::string&, const std::string&) override { fail(); }
  bool exists(const std::string&, const std::string&) override { fail(); }
  std::string resolve_case(const std::string&, const std::string&) override { fail(); }
  std::unique_ptr<FileLock> try_lock(const std::string&, const std::string&, LockKind, bool) override { fail(); }

 private:
  // [[noreturn]] lets the overrides that must return a value end without a return statement. The
  // line break in the message is deliberate: the expected output has a space there, so the error
  // stays on one line.
  [[noreturn]] static void fail() { throw std::logic_error("vector::_M_range_check: __n (which is 7)\nis too big"); }
};

// Whatever goes wrong, winefile ends with one line that names the command and its file, and
// exit 2: never an abort.
TEST_F(WinefileCli, AnUnexpectedErrorIsOneLineNamingTheCommandAndExit2) {
  ASSERT_EQ(run({"create", set(), "--title", "T"}).status, 0);
  const std::string folder = dir_.path() + "/adir";
  std::filesystem::create_directory(folder);

  // A directory to read is no longer unexpected: it is refused with its name.
  Outcome r = run({"info", "add", set(), "--subject", "Two words", folder});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "winefile: cannot read " + folder + ": it is a directory\n");
  EXPECT_EQ(run({"info", set()}).out, "CELLAR: no supplementary information\n");  // nothing was added

  struct Case {
    std::vector<std::string> args;
    std::string shown;
  };
  // The middle case shows how arguments are displayed: one with a space is put in quotes, and its
  // tab is shown as "?".
  const Case cases[] = {
      {{"check", "d/CELLAR"}, "check d/CELLAR"},
      {{"export", "d/CELLAR", "a\tb c.csv"}, "export d/CELLAR \"a?b c.csv\""},
      {{"import", "d/CELLAR", "-"}, "import d/CELLAR -"},
  };
  // Calls run_winefile directly because run() always uses the real disk. The directory d need not
  // exist, since every disk call throws first.
  BrokenDisk broken;
  for (const Case& c : cases) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(run_winefile(c.args, broken, in, out, err), 2) << c.shown;
    EXPECT_EQ(err.str(), "winefile: " + c.shown +
                             ": stopped on an unexpected error: vector::_M_range_check: __n (which is 7) is too big\n");
  }
}

TEST(SplitSetPath, DirectoryAndBaseName) {
  // Only one .WNA at the very end is removed, in either case, so "X.WNA.W" stays whole. The base
  // name keeps its case here, and a file directly under the root keeps "/" as its directory.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"CELLAR", ".", "CELLAR"},
      {"wine/CELLAR", "wine", "CELLAR"},
      {"/data/wine/cellar.wna", "/data/wine", "cellar"},
      {"/CELLAR", "/", "CELLAR"},
      {"a/b/", "a/b", ""},
      {"X.WNA.W", ".", "X.WNA.W"},
  };
  for (const auto& [argument, directory, base] : cases) {
    const SetPath p = split_set_path(argument);
    EXPECT_EQ(p.directory, directory) << argument;
    EXPECT_EQ(p.base_name, base) << argument;
  }
}

}  // namespace
}  // namespace corklore::test

namespace corklore::test {
namespace {

// An import that a kill cut short leaves its journal; the next command (whichever it is) puts
// the set back, says so once, and goes on.
TEST_F(WinefileCli, AnInterruptedChangeIsUndoneByTheNextCommandWhichSaysSo) {
  ASSERT_EQ(run({"create", set(), "--title", "CELLAR"}).status, 0);
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  const std::string inventory = dir_.read("CELLAR.W");
  // Declared outside the block so that the journal's bytes outlive the open set. They are read
  // while the set is still open, and the block's end closes it before any command needs it.
  std::string journal;
  {
    WineFileSet files(*disk_, dir_.path(), "CELLAR");
    files.open();
    WineRecord w;
    files.read_wine(1, w);
    w[field::kVendor] = "SOMEWHERE ELSE";
    files.write_whole_wine(1, w, false);
    journal = dir_.read("CELLAR.WJ");
  }
  // With the journal back in place, the directory looks as if the program had died in the middle
  // of the change to wine 1.
  dir_.write("CELLAR.WJ", journal);
  // The order counts: check meets the journal, undoes the change and says so; export then finds
  // nothing left to undo and must stay silent about it.
  for (const char* command : {"check", "export"}) {
    const Outcome r = run({command, set()});
    EXPECT_EQ(r.status, 0) << command << r.err;
    EXPECT_EQ(r.err.find("winefile: an interrupted change to CELLAR was undone") != std::string::npos,
              std::string(command) == "check")
        << command << ": told once, by the first command after the interruption";
  }
  // The inventory is byte for byte what it was before the vendor was changed.
  EXPECT_EQ(dir_.read("CELLAR.W"), inventory);
}

}  // namespace
}  // namespace corklore::test
