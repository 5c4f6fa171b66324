/*
 * Runs the info commands from their arguments to the bytes on disk, and checks exit status,
 * output, messages and files together. Each test gets a fresh wine file CELLAR without sections in
 * its own directory and adds to it through add, which feeds the text as standard input. The
 * commands work through a disk that can be told to fail, while the checks read the directory
 * directly, so they see what a command really left behind. Refusal tests compare the index before
 * and after.
 */
#include "tools/supplement.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "store/set_lock.h"
#include "testing/fault_injecting_disk.h"
#include "testing/temp_dir.h"
#include "testing/winefile_run.h"
#include "tools/create.h"

namespace corklore::test {
namespace {

using Outcome = WinefileOutcome;

// Order matters here: disk_ wraps *real_, and members are built in the order of their declaration,
// so real_ must stay above disk_. The wine file is created through real_, which keeps its writes
// out of the faults set on disk_.
class WinefileInfo : public testing::Test {
 protected:
  WinefileInfo() : real_(make_real_disk()), disk_(*real_) {
    NewSetOptions options;
    options.title = "CELLAR";
    create_wine_file(*real_, dir_.path(), "CELLAR", options);
  }

  Outcome run(std::vector<std::string> args, const std::string& input = "") {
    return run_winefile_on(disk_, args, input);
  }
  Outcome add(const std::string& subject, const std::string& text) {
    return run({"info", "add", set(), "--subject", subject, "-"}, text);
  }
  std::string set() const { return dir_.path() + "/CELLAR"; }

  TempDir dir_;
  std::unique_ptr<Disk> real_;
  FaultInjectingDisk disk_;
};

TEST_F(WinefileInfo, FirstSectionComesWithTheWayBack) {
  const Outcome r = add("Our regions", "Bordeaux\nBurgundy\n");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "CELLAR: section 1 added, Our regions\n");
  // The count in the index includes the way back: one section gives 2.
  EXPECT_EQ(dir_.read("CELLAR.W0"), " 2 \r\nOur regions\r\nReturn to the Main Menu\r\n");
  // The closing empty line is the one the reader never shows.
  EXPECT_EQ(dir_.read("CELLAR.W1"), "Bordeaux\r\nBurgundy\r\n\r\n");
}

TEST_F(WinefileInfo, LaterSectionsGoBeforeTheWayBack) {
  ASSERT_EQ(add("One", "first\n").status, kExitOk);
  ASSERT_EQ(add("Two", "second\n").status, kExitOk);
  const Outcome r = add("Three", "third\n");
  EXPECT_EQ(r.out, "CELLAR: section 3 added, Three\n");
  EXPECT_EQ(dir_.read("CELLAR.W0"), " 4 \r\nOne\r\nTwo\r\nThree\r\nReturn to the Main Menu\r\n");
  EXPECT_EQ(dir_.read("CELLAR.W2"), "second\r\n\r\n");
  EXPECT_EQ(dir_.read("CELLAR.W3"), "third\r\n\r\n");
  // The way back is number 4 in the index but has no file, so W4 must not appear.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("CELLAR.W4")));

  const Outcome listed = run({"info", set()});
  EXPECT_EQ(listed.status, kExitOk);
  EXPECT_EQ(listed.out,
            "  1  One  (CELLAR.W1, 1 line)\n"
            "  2  Two  (CELLAR.W2, 1 line)\n"
            "  3  Three  (CELLAR.W3, 1 line)\n"
            "  4  Return to the Main Menu  (the way back)\n");
}

// UTF-8 in, CP437 out; tabs to multiples of 8; CR LF or LF; a byte-order mark dropped;
// trailing blanks and empty lines at the end dropped; lines broken at blanks to 76 columns,
// a word that does not fit moved to the next line, a word longer than a line cut.
TEST_F(WinefileInfo, TextIsConvertedAndWrapped) {
  // 70 letters, a blank and 10 more make 81 columns, over 76, so the second word moves to a line
  // of its own. The 80-letter word fits no line and is cut into 76 and 4.
  const std::string long_words = std::string(70, 'a') + " bbbbbbbbbb " + std::string(80, 'c');
  // The literals are split before "C" because a hex escape takes every hex digit that follows:
  // "\xB0C" would be one escape, not a degree sign and a letter.
  EXPECT_EQ(add("Caf\xC3\xA9s",
                "\xEF\xBB\xBF"
                "Ros\xC3\xA9 at 8 \xC2\xB0"
                "C  \r\n\tTabbed\n" +
                    long_words + "\n\n\n")
                .status,
            kExitOk);
  // In code page 437, é is byte 0x82 and the degree sign 0xF8. The tab stands at the start of its
  // line, so it becomes 8 blanks.
  EXPECT_EQ(dir_.read("CELLAR.W1"),
            "Ros\x82 at 8 \xF8"
            "C\r\n        Tabbed\r\n" +
                std::string(70, 'a') + "\r\nbbbbbbbbbb\r\n" + std::string(76, 'c') + "\r\n" + std::string(4, 'c') +
                "\r\n\r\n");
  EXPECT_EQ(dir_.read("CELLAR.W0"), " 2 \r\nCaf\x82s\r\nReturn to the Main Menu\r\n");
  const Outcome listed = run({"info", set()});
  // Six lines are shown: two short ones, the a's, the b's and the two pieces of the c's. The
  // closing empty line is not counted.
  EXPECT_TRUE(listed.out.starts_with("  1  Caf\xC3\xA9s  (CELLAR.W1, 6 lines)\n")) << listed.out;
}

TEST_F(WinefileInfo, ListsNothingForAWineFileWithoutSections) {
  const Outcome r = run({"info", set()});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.out, "CELLAR: no supplementary information\n");
}

