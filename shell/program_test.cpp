/*
 * Drives run_program through whole runs, in nearly all cases with the real start-up, on a
 * temporary directory that stands for drive B. Tests put their own routines at chosen
 * destinations, which return the next destination or throw, and the loop is judged by the keys
 * used, the screens shown and the state left behind. at_wait is called at key waits and is where a
 * test looks at the screen or takes the disk away. Scripts follow a fixed order: start_keys(),
 * menu choices, one key for each data-disk prompt, then 7 and N to leave.
 */
#include "shell/program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "testing/fault_injecting_disk.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "shell/destinations.h"
#include "testing/shell_fixtures.h"
#include "shell/startup.h"

namespace corklore::test {
namespace {

using test::row_of;

const std::string kColourQuestion = "Are you using a color monitor? (Y/N): ";
const std::string kCellarHeader = "FILE: CELLAR ----  12  WINES";

// A test console that can also fail the way a terminal that went away would: with a
// run-time error from every key wait once the script is used up (and, should the program
// keep asking, with the end of the script after a hundred of them).
class ScriptConsole : public TestConsole {
 public:
  Key wait_key() override {
    // The order of the conditions matters: the counter moves only when failing is switched on and
    // the script is used up, so it counts failed waits alone. At the 101st such wait the base
    // class takes over, which stops a program that would go on asking.
    if (fail_when_script_ends && keys_left() == 0 && ++failed_waits <= 100)
      throw std::runtime_error("the terminal is gone");
    return TestConsole::wait_key();
  }
  bool fail_when_script_ends = false;
  int failed_waits = 0;
};

// The program on drive B = a temporary directory holding CELLAR with 12 wines. Start-up is
// the real one; tests add routines for destinations to drive the loop.
class Program : public ::testing::Test {
 protected:
  // The drive lookup calls drive_b(), which needs `dir`, and the standard routines are made from
  // `drives`. The order in which the members are declared has to keep both ready in time.
  Program()
      : real(make_real_disk()),
        disk(*real),
        drives([this](const std::string& v) -> std::optional<std::string> {
          if (v == "CORKLORE_DRIVE_B") return drive_b();
          return std::nullopt;
        }),
        routines(standard_routines(drives)) {
    std::filesystem::create_directory(drive_b());
    // The files are written through the real disk, not the fault-injecting one, and after their
    // directory has been made.
    test::write_wine_file(*real, drive_b(), {.file_base = "CELLAR", .wines = 12});
    // This hook is set once and passes the screen on, so the waits are counted whatever a test
    // later puts in at_wait, or when it puts nothing there.
    console.on_wait = [this](const Screen& s) {
      ++waits;
      if (at_wait) at_wait(s);
    };
  }
  std::string drive_b() const { return dir.path() + "/b"; }
  // Answers start-up in its own order: the colour question, the title and date screen, the drive,
  // the file name. The name must end with Return, as any other end of the field goes back to the
  // drive prompt.
  void start_keys() { console.keys({"Y", keys::kReturn, "B"}).type("CELLAR\r"); }

  // Runs until the script ends (true) or the program ends (false).
  bool run_until_script_ends() {
    try {
      // The status is stored only when the program returns, so it stays -1 when the script runs
      // out first.
      exit_status = run_program(console, disk, printer, routines, state);
      return false;
    } catch (const KeyScriptEnded&) { return true; }
  }
  static bool shows_menu(const Screen& s) { return s.text(4, 37, 9) == "MAIN MENU"; }
  static bool shows_disk_prompt(const Screen& s) {
    return s.text(1, 21, 37) == "Insert the Wine DATA disk in DRIVE B:";
  }

