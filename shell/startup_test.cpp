/*
 * Drives the choice of a wine file with scripted keys against temporary directories and checks the
 * screens the user would see and the state that is left. A test writes its wine files, queues keys
 * on the console and calls choose(); at each key wait the fixture keeps a copy of the screen, so
 * an index into that list counts key waits, starting with the drive prompt at 0. The keys must be
 * queued before the run, since a script that runs out ends it. Expected row numbers follow from
 * the number of rows the file list takes, because the prompt and its messages are placed below it.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "testing/recording_printer.h"
#include "testing/fault_injecting_disk.h"
#include "testing/test_console.h"
#include "testing/shell_fixtures.h"

namespace corklore::test {
namespace {

using test::row_of;
using test::TempDir;
using test::WineFileShape;

// Repeats a whole string, because the rule character "═" takes several bytes in UTF-8 and the
// std::string(count, char) form can repeat one byte only.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The screen checks rely on the lengths of these two texts: 52 characters here and 22 in the next
// one. The second starts at column 10, so the cursor waits at column 10 + 22 = 32. A change of
// wording means changing those numbers too.
const std::string kDriveLine = "Enter the letter of the disk drive for the Wine file";
const std::string kCancelLine = "(or <ESC> to cancel): ";

// Drives B and C are temporary directories; D is a directory that does not exist.
class StartUp : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not in the order of this list: the
  // directories first, then the real disk, the fault-injecting disk around it, the console and
  // printer, and the state that is given them. Destruction runs the other way, so the state goes
  // while its disk and directories still exist.
  StartUp()
      : real(make_real_disk()),
        disk(*real),
        drives([this](const std::string& variable) -> std::optional<std::string> {
          // The override is looked at when the variable is asked for, not when the fixture is
          // built, so a test can point drive B at a new directory between two runs.
          if (variable == "CORKLORE_DRIVE_B") return b_path_override.empty() ? b.path() : b_path_override;
          if (variable == "CORKLORE_DRIVE_C") return c.path();
          if (variable == "CORKLORE_DRIVE_D") return b.path() + "/no-such-directory";
          return std::nullopt;
        }),
        state(console, disk, printer) {
    // Called at a key wait, with the screen as it stands before the next key acts. The copy
    // matters: later drawing must not change what was recorded.
    console.on_wait = [this](const Screen& s) { seen.push_back(s); };
  }

  // Writes through the real disk and not through `disk`, so preparing a set can neither meet an
  // injected fault nor use one up.
  void wine_file(const TempDir& dir, WineFileShape file) { test::write_wine_file(*real, dir.path(), file); }
  void plain_file(const TempDir& dir, const std::string& name) { std::ofstream(dir.path() + "/" + name) << "x"; }

  // Runs the choice of the wine file; a script that runs out ends it as the exit screen.
  Next choose() {
    // Quit is a result that no test here expects. A run that asks for more keys than were scripted
    // therefore fails a check for ExitScreen or MainMenu, instead of passing or hanging.
    try {
      return choose_wine_file(state, drives);
    } catch (const KeyScriptEnded&) { return Next{Destination::Quit, 0}; }
  }
  // The screen at the nth key wait (0-based).
  const Screen& at_wait(std::size_t n) const { return seen.at(n); }

  TempDir b, c;
  std::string b_path_override;  // drive B elsewhere than `b`, for tests of many sets
  // Owned here; `disk` keeps working on it, so it has to be declared before `disk` and outlive it.
  std::unique_ptr<Disk> real;
  FaultInjectingDisk disk;
  DriveMap drives;
  TestConsole console;
  test::RecordingPrinter printer;
  AppState state;
  std::vector<Screen> seen;
};

TEST_F(StartUp, DrivePromptRefusesAnythingButALetterAndEscapeLeadsToTheExitScreen) {
  // Four refused keys and one Escape make five key waits and four beeps. Return and the arrow key
  // are refused just as the digit and the comma are.
  console.keys({"3", ",", keys::kReturn, keys::kUp, keys::kEscape});
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  EXPECT_EQ(console.beeps(), 4);
  ASSERT_EQ(seen.size(), 5u);
  for (const Screen& s : seen) {
    EXPECT_EQ(s.text(13, 10, 52), kDriveLine);
    EXPECT_EQ(s.text(14, 10, 22), kCancelLine);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.cursor_row, 14);
    EXPECT_EQ(s.cursor_col, 32);
  }
  EXPECT_EQ(at_wait(1).text(14, 32, 1), "3");  // the refused key was written at the cursor
  // A refused key must not leave a half-chosen drive behind.
  EXPECT_EQ(state.cellar.drive_prefix, "");
}

TEST_F(StartUp, LowerCaseLetterSelectsTheDriveAndListsItsWineFiles) {
  wine_file(b, {.file_base = "CELLAR"});
  wine_file(b, {.file_base = "cellar2"});
  wine_file(b, {.file_base = "GIFTS"});
  wine_file(b, {.file_base = "OLD"});
  wine_file(b, {.file_base = "RESERVE"});
  wine_file(b, {.file_base = "A"});
  plain_file(b, "NOTES.TXT");
  plain_file(b, "MUCHTOOLONG.WNA");  // not an 8.3 name: it cannot be typed at the prompt
  plain_file(b, "TWO.DOTS.WNA");
  // Wait 0 is the drive prompt, wait 1 the name prompt, and wait 2 the drive prompt again after
  // the first Escape. The second Escape leaves for the exit screen.
  console.keys({"b", keys::kEscape, keys::kEscape});
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  EXPECT_EQ(state.cellar.drive_prefix, "B:");

  const Screen& list = at_wait(1);  // waiting for the name
  EXPECT_EQ(row_of(list, 1), "The following WINE files are on B:");
  // An empty result stands for a blank row: row_of drops the blanks at the end of a row but keeps
  // those at the start, as the check of the name field below shows.
  EXPECT_EQ(row_of(list, 2), "");
  std::vector<std::string> shown;
  // Five slots of 16 columns fill the 80-column row, so six names need two rows. A slot holds 8
  // characters of base, 4 of extension and 4 blanks.
  for (int row = 3; row <= 4; ++row)
    for (int slot = 0; slot < 5; ++slot) {
      std::string entry = list.text(row, 1 + 16 * slot, 16);
      if (entry != std::string(16, ' ')) shown.push_back(entry);
    }
  std::vector<std::string> expected = {"A       .WNA    ", "CELLAR  .WNA    ", "CELLAR2 .WNA    ",
                                       "GIFTS   .WNA    ", "OLD     .WNA    ", "RESERVE .WNA    "};
  // Sorting first makes this check independent of whether the list runs across or down; it proves
  // which names are shown, not their places.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(list.at(3, 1).attr, Attr::of(14, 1));  // List style
  // The layout below the list is fixed relative to its last row: a blank row, the rule, the
  // question, a blank row and the name field. With the list ending on row 4 the name is typed on
  // row 9; with a list of one row it would be row 8.
  EXPECT_EQ(row_of(list, 5), "");
  EXPECT_EQ(row_of(list, 6), repeat("═", 80));
  EXPECT_EQ(row_of(list, 7), "Enter the name of the WINE file you want (or <ESC> to cancel).");
  EXPECT_EQ(row_of(list, 8), "");
  EXPECT_EQ(row_of(list, 9), std::string(35, ' ') + "******** .WNA");
  EXPECT_EQ(list.cursor_row, 9);
  EXPECT_EQ(list.cursor_col, 36);

  // Escape at the name: the drive prompt is written over the list, which stays.
  const Screen& again = at_wait(2);
  EXPECT_EQ(row_of(again, 1), "The following WINE files are on B:");
  EXPECT_EQ(again.text(13, 10, 52), kDriveLine);
  EXPECT_EQ(again.text(14, 10, 22), kCancelLine);
}

TEST_F(StartUp, ListEntriesAreEightThreeNamesInCapitals) {
  // Besides the long base and the second dot, an empty base and an extension that merely begins
  // with WNA are left out. The three names that remain come back sorted after they are put into
  // capitals, so the case of the stored name does not affect the order.
  std::vector<std::string> names = {"SHORT.WNA", "cellar.wna", "Mixed.Wna", "LONGERTHAN8.WNA",
                                    "x.y.wna",   ".WNA",       "OK.WNAX"};
  EXPECT_EQ(wine_file_list_entries(names), (std::vector<std::string>{"CELLAR  .WNA", "MIXED   .WNA", "SHORT   .WNA"}));
}

TEST_F(StartUp, ManyWineFilesStillLeaveRoomForThePromptAndItsMessage) {
  // The list stops at row 18: rows 3 to 18 give 16 x 5 = 80 slots. With 90 names the last slot, at
  // column 65, is given up for the count, so 79 names are shown and 90 - 79 = 11 are counted. The
  // rule then falls on row 20, the name on row 23 and the message on row 25.
  for (int i = 0; i < 90; ++i) plain_file(b, "F" + std::to_string(100 + i) + ".WNA");
  // No key is scripted for the message, so the run ends at that wait and the last recorded screen
  // is the message itself.
  console.keys({"B"}).type("NOPE\r");
  choose();
  const Screen& s = seen.back();  // the any-key wait after the message
  EXPECT_EQ(s.text(18, 65, 16), "+ 11 more       ");
  EXPECT_EQ(row_of(s, 20), repeat("═", 80));
  EXPECT_EQ(s.text(23, 36, 4), "NOPE");
  EXPECT_EQ(s.text(25, 1, 22), "Can't find file named ");
}

TEST_F(StartUp, DriveErrorsAreReportedAndTheDriveIsAskedAgain) {
  plain_file(b, "NOTES.TXT");
  plain_file(b, "NOTADIR");
  struct Case {
    Key letter;
    std::string message;
  } cases[] = {
      {"B", "There are no WINE files on B:.  Press any key to continue:"},
      {"D", "There is a problem reading D:.  Press any key to continue:"},
  };
  for (const Case& c : cases) {
    // Both cases share one fixture, so the recorded screens have to be dropped for the indexes to
    // count from the drive prompt again.
    seen.clear();
    console.keys({c.letter, " ", keys::kEscape});
    EXPECT_EQ(choose().where, Destination::ExitScreen) << c.letter;
    ASSERT_EQ(seen.size(), 3u);
    const Screen& message = at_wait(1);
    EXPECT_EQ(row_of(message, 1), "The following WINE files are on " + c.letter + ":");
    EXPECT_EQ(row_of(message, 3), c.message);
    EXPECT_EQ(message.at(3, 1).attr, Attr::of(14, 1));  // Heading
    EXPECT_EQ(message.cursor_row, 4);
    EXPECT_EQ(message.cursor_col, 1);
    EXPECT_EQ(at_wait(2).text(13, 10, 52), kDriveLine);
    EXPECT_EQ(row_of(at_wait(2), 3), c.message);  // the prompt is written over the message screen
  }
}

TEST_F(StartUp, DriveWhoseDirectoryIsAFileCannotBeRead) {
  plain_file(b, "NOTADIR");
  // This lookup answers with the same path for whatever variable is asked for, so an arbitrary
  // letter such as E becomes a drive whose path exists but is a plain file.
  DriveMap file_as_drive([this](const std::string&) { return std::optional<std::string>(b.path() + "/NOTADIR"); });
  console.keys({"E", " ", keys::kEscape});
  try {
    choose_wine_file(state, file_as_drive);
  } catch (const KeyScriptEnded&) {}
  EXPECT_EQ(row_of(at_wait(1), 3), "There is a problem reading E:.  Press any key to continue:");
}

TEST_F(StartUp, WineFileThatCannotBeOpenedIsReportedTwoRowsBelowTheName) {
  wine_file(b, {.file_base = "CELLAR"});
  wine_file(b, {.file_base = "SHORT", .control_lines = 10});  // ends before line 11
  struct Case {
    std::string typed;
    std::string base;
  } cases[] = {
      {"missing", "MISSING"},
      {"SHORT", "SHORT"},
  };
  for (const Case& c : cases) {
    seen.clear();
    console.key("B").type(c.typed + "\r").keys({" ", keys::kEscape});
    EXPECT_EQ(choose().where, Destination::ExitScreen) << c.typed;
    // One wait for the drive, one for each character of the name, one for Return, one for the
    // message and one for the drive prompt again. For SHORT that is 1 + 5 + 1 + 1 + 1 = 9, so the
    // message is the last screen but one.
    ASSERT_EQ(seen.size(), 2u + c.typed.size() + 2u);
    const Screen& message = seen[seen.size() - 2];
    EXPECT_EQ(message.text(8, 36, 9), (c.base + "         ").substr(0, 9)) << "the name as entered";
    // The same words serve for a name that does not exist and for a control file that is too short
    // to read; the name is given in capitals however it was typed.
    EXPECT_EQ(row_of(message, 10), "Can't find file named " + c.base + " on B:.  Press any key to continue:");
    EXPECT_EQ(message.at(10, 1).attr, Attr::of(14, 1));
    EXPECT_EQ(seen.back().text(13, 10, 52), kDriveLine);
    EXPECT_EQ(state.cellar.files, nullptr);
  }
}

TEST_F(StartUp, RecordFileThatCannotBeOpenedIsReportedLikeAMissingFile) {
  wine_file(b, {.file_base = "CELLAR"});
  console.key("B").type("CELLAR\r").keys({" ", keys::kEscape});
  // The set on the disk is whole, so the failure comes from the injected fault alone. The file set
  // must not stay in the state when a part of it could not be opened.
  disk.fail_nth(1, DiskOp::open);
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  EXPECT_EQ(row_of(seen[seen.size() - 2], 10), "Can't find file named CELLAR on B:.  Press any key to continue:");
  EXPECT_EQ(state.cellar.files, nullptr);
}

TEST_F(StartUp, ChainHeadsThatCannotBeReadAreReportedLikeAMissingFile) {
  wine_file(b, {.file_base = "CELLAR"});
  console.key("B").type("CELLAR\r").keys({" ", keys::kEscape});
  // Here a read fails instead of an open, and the user is told the same and sent back to the drive
  // prompt.
  disk.fail_nth(1, DiskOp::read);
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  EXPECT_EQ(row_of(seen[seen.size() - 2], 10), "Can't find file named CELLAR on B:.  Press any key to continue:");
}

// Someone else's set holding a named pipe or a directory under one of its names: refused at
// once (an open that waited on the pipe would hang start-up for ever), the file named.
TEST_F(StartUp, FileOfTheSetThatIsNoPlainFileIsRefusedNamingIt) {
  struct Case {
    std::string name;
    bool pipe;
  };
  const Case cases[] = {{"CELLAR.W", true}, {"CELLAR.WPO", true}, {"CELLAR.WA", false}, {"CELLAR.WJ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so the pipe or directory put in place by one case cannot be
    // what the next one trips over.
    TempDir d;
    wine_file(d, {.file_base = "CELLAR", .wines = 1});
    // mkfifo and create_directory need the name to be free. remove does nothing when there is no
    // such file, so the step also serves a name the prepared set may not contain, such as the
    // journal.
    std::filesystem::remove(d.path() + "/" + c.name);
    if (c.pipe) ASSERT_EQ(::mkfifo((d.path() + "/" + c.name).c_str(), 0644), 0);
    else std::filesystem::create_directory(d.path() + "/" + c.name);
    b_path_override = d.path();
    seen.clear();
    console.key("B").type("CELLAR\r").keys({" ", keys::kEscape});
    EXPECT_EQ(choose().where, Destination::ExitScreen);
    EXPECT_EQ(row_of(seen.at(seen.size() - 2), 10), c.name + " on B: is not a plain file.  Press any key to continue:");
    EXPECT_EQ(state.cellar.files, nullptr);
  }
}

// A friend's set copied with its links kept, its inventory a link to yours: refused at
// start-up, naming the link and where it leads, and your set stays as it was.
TEST_F(StartUp, ASetLinkedIntoAnotherIsRefusedNamingTheLink) {
  wine_file(b, {.file_base = "MYCELLAR", .wines = 3});
  wine_file(b, {.file_base = "FRIEND", .wines = 1});
  const std::string mine = b.read("MYCELLAR.W");
  std::filesystem::remove(b.path() + "/FRIEND.W");
  // A relative link target is resolved from the directory that holds the link, so this leads to
  // the other set on the same drive. Being inside the drive is not enough here: one file of FRIEND
  // leads into another set while the rest are its own.
  std::filesystem::create_symlink("MYCELLAR.W", b.path() + "/FRIEND.W");
  console.key("B").type("FRIEND\r").keys({" ", keys::kEscape});
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  const Screen& refused = seen.at(seen.size() - 2);
  // The reason takes a row of its own, which moves the sentence with the key prompt from row 10 to
  // row 11.
  EXPECT_EQ(row_of(refused, 10), "FRIEND.W on B: links to MYCELLAR.W, which is not followed.");
  EXPECT_EQ(row_of(refused, 11), "The wine file FRIEND cannot be opened.  Press any key to continue:");
  EXPECT_EQ(state.cellar.files, nullptr);
  EXPECT_EQ(b.read("MYCELLAR.W"), mine);
}

TEST_F(StartUp, AControlFileThatIsNoPlainFileIsLeftOutOfTheListWithTheReason) {
  wine_file(b, {.file_base = "CELLAR"});
  ASSERT_EQ(::mkfifo((b.path() + "/PIPE.WNA").c_str(), 0644), 0);
  // A name missing from the list can still be typed, so the refusal has to happen a second time
  // when the set is opened. The reason on row 4 makes the list area one row longer, and the
  // message moves from row 10 to row 11.
  console.key("B").type("PIPE\r").keys({" ", keys::kEscape});
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  EXPECT_EQ(row_of(at_wait(1), 4), "PIPE.WNA is left out: it is not a plain file.");
  EXPECT_EQ(row_of(seen.at(seen.size() - 2), 11), "PIPE.WNA on B: is not a plain file.  Press any key to continue:");
}

// Counters no set can hold (-1 wines, a highest number of -32768 or 10,000) are damage: the
// set is not opened, so no screen shows "-1 WINES".
TEST_F(StartUp, CountersOutsideWhatASetHoldsAreReportedAsDamage) {
  struct Case {
    int entry;
    std::int16_t value;
  };
  const Case cases[] = {
      {kWineCountEntry, -1}, {kWineCountEntry, 10000}, {kHighestNumberEntry, -32768}, {kHighestNumberEntry, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entry) + " = " + std::to_string(c.value));
    TempDir d;
    wine_file(d, {.file_base = "CELLAR", .wines = 1});
    std::string heads = d.read("CELLAR.WPO");
    // Entries are numbered from 1 and take two bytes, low byte first, so entry n starts at byte 2
    // x (n - 1). The value 10000 is 0x2710 and is stored as 10 27; -1 becomes FF FF and -32768
    // becomes 00 80.
    heads[2 * (c.entry - 1)] = static_cast<char>(c.value & 0xFF);
    heads[2 * (c.entry - 1) + 1] = static_cast<char>((c.value >> 8) & 0xFF);
    d.write("CELLAR.WPO", heads);
    b_path_override = d.path();
    seen.clear();
    console.key("B").type("CELLAR\r").keys({" ", keys::kEscape});
    EXPECT_EQ(choose().where, Destination::ExitScreen);
    EXPECT_EQ(row_of(seen.at(seen.size() - 2), 10), "The wine file CELLAR is damaged.  Press any key to continue:");
    EXPECT_EQ(state.cellar.files, nullptr);
    EXPECT_EQ(d.read("CELLAR.WPO"), heads) << "nothing written";
  }
}

TEST_F(StartUp, WineFileOpenInAnotherProgramIsReportedAndTheNameAskedAgain) {
  wine_file(b, {.file_base = "DEMO", .wines = 2});
  wine_file(b, {.file_base = "OTHER", .wines = 1});
  const std::string before = b.read("DEMO.W") + b.read("DEMO.WPO");
  // Takes the lock that another running program would hold. It is kept in a pointer so that it can
  // be released in the middle of the run.
  auto other = std::make_unique<SetLock>(*real, b.path(), "DEMO", SetUse::kWriting);
  console.key("B").type("demo\r").key(" ");
  // Replaces the fixture's recorder, so it has to store the screen itself. The waits are 0 for the
  // drive, 1 to 4 for the letters, 5 for Return, 6 for the message and 7 for the name prompt
  // again. The lock is dropped at the eighth wait, before the first letter of the second try is
  // taken.
  console.on_wait = [&](const Screen& s) {
    seen.push_back(s);
    if (seen.size() == 8) other.reset();  // at the name prompt again, the other program ends
  };
  console.type("DEMO\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);

  const Screen& message = seen.at(6);
  EXPECT_EQ(row_of(message, 10), "DEMO is open in another Corklore program.  Press any key to continue:");
  EXPECT_EQ(message.at(10, 1).attr, Attr::of(14, 1));  // Heading
  EXPECT_EQ(message.cursor_row, 11);
  const Screen& again = seen.at(7);
  EXPECT_EQ(again.text(8, 36, 13), "******** .WNA") << "the name prompt, not the drive prompt";
  EXPECT_EQ(again.cursor_row, 8);
  EXPECT_EQ(again.cursor_col, 36);
  // The message has to be wiped before the name is asked for again, while the list and the
  // question above it stay as they were.
  EXPECT_EQ(row_of(again, 10), "");
  EXPECT_EQ(row_of(again, 6), "Enter the name of the WINE file you want (or <ESC> to cancel).");
  EXPECT_EQ(state.cellar.heads.wine_count(), 2);
  // Neither the refused try nor the successful opening may change the inventory or the chain
  // heads.
  EXPECT_EQ(b.read("DEMO.W") + b.read("DEMO.WPO"), before);
}

TEST_F(StartUp, TheOpenWineFileIsHeldUntilTheStateGoes) {
  wine_file(b, {.file_base = "DEMO", .wines = 1});
  console.key("B").type("DEMO\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  // Even a lock for reading is refused while the state holds the set.
  EXPECT_THROW(SetLock(*real, b.path(), "DEMO", SetUse::kReading), SetInUse);
  // Reopening must not let go of the set in between, or another program could take it during
  // recovery.
  state.cellar.files->reopen();  // as recovery does
  EXPECT_THROW(SetLock(*real, b.path(), "DEMO", SetUse::kReading), SetInUse);
  // Assigning an empty cellar destroys the old file set, and the lock goes with it; after that a
  // lock for writing is granted.
  state.cellar = OpenCellar{};  // a restart makes everything afresh
  EXPECT_NO_THROW(SetLock(*real, b.path(), "DEMO", SetUse::kWriting));
}

TEST_F(StartUp, LinksInsideTheDriveAreListedAndOpenedOthersAreLeftOutWithTheReason) {
  wine_file(b, {.file_base = "STORE", .wines = 4});
  wine_file(b, {.file_base = "REAL", .wines = 1});
  for (const auto& entry : std::filesystem::directory_iterator(b.path())) {
    const std::string name = entry.path().filename().string();
    // Links are added to the directory while it is being walked, and the walk may or may not meet
    // them. That does no harm, since their names start with DEMO and fail this test. "STORE" has
    // five letters, so substr(5) turns STORE.WNA into DEMO.WNA.
    if (name.starts_with("STORE.")) std::filesystem::create_symlink(name, b.path() + "/DEMO" + name.substr(5));
  }
  // The target is written by the next statement, so by the time the drive is listed the link leads
  // to an existing file outside the drive, unlike the link made after it.
  std::filesystem::create_symlink(c.path() + "/ELSEWHERE.WNA", b.path() + "/AWAY.WNA");
  wine_file(c, {.file_base = "ELSEWHERE"});
  std::filesystem::create_symlink("NOTHING.WNA", b.path() + "/gone.wna");
  console.key("B").type("DEMO\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  const Screen& list = at_wait(1);
  EXPECT_EQ(list.text(3, 1, 48), "DEMO    .WNA    REAL    .WNA    STORE   .WNA    ");
  EXPECT_EQ(row_of(list, 4), "AWAY.WNA is left out: it links to a file outside B:.");
  EXPECT_EQ(row_of(list, 5), "GONE.WNA is left out: it links to a file that does not exist.");
  EXPECT_EQ(row_of(list, 6), "");
  EXPECT_EQ(row_of(list, 7), repeat("═", 80));
  EXPECT_EQ(list.cursor_row, 10);
  // The four wines are those of STORE, reached through the links. A set linked as a whole to one
  // other set opens, whereas a set with a single file linked into another is refused.
  EXPECT_EQ(state.cellar.heads.wine_count(), 4);
}

TEST_F(StartUp, DriveWithOnlyLinksLeftOutSaysWhyBeforeItHasNoWineFiles) {
  std::filesystem::create_symlink(c.path() + "/ELSEWHERE.WNA", b.path() + "/AWAY.WNA");
  console.keys({"B", " ", keys::kEscape});
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  const Screen& message = at_wait(1);
  // This target is both outside the drive and absent; that it does not exist is the reason given.
  EXPECT_EQ(row_of(message, 3), "AWAY.WNA is left out: it links to a file that does not exist.");
  EXPECT_EQ(row_of(message, 4), "There are no WINE files on B:.  Press any key to continue:");
  EXPECT_EQ(message.at(4, 1).attr, Attr::of(14, 1));  // Heading
}

// Reasons stop at row 10 so that the list keeps its share of the screen: rows 3 to 9 name 7 links,
// and row 10 counts the other 30 - 7 = 23.
TEST_F(StartUp, ManyLinksLeftOutShareTheRoomOfTheList) {
  for (int i = 0; i < 30; ++i)
    std::filesystem::create_symlink("/nowhere", b.path() + "/L" + std::to_string(10 + i) + ".WNA");
  console.keys({"B", " ", keys::kEscape});
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  const Screen& message = at_wait(1);
  EXPECT_EQ(row_of(message, 3), "L10.WNA is left out: it links to a file that does not exist.");
  EXPECT_EQ(row_of(message, 9), "L16.WNA is left out: it links to a file that does not exist.");
  EXPECT_EQ(row_of(message, 10), "+ 23 more links left out.");
  EXPECT_EQ(row_of(message, 11), "There are no WINE files on B:.  Press any key to continue:");
}

TEST_F(StartUp, EmptyOrCancelledNameGoesBackToTheDrivePrompt) {
  wine_file(b, {.file_base = "CELLAR", .wines = 3});
  // Each way of cancelling must lead to the drive prompt, which is why the script gives B again
  // after it. The last Escape is then taken at the drive prompt and ends the run.
  console.keys({"B", keys::kReturn});               // empty name
  console.key("B").type("CEL").key(keys::kEscape);  // Escape with text
  console.key("B").type("CEL").key(keys::kCtrlQ);   // CTRL-Q cancels too
  console.key(keys::kEscape);
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  EXPECT_EQ(console.beeps(), 0);
  EXPECT_EQ(state.cellar.files, nullptr);
}

TEST_F(StartUp, NameTypedInSmallLettersOpensTheWineFileInCapitals) {
  wine_file(b, {.file_base = "cellar", .title = "MY CELLAR", .wines = 12});
  console.key("b").type("cellar\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  EXPECT_EQ(state.cellar.base_name, "CELLAR");
  EXPECT_EQ(state.cellar.drive_prefix, "B:");
  ASSERT_NE(state.cellar.files, nullptr);
  EXPECT_TRUE(state.cellar.files->is_open());
  EXPECT_EQ(state.cellar.files->directory(), b.path());
  EXPECT_EQ(state.cellar.control.title, "MY CELLAR");
  EXPECT_EQ(state.cellar.heads.wine_count(), 12);
  EXPECT_EQ(state.cellar.heads.highest_number(), 12);
  // The field starts as eight asterisks; the last screen, recorded just before Return, shows the
  // typed letters already in capitals.
  EXPECT_EQ(at_wait(1).text(8, 36, 8), "********");
  EXPECT_EQ(seen.back().text(8, 36, 6), "CELLAR");
}

// A change that a kill broke off leaves its journal beside the set: start-up undoes the change
// and says so once; a journal that cannot be read is reported and left alone.
TEST_F(StartUp, InterruptedChangeIsUndoneAndTheUserIsToldOnce) {
  wine_file(b, {.file_base = "CELLAR", .wines = 12});
  std::string journal;
  {
    WineFileSet files(*real, b.path(), "CELLAR");
    files.open();
    ChainHeads heads;
    files.load_chain_heads(heads);
    files.set_chain_head(heads, kWineCountEntry, 99);
    // Read while the change is still open, since the journal is there to undo it. The block then
    // ends, so that this file set is closed before start-up opens the same files, and the saved
    // journal is put back beside them.
    journal = b.read("CELLAR.WJ");  // what a kill here would leave
  }
  b.write("CELLAR.WJ", journal);
  console.key("B").type("CELLAR\r").key(" ");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  // The count is 12 again and not 99: the heads in the state have to be those loaded after the
  // undoing.
  EXPECT_EQ(state.cellar.heads.wine_count(), 12);
  const Screen& notice = seen.back();
  EXPECT_EQ(row_of(notice, 10), "An interrupted change to CELLAR was undone.  Press any key to continue:");
  EXPECT_EQ(notice.at(10, 1).attr, Attr::of(14, 1));
  EXPECT_FALSE(std::ifstream(b.path() + "/CELLAR.WJ").good());

  // The next start-up has nothing to tell.
  seen.clear();
  console.key("B").type("CELLAR\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  // One wait for the drive, six for the letters of CELLAR and one for Return make 8. A repeated
  // notice would add a ninth.
  EXPECT_EQ(seen.size(), 8u) << "a key wait for the drive and one for each key of the name, no more";

  b.write("CELLAR.WJ", "not a journal at all");
  const std::string heads_before = b.read("CELLAR.WPO");
  console.key("B").type("CELLAR\r").keys({" ", keys::kEscape});
  EXPECT_EQ(choose().where, Destination::ExitScreen);
  EXPECT_EQ(row_of(seen[seen.size() - 2], 10),
            "An interrupted change to CELLAR cannot be undone.  Press any key to continue:");
  // A journal that makes no sense must neither be deleted nor applied, because it may be the only
  // trace of the interrupted change.
  EXPECT_EQ(b.read("CELLAR.WJ"), "not a journal at all");
  EXPECT_EQ(b.read("CELLAR.WPO"), heads_before);
}

// A printer setup broken off after the control file was replaced: start-up puts the control
// file back, and the printer line ending follows the flags as they are put back.
TEST_F(StartUp, AnUndonePrinterSetupGivesBackItsPrinterLineEnding) {
  wine_file(b, {.file_base = "CELLAR", .wines = 3});
  std::string journal;
  {
    WineFileSet files(*real, b.path(), "CELLAR");
    files.open();
    ControlSettings control = files.read_control();
    ASSERT_EQ(control.line_feed_flag, 'Y');
    control.line_feed_flag = 'N';
    // The change has to begin before the control file is written, so that the journal holds the
    // old contents. It is copied before the commit, which finishes the change with N in the
    // control file; putting the copy back gives the state a kill would leave.
    files.begin_change();
    files.write_control(control);
    journal = b.read("CELLAR.WJ");  // what a kill here would leave
    files.commit_change();
  }
  b.write("CELLAR.WJ", journal);
  console.key("B").type("CELLAR\r").key(" ");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  EXPECT_EQ(state.cellar.control.line_feed_flag, 'Y');
  // N would give "\n". An empty ending therefore shows that it was worked out from the restored
  // control file and not from the one found at the start.
  EXPECT_EQ(state.cellar.printer_line_ending, "") << "the printer feeds the paper by itself again";
}

TEST_F(StartUp, AfterAnErrorAnotherDriveAndFileCanBeChosen) {
  wine_file(c, {.file_base = "CELLAR", .wines = 5});
  console.key("B").key(" ");  // no wine files on B
  console.key("C").type("CELLAR\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  EXPECT_EQ(state.cellar.drive_prefix, "C:");
  EXPECT_EQ(state.cellar.heads.wine_count(), 5);
}

TEST_F(StartUp, LineFeedFlagSetsThePrinterLineEnding) {
  struct Case {
    char flag;
    std::string ending;
  } cases[] = {{'N', "\n"}, {'Y', ""}};
  for (const Case& c : cases) {
    wine_file(b, {.file_base = "CELLAR", .line_feed_flag = c.flag});
    // A value that neither flag produces, so that the empty ending expected for Y proves an
    // assignment was made.
    state.cellar.printer_line_ending = "unset";
    console.key("B").type("CELLAR\r");
    EXPECT_EQ(choose().where, Destination::MainMenu);
    EXPECT_EQ(state.cellar.printer_line_ending, c.ending) << c.flag;
  }
}

TEST_F(StartUp, NoticeHolderInTheControlFileShowsTheNoticeScreen) {
  wine_file(
      b,
      {.file_base = "CELLAR", .title = "THE VINTNER'S CELLAR", .notice_holder = "Ann Vintner", .notice_year = "1987"});
  console.key("B").type("CELLAR\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  const Screen& s = console.screen();  // nothing waits on it: it is what the menu draws over
  EXPECT_EQ(row_of(s, 1), "");
  // Lines are centred in 80 columns with an odd remainder rounded up: this title has 20 characters
  // and gets (80 - 20) / 2 = 30 blanks, while the 11 characters on row 14 get 34.5, rounded to 35.
  EXPECT_EQ(row_of(s, 3), std::string(30, ' ') + "THE VINTNER'S CELLAR");
  EXPECT_EQ(s.at(3, 31).attr, Attr::of(15, 1));  // Bright
  EXPECT_EQ(row_of(s, 12), std::string(30, ' ') + "Copyright (C) 1987 by");
  EXPECT_EQ(row_of(s, 14), std::string(35, ' ') + "Ann Vintner");
  EXPECT_EQ(row_of(s, 16), std::string(31, ' ') + "All Rights Reserved");
  EXPECT_FALSE(s.cursor_visible);
  EXPECT_GT(console.presents(), 0);  // shown at once, before the set is opened
}

TEST_F(StartUp, EmptyNoticeHolderShowsNoNoticeScreen) {
  // A year alone does not bring up the notice; without a holder the file list is still on the
  // screen when the menu is reached.
  wine_file(b, {.file_base = "CELLAR", .notice_year = "1987"});
  console.key("B").type("CELLAR\r");
  EXPECT_EQ(choose().where, Destination::MainMenu);
  EXPECT_EQ(row_of(console.screen(), 1), "The following WINE files are on B:");
}

TEST_F(StartUp, WholeStartUpAsksColourAndDateThenTheDrive) {
  wine_file(b, {.file_base = "CELLAR", .wines = 2});
  state.cellar.base_name = "LEFTOVER";
  // The colour question takes y, the date takes an empty Return and the drive prompt takes B, so
  // the drive prompt is wait 2. start_up is called without the guard of choose(), so running out
  // of keys would fail the test with an exception.
  console.keys({"y", keys::kReturn, "B"}).type("CELLAR\r");
  EXPECT_EQ(start_up(state, drives).where, Destination::MainMenu);
  EXPECT_TRUE(console.colour_mode);
  EXPECT_EQ(state.today, "");
  EXPECT_EQ(at_wait(0).text(3, 18, 38), "Are you using a color monitor? (Y/N): ");
  const Screen& drive = at_wait(2);
  EXPECT_EQ(drive.text(13, 10, 52), kDriveLine);
  // The drive question covers columns 10 to 61; the columns from 62 on would still show the title
  // screen if the area had not been cleared.
  EXPECT_EQ(drive.text(13, 62, 13), std::string(13, ' ')) << "the prompt area was blanked";
  EXPECT_EQ(state.cellar.base_name, "CELLAR");
}

}  // namespace
}  // namespace corklore::test