TEST_F(WinefileInfo, ListNamesAMissingSectionFile) {
  ASSERT_EQ(add("One", "first\n").status, kExitOk);
  std::filesystem::remove(dir_.file("CELLAR.W1"));
  const Outcome r = run({"info", set()});
  EXPECT_EQ(r.status, kExitProblems);
  EXPECT_EQ(r.out, "  1  One  (CELLAR.W1 is missing)\n  2  Return to the Main Menu  (the way back)\n");
  EXPECT_EQ(r.err, "winefile: CELLAR: 1 section file is missing\n");
}

// Every refusal leaves the files as they were and says where the fault is.
TEST_F(WinefileInfo, RefusesWhatTheReaderCouldNotShow) {
  // With one section present, a new one would become section 2; that is why the loop looks for
  // CELLAR.W2 beside the unchanged index.
  ASSERT_EQ(add("One", "first\n").status, kExitOk);
  const std::string index = dir_.read("CELLAR.W0");
  struct Case {
    std::string subject, text, error;
  };
  // Columns start from 1: in "price 5 €" the sign is the ninth character. Refusals about the
  // subject or the text as a whole have no line, so their messages lack the "standard input:"
  // part; a column in the subject is named in the message itself.
  const std::vector<Case> cases = {
      {"Euro", "fine\nprice 5 \xE2\x82\xAC\n",
       "winefile: standard input:2: column 9: the character \"\xE2\x82\xAC\" (U+20AC), which code page 437 does not "
       "have; nothing was added\n"},
      {"Bad", "ok\nab\xFF\n",
       "winefile: standard input:2: column 3: a byte sequence that is not UTF-8 (byte 0xFF); nothing was added\n"},
      {"Cut", "ab\xC3",
       "winefile: standard input:1: column 3: a byte sequence that is not UTF-8 (byte 0xC3); nothing was added\n"},
      {"Overlong", "\xC0\xAF",
       "winefile: standard input:1: column 1: a byte sequence that is not UTF-8 (byte 0xC0); nothing was added\n"},
      {"Bell", "ring \a\n", "winefile: standard input:1: column 6: the control character U+0007; nothing was added\n"},
      // A C1 control is named, never sent to the terminal as it is.
      {"C1",
       "a\xC2\x9B"
       "1m\n",
       "winefile: standard input:1: column 2: the character U+009B, which code page 437 does not have; nothing was "
       "added\n"},
      // A smiley is a glyph on the screen, but byte 1 to a printer.
      {"Glyph", "\xE2\x98\xBA\n",
       "winefile: standard input:1: column 1: the character \"\xE2\x98\xBA\" (U+263A), which a printer takes for a "
       "control code; nothing was added\n"},
      {"Empty", "\n  \n\n", "winefile: the text has nothing to show; nothing was added\n"},
      {"", "text\n", "winefile: the subject must begin with a character that shows; nothing was added\n"},
      {std::string(71, 's'), "text\n",
       "winefile: the subject has 71 characters; at most 70 fit the menu; nothing was added\n"},
      {"\xE2\x82\xAC", "text\n",
       "winefile: the subject holds at column 1 the character \"\xE2\x82\xAC\" (U+20AC), which code page 437 does "
       "not have; nothing was added\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    const Outcome r = add(c.subject, c.text);
    EXPECT_EQ(r.status, kExitProblems);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(dir_.read("CELLAR.W0"), index);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("CELLAR.W2")));
  }
}

TEST_F(WinefileInfo, RefusesAFullMenu) {
  ASSERT_EQ(add("Section 1", "text\n").status, kExitOk);
  // 41 sections and the way back make 42, the most an index may list. Only CELLAR.W1 exists, but
  // the refusal rests on the count in the index, not on the section files.
  std::string index = " 42 \r\n";
  for (int i = 1; i <= 41; ++i) index += "Section " + std::to_string(i) + "\r\n";
  index += "Return to the Main Menu\r\n";
  dir_.write("CELLAR.W0", index);
  const Outcome r = add("One more", "text\n");
  EXPECT_EQ(r.status, kExitProblems);
  EXPECT_EQ(r.err, "winefile: CELLAR.W0 holds 42 sections already, as many as the menu takes; nothing was added\n");
  EXPECT_EQ(dir_.read("CELLAR.W0"), index);
}