  // Declared first and so destroyed last: the directory outlives the state and the files it may
  // still hold open.
  test::TempDir dir;
  std::unique_ptr<Disk> real;
  FaultInjectingDisk disk;
  DriveMap drives;
  ScriptConsole console;
  test::RecordingPrinter printer;
  // Filled by run_program and still there when it returns or throws, so tests can read what the
  // run left.
  std::optional<AppState> state;
  ShellRoutines routines;
  std::function<void(const Screen&)> at_wait;
  int waits = 0;
  int exit_status = -1;
};

TEST_F(Program, EscapeAtTheDrivePromptThenNoEndsTheRun) {
  // Escape makes start-up return the exit screen, so the main menu is never shown; the last N
  // answers the exit screen.
  console.keys({"N", keys::kReturn, keys::kEscape, "N"});
  EXPECT_FALSE(run_until_script_ends());
  EXPECT_EQ(exit_status, 0);
  EXPECT_EQ(console.screen().text(6, 37, 8), "CORKLORE");
}

TEST_F(Program, StartUpLeadsToTheMainMenuAndSevenToTheExitScreen) {
  start_keys();
  console.keys({"0", "8", "7", "N"});
  EXPECT_FALSE(run_until_script_ends());
  EXPECT_EQ(exit_status, 0);
  EXPECT_EQ(console.beeps(), 2);
  // The file set object is still in the state after the run, but its files have been closed on the
  // way out.
  EXPECT_FALSE(state->cellar.files->is_open());
}

TEST_F(Program, YesAtTheExitScreenStartsAfreshFromTheColourQuestion) {
  routines.destinations[Destination::StartSearch] = [](AppState& s, const Next&) {
    // Leaves traces in the memory and the form so that a restart which kept the old state would be
    // seen.
    s.memory.marked.push_back(4);
    s.form.mode = ModeLetter::FoundWine;
    return Next{Destination::ExitScreen, 0};
  };
  start_keys();
  console.keys({"1", "Y"});
  // Y leads to Restart, which builds a new state and runs start-up again. The script ends at its
  // first question, before a drive or a name is entered, so the values below are those of a fresh
  // state.
  EXPECT_TRUE(run_until_script_ends());
  EXPECT_EQ(console.screen().text(3, 18, 38), kColourQuestion);
  EXPECT_TRUE(state->memory.marked.empty());
  EXPECT_EQ(state->cellar.files, nullptr);
  EXPECT_EQ(state->cellar.base_name, "");
  EXPECT_EQ(state->cellar.drive_prefix, "");
  EXPECT_EQ(state->cellar.heads.wine_count(), 0);
  EXPECT_EQ(state->form.mode, ModeLetter::Search);
}

TEST_F(Program, FunctionsReturnToTheMenuAndALongRunKeepsAFlatStack) {
  std::uintptr_t first = 0, last = 0;
  int calls = 0;
  routines.destinations[Destination::StartSearch] = [&](AppState&, const Next&) {
    int here = 0;
    // The address of a local shows how deep the stack is. If each return to the menu were a nested
    // call, the 2000th address would differ from the first.
    auto address = reinterpret_cast<std::uintptr_t>(&here);
    if (calls++ == 0) first = address;
    last = address;
    return Next{Destination::MainMenu, 0};
  };
  start_keys();
  for (int i = 0; i < 2000; ++i) console.key("1");
  console.keys({"7", "N"});
  EXPECT_FALSE(run_until_script_ends());
  EXPECT_EQ(calls, 2000);
  EXPECT_EQ(first, last);
}

TEST_F(Program, ChoiceHandsTheWineNumberOnThroughTheLoop) {
  int shown = 0;
  routines.destinations[Destination::StartSearch] = [](AppState&, const Next&) {
    return Next{Destination::ShowWineByNumber, 7};
  };
  routines.destinations[Destination::ShowWineByNumber] = [&](AppState&, const Next& arrived) {
    // The 7 returned by the search routine becomes the loop's current Next, which is passed to
    // this routine unchanged.
    shown = arrived.wine;
    return Next{Destination::MainMenu, 0};
  };
  start_keys();
  console.keys({"1", "7", "N"});
  EXPECT_FALSE(run_until_script_ends());
  EXPECT_EQ(shown, 7);
}

TEST_F(Program, DestinationWithoutARoutineGoesBackToTheMenu) {
  routines.destinations.erase(Destination::PrinterMenu);  // nothing behind it here
  routines.destinations[Destination::StartSearch] = [](AppState&, const Next&) {
    return Next{Destination::PrinterMenu, 0};
  };
  start_keys();
  console.keys({"1", "7", "N"});
  EXPECT_FALSE(run_until_script_ends());
  // The beep belongs to a choice refused by the menu. Here the destination comes from a routine,
  // so the loop silently shows the menu instead.
  EXPECT_EQ(console.beeps(), 0);
}

TEST_F(Program, DiskRemovedDuringAFunctionAsksForTheDiskUntilItIsBack) {
  WineRecord wine;
  int reads = 0;
  routines.destinations[Destination::StartSearch] = [&](AppState& s, const Next&) {
    ++reads;
    s.cellar.files->read_wine(1, wine);
    return Next{Destination::MainMenu, 0};
  };
  int prompts = 0;
  at_wait = [&](const Screen& s) {
    if (shows_disk_prompt(s)) {
      ++prompts;
      EXPECT_EQ(s.at(1, 37).attr, Attr::of(20, 7)) << "DATA in the Alert style";
      EXPECT_EQ(s.at(1, 41).attr, Attr::of(15, 1));
      EXPECT_EQ(row_of(s, 1), std::string(20, ' ') + "Insert the Wine DATA disk in DRIVE B:");
      EXPECT_EQ(row_of(s, 3), std::string(20, ' ') + "and press any key:");
      EXPECT_EQ(s.cursor_row, 3);
      EXPECT_EQ(s.cursor_col, 40);
      // The first two keys meet a missing disk, so reopening fails and prompts again. The disk
      // returns during the third wait, before its key is taken, and that reopening succeeds.
      if (prompts == 3) disk.set_removed(false);  // the disk is back before the third key
    }
  };
  start_keys();
  console.keys({"1", " ", " ", " ", "7", "N"});
  // Take the disk out once the main menu is up.
  auto take_out = at_wait;
  // The earlier watcher is copied and called from the new one; calling at_wait itself here would
  // never end. The check on `reads` takes the disk out only at the first menu, not at the one
  // after the recovery.
  at_wait = [&, take_out](const Screen& s) {
    if (shows_menu(s) && reads == 0) disk.set_removed(true);
    take_out(s);
  };
  const int beeps_before = console.beeps();
  EXPECT_FALSE(run_until_script_ends());
  EXPECT_EQ(prompts, 3);
  EXPECT_EQ(console.beeps() - beeps_before, 3);  // one beep per prompt
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(exit_status, 0);
}

TEST_F(Program, AfterRecoveryTheMenuShowsTheWinesKeptInMemory) {
  routines.destinations[Destination::StartSearch] = [](AppState& s, const Next&) -> Next {
    throw DiskError("drive not ready");
  };
  std::vector<std::string> headers;
  at_wait = [&](const Screen& s) {
    if (shows_menu(s)) headers.push_back(row_of(s, 1));
  };
  start_keys();
  console.keys({"1"});
  // While the disk is out, the chain-head file changes behind the program's back: the table
  // in memory is kept, not read again.
  routines.destinations[Destination::StartSearch] = [this](AppState&, const Next&) -> Next {
    // The real disk takes this write, so the files on drive B now say 99 wines while the table in
    // memory still says 12.
    test::write_wine_file(*real, drive_b(), {.file_base = "CELLAR", .wines = 99});
    throw DiskError("drive not ready");
  };
  console.keys({" ", "7", "N"});
  EXPECT_FALSE(run_until_script_ends());
  // One header is from before the error and one from after it. Reopening finds no change to undo,
  // so it does not load the table again.
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0], std::string(25, ' ') + kCellarHeader);
  EXPECT_EQ(headers[1], std::string(25, ' ') + kCellarHeader);
  EXPECT_EQ(state->cellar.heads.wine_count(), 12);
}