TEST_F(WinefileInfo, RefusesADamagedIndexAndAMissingWineFile) {
  // The count promises 3 subjects and only one follows. The add must refuse rather than write a
  // new index over a file it could not read fully.
  dir_.write("CELLAR.W0", " 3 \r\nOne\r\n");
  Outcome r = add("Two", "text\n");
  EXPECT_EQ(r.status, kExitProblems);
  EXPECT_EQ(
      r.err,
      "winefile: CELLAR.W0 cannot be read: the index file ends before the subject of section 3; nothing was added\n");
  EXPECT_EQ(dir_.read("CELLAR.W0"), " 3 \r\nOne\r\n");

  r = run({"info", dir_.path() + "/OTHER"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_EQ(r.err, "winefile: there is no wine file OTHER in " + dir_.path() + " (no OTHER.WNA)\n");
  r = run({"info", "add", dir_.path() + "/OTHER", "--subject", "S", "-"}, "text\n");
  EXPECT_EQ(r.status, kExitUsage);
}

// The main program holds its wine file while it runs; adding a section waits for it to end.
TEST_F(WinefileInfo, RefusesASetInUse) {
  ASSERT_EQ(add("One", "first\n").status, kExitOk);
  const std::string index = dir_.read("CELLAR.W0");
  {
    // The lock lasts to the end of the inner block, so the add after the block finds the set free.
    const SetLock held(*real_, dir_.path(), "CELLAR", SetUse::kWriting);
    const Outcome r = add("Two", "second\n");
    EXPECT_EQ(r.status, kExitProblems);
    EXPECT_EQ(r.err, "winefile: CELLAR is open in another Corklore program\n");
    EXPECT_EQ(dir_.read("CELLAR.W0"), index);
    EXPECT_EQ(run({"info", set()}).status, kExitProblems);
  }
  EXPECT_EQ(add("Two", "second\n").status, kExitOk);
}

TEST_F(WinefileInfo, BadUsage) {
  // In the fourth case "S" is the value of the option, so "-" is the one positional argument left
  // and the required two are not reached.
  const std::vector<std::vector<std::string>> cases = {
      {"info"},
      {"info", "add", set(), "-"},
      {"info", "add", set(), "--subject"},
      {"info", "add", "--subject", "S", "-"},
      {"info", "add", set(), "--subject", "S", "-", "extra"},
      {"info", "add", set(), "--colour", "red", "-"},
      {"info", set(), "extra"},
  };
  for (const auto& args : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, kExitUsage) << args.size();
    EXPECT_TRUE(r.err.ends_with("Try \"winefile --help\".\n")) << r.err;
  }
  const Outcome unreadable = run({"info", "add", set(), "--subject", "S", dir_.file("nope.txt")});
  EXPECT_EQ(unreadable.status, kExitUsage);
  EXPECT_TRUE(unreadable.err.starts_with("winefile: cannot read " + dir_.file("nope.txt"))) << unreadable.err;
}

// The section file is written before the index: a failure at either write leaves the index
// and every section the old index names as they were, and a later add succeeds.
TEST_F(WinefileInfo, FailureMidwayLeavesTheOldSupplement) {
  ASSERT_EQ(add("One", "first\n").status, kExitOk);
  const std::string index = dir_.read("CELLAR.W0");
  const std::string first = dir_.read("CELLAR.W1");
  for (int failing_write : {1, 2}) {
    SCOPED_TRACE(failing_write);
    disk_.fail_nth(failing_write, DiskOp::write_text);
    const Outcome r = add("Two", "second\n");
    // A failed write is a disk error, which passes the handlers in add and ends as status 2, not
    // as a refusal with status 1.
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_TRUE(r.err.starts_with("winefile: ")) << r.err;
    EXPECT_EQ(dir_.read("CELLAR.W0"), index);
    EXPECT_EQ(dir_.read("CELLAR.W1"), first);
    // The fault must be gone before the next round and before the last add, which has to succeed
    // on what both failures left behind.
    disk_.clear_faults();
  }
  ASSERT_EQ(add("Two", "second\n").status, kExitOk);
  EXPECT_EQ(dir_.read("CELLAR.W0"), " 3 \r\nOne\r\nTwo\r\nReturn to the Main Menu\r\n");
  EXPECT_EQ(dir_.read("CELLAR.W2"), "second\r\n\r\n");
}

// A wine file stored in small letters gets its sections in small letters too.
TEST_F(WinefileInfo, SectionsFollowTheCaseOfTheWineFile) {
  NewSetOptions options;
  options.title = "LOWER";
  TempDir other;
  create_wine_file(*real_, other.path(), "LOW", options);
  // rename throws if a file is not there, so the list must match what create_wine_file makes; .W0
  // is in it, so the index exists before any section is added.
  for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV", ".W0"}) {
    std::string lower = std::string("low") + suffix;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::rename(other.file(std::string("LOW") + suffix), other.file(lower));
  }
  // The command still names the set LOW in capitals, so finding the files must not depend on case.
  const Outcome r = run({"info", "add", other.path() + "/LOW", "--subject", "S", "-"}, "text\n");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(other.read("low.w1"), "text\r\n\r\n");
  EXPECT_EQ(other.read("low.w0"), " 2 \r\nS\r\nReturn to the Main Menu\r\n");
}

}  // namespace
}  // namespace corklore::test