TEST_F(Program, AnyOtherRunTimeErrorIsRecoveredTheSameWay) {
  int calls = 0;
  routines.destinations[Destination::StartSearch] = [&](AppState&, const Next&) -> Next {
    // Only the first call fails. The second 1 in the script shows that the same function can be
    // used again after the recovery.
    if (calls++ == 0) throw std::out_of_range("wine number 0 outside 1..9999");
    return Next{Destination::MainMenu, 0};
  };
  bool prompted = false;
  at_wait = [&](const Screen& s) { prompted = prompted || shows_disk_prompt(s); };
  start_keys();
  console.keys({"1", " ", "1", "7", "N"});
  EXPECT_FALSE(run_until_script_ends());
  EXPECT_TRUE(prompted);
  EXPECT_EQ(calls, 2);
}

class RecordingFaultLog : public FaultLog {
 public:
  void record(const std::string& report) noexcept override { reports.push_back(report); }
  std::vector<std::string> reports;
};

// A fault leaves its text, the operation and the screen in the log before the recovery; a
// disk error, which the recovery is for, leaves nothing.
TEST_F(Program, AnUnexpectedErrorIsLoggedWithTheScreenAndTheOperationBeforeTheRecovery) {
  RecordingFaultLog log;
  int calls = 0;
  routines.destinations[Destination::ShowWineByNumber] = [&](AppState& s, const Next&) -> Next {
    // The first call draws a screen and throws a fault; the second throws a disk error, which must
    // add no report.
    if (calls++ == 1) throw DiskError("drive not ready");
    s.console.clear_screen();
    s.console.locate(12, 30);
    // Byte C9 is the corner ╔ in code page 437, and the report has to show it as UTF-8. Two
    // characters from column 30 leave the cursor at column 32.
    s.console.print("X\xC9");
    // The line break in the message must come out as a blank, so that the error text stays on one
    // line of the report.
    throw std::out_of_range("wine number 0\noutside 1..9999");
  };
  routines.destinations[Destination::StartSearch] = [](AppState&, const Next&) {
    // When the routine throws, the loop's Next still holds this value, which is how the report can
    // name wine 7.
    return Next{Destination::ShowWineByNumber, 7};
  };
  // 99 means that no prompt has been seen yet, so only the count at the first prompt is kept.
  std::size_t reports_at_prompt = 99;
  at_wait = [&](const Screen& s) {
    if (shows_disk_prompt(s) && reports_at_prompt == 99) reports_at_prompt = log.reports.size();
  };
  start_keys();
  console.keys({"1", " ", "1", " ", "7", "N"});
  exit_status = run_program(console, disk, printer, routines, state, &log);
  EXPECT_EQ(exit_status, 0);
  EXPECT_EQ(reports_at_prompt, 1u) << "logged before the data-disk prompt";
  ASSERT_EQ(log.reports.size(), 1u);
  std::string expected =
      "unexpected error: wine number 0 outside 1..9999\n"
      "during: showing wine 7\n"
      "screen (cursor at row 12, column 32):\n";
  // Each of the 25 rows gives one line without trailing blanks, so an empty row is a bare line
  // break.
  for (int row = 1; row <= 25; ++row) expected += row == 12 ? std::string(29, ' ') + "X╔\n" : "\n";
  EXPECT_EQ(log.reports[0], expected);
}

TEST_F(Program, DataDirectoryMovedAwayAndBackOnTheRealDisk) {
  routines.destinations[Destination::StartSearch] = [](AppState& s, const Next&) {
    WineRecord wine;
    s.cellar.files->read_wine(1, wine);
    return Next{Destination::MainMenu, 0};
  };
  const std::string away = dir.path() + "/away";
  int prompts = 0;
  at_wait = [&](const Screen& s) {
    // The menu comes up again after the recovery; testing `prompts` keeps the directory from being
    // moved a second time.
    if (shows_menu(s) && prompts == 0) std::filesystem::rename(drive_b(), away);           // disk out
    // The counter moves only when the prompt is on screen. The first key therefore still finds no
    // directory, and the second finds it back.
    if (shows_disk_prompt(s) && ++prompts == 2) std::filesystem::rename(away, drive_b());  // back in
  };
  std::vector<std::string> headers;
  auto watch = at_wait;
  at_wait = [&, watch](const Screen& s) {
    watch(s);
    if (shows_menu(s)) headers.push_back(row_of(s, 1));
  };
  start_keys();
  console.keys({"1", " ", " ", "7", "N"});
  EXPECT_FALSE(run_until_script_ends());
  EXPECT_EQ(prompts, 2);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1], std::string(25, ' ') + kCellarHeader);
}

TEST_F(Program, ErrorBeforeTheSetIsOpenIsNotRecovered) {
  routines.start_up = [](AppState&) -> Next { throw std::runtime_error("broken start"); };
  // Recovery is armed only after start-up has returned, so the loop throws this error on to its
  // caller.
  EXPECT_THROW(run_program(console, disk, printer, routines, state), std::runtime_error);
}

TEST_F(Program, EndOfAKeyScriptPassesThroughTheRecoveryUntouched) {
  routines.destinations[Destination::StartSearch] = [](AppState&, const Next&) -> Next {
    throw DiskError("drive not ready");
  };
  start_keys();
  console.key("1");
  // The script has no key for the data-disk prompt. An exception from that wait disarms the
  // recovery and leaves the loop, so the prompt is the last screen.
  EXPECT_TRUE(run_until_script_ends());
  EXPECT_TRUE(shows_disk_prompt(console.screen()));
}

TEST_F(Program, ConsoleThatCanNoLongerReadKeysEndsTheRunInsteadOfPromptingForEver) {
  console.fail_when_script_ends = true;
  start_keys();
  // The menu's key wait fails: that error is recovered like any other, but the data-disk
  // prompt's own wait fails too, and that ends the run.
  EXPECT_THROW(run_program(console, disk, printer, routines, state), std::runtime_error);
  EXPECT_TRUE(shows_disk_prompt(console.screen()));
  // One failure is the menu's wait, which is recovered, and the other the prompt's, which is not.
  // A higher count would mean that the loop had prompted again.
  EXPECT_EQ(console.failed_waits, 2);
}

}  // namespace
}  // namespace corklore::test
