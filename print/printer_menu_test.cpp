// The printer menu: its screen, the entry, the index switches, leaving it, and what a printer
// failure during a run does.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "testing/print_fixture.h"
#include "testing/print_keys.h"

namespace corklore::test {
namespace {

// Each test starts from a new kCellar wine file; a test that needs other settings calls create
// again with them before it runs the menu.
class PrinterMenuTest : public PrintFixture {
 protected:
  void SetUp() override { create(kCellar); }
};

TEST_F(PrinterMenuTest, MenuScreen) {
  // An empty script runs out at the menu's first read, so the menu just drawn is left on the
  // screen to be examined.
  run_menu("");
  const std::vector<std::string> expected = {
      "                                  PRINTER MENU",
      "",
      "              ╔════════════════════════════════════════════════╗",
      "              ║                                                ║",
      "              ║    1.  Print Wines Alphabetized by             ║",
      "              ║          Name (Appellation and Producer)       ║",
      "              ║    2.  Print Wines Alphabetized by Producer    ║",
      "              ║    3.  Print Wines Sorted by Type,             ║",
      "              ║          Country, and Region                   ║",
      "              ║    4.  Print Wines Sorted by Vintage           ║",
      "              ║    5.  Print Marked Wines                      ║",
      "              ║    6.  Print Wines in Order of Entry           ║",
      "              ║    7.  Print Blank Tasting Forms -- 37 lines   ║",
      "              ║    8.  Clear Marked Wines                      ║",
      "              ║    9.  Change Printer Setup                    ║",
      "              ║   10.  Return to the Main Menu                 ║",
      "              ║   11.  Exit the Program                        ║",
      "              ║                                                ║",
      "              ╚════════════════════════════════════════════════╝",
      "",
      "                   Select a number from 1 to 11: **",
  };

  // Screen rows count from 1 and the vector from 0: the prompt on row 21 is compared with
  // expected[20].
  for (int r = 1; r <= static_cast<int>(expected.size()); ++r) EXPECT_EQ(row(r), expected[r - 1]) << "row " << r;
  // Column 35 holds the first letter of the title, after 34 blanks. The next two positions are the
  // 1 of the first entry and the first letter of the prompt.
  EXPECT_EQ(console_.screen().at(1, 35).attr, Attr::of(4, 7));    // Title style
  EXPECT_EQ(console_.screen().at(5, 20).attr, Attr::of(15, 1));   // Bright
  EXPECT_EQ(console_.screen().at(21, 20).attr, Attr::of(14, 1));  // Prompt
  EXPECT_EQ(state_.form.mode, ModeLetter::Print);
}

TEST_F(PrinterMenuTest, NumbersOutsideTheMenuRingTheBell) {
  // The nearest numbers on both sides of 1 to 11, then letters, an empty entry and a number far
  // above the range.
  for (const char* keys : {"0|", "12|", "AB|", "|", "99|"}) {
    SCOPED_TRACE(keys);
    // The console adds up its beeps over the whole loop, so each entry is judged by the
    // difference.
    const int before = console_.beeps();
    run_menu(keys);
    EXPECT_EQ(console_.beeps() - before, 1);
    EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
  }
}

TEST_F(PrinterMenuTest, LeavingForTheMainMenuOrTheExitScreen) {
  EXPECT_EQ(run_menu("10|")->where, Destination::MainMenu);
  EXPECT_EQ(run_menu("11|")->where, Destination::ExitScreen);
}

TEST_F(PrinterMenuTest, EachShowingEmptiesTheWineAndForgetsTheHeading) {
  // Values are planted first, so that the checks below can pass only if showing the menu clears
  // them.
  state_.wine[field::kProducer] = "LEFT OVER";
  state_.wine[field::kComment1] = "LEFT OVER";
  state_.print.print_heading = true;
  run_menu("");
  EXPECT_EQ(state_.wine[field::kProducer], "");
  EXPECT_EQ(state_.wine[field::kComment1], "");
  EXPECT_FALSE(state_.print.print_heading);
}

TEST_F(PrinterMenuTest, AnIndexSwitchedOffIsNotUsed) {
  ControlSettings settings;
  // The 0 at position 2 switches off the Producer order, the one entry 2 asks for.
  settings.index_on = {0, 1, 0, 1, 1};
  create(kCellar, settings);
  run_menu("2|");
  EXPECT_EQ(row(1), "Sorry, the Producer Index is not used in this data file.");
  run_menu("X");
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
  // The refusal comes before anything reaches the printer.
  EXPECT_TRUE(printer_.bytes().empty());
}

TEST_F(PrinterMenuTest, WithoutAPrinterRunsGoToTheScreenAndBlankFormsDoNothing) {
  ControlSettings settings;
  settings.printer_flag = 'N';
  create(kCellar, settings);
  // Blank forms: straight back to the menu, no key read.
  run_menu("7|");
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
  EXPECT_EQ(console_.keys_left(), 0u);
  // Layouts 4 and 5 are refused like any other wrong key; no destination is asked.
  std::vector<Screen> waits;
  console_.on_wait = [&waits](const Screen& s) { waits.push_back(s); };
  PrinterRun run;
  run.printer = false;
  run.destination = 0;
  run.layout = '1';
  // Entry 6, wines 2 to 2, the refused 4 and 5, then the run's own answers with layout 1. The
  // final X cancels at the continue-or-cancel prompt, where only RETURN goes on.
  run_menu("6|2|2|45" + run.keys() + "X");
  bool instructions = false;
  for (const Screen& s : waits) {
    EXPECT_EQ(s.row_utf8(1).find("(P)rinter or (S)creen?"), std::string::npos);
    if (s.row_utf8(16).find("INSTRUCTIONS FOR CONTROLLING OUTPUT") != std::string::npos) {
      instructions = true;
      EXPECT_EQ(s.row_utf8(14).find("Printer must be on!"), std::string::npos);
    }
  }
  EXPECT_TRUE(instructions);
  // The wine on the screen, waiting at the continue-or-cancel prompt.
  ASSERT_GE(waits.size(), 2u);
  // The last wait is the menu's, where the script ran out; the one before it is the prompt that X
  // answered.
  const Screen& shown = waits[waits.size() - 2];
  EXPECT_EQ(shown.text(1, 11, 25), "Wine #  2  in File CELLAR");
  EXPECT_EQ(trimmed_row(shown, 21), std::string(20, ' ') + "Press <RETURN> to continue, any other");
  EXPECT_TRUE(printer_.bytes().empty());
}

// A printer failure at the first, a middle or the last line of a run: "The printer is not
// turned on.", the any-key prompt, the printer menu; what was printed stays printed, and
// nothing else changes.
TEST_F(PrinterMenuTest, APrinterFailureEndsTheRunWithTheMessage) {
  const std::string keys = std::string("6|1|13|") + PrinterRun{}.keys();
  // A run without faults comes first: it gives the number of writes, from which the failing ones
  // are chosen, and the complete paper to compare with.
  run_menu(keys);
  const int writes = printer_faults_.writes();
  // With more than 100 writes, the first, the middle and the last are three different points of
  // the run.
  ASSERT_GT(writes, 100);
  const std::vector<std::string> whole = paper();

  for (const int failing : {1, writes / 2, writes}) {
    SCOPED_TRACE(failing);
    // Only this pass's lines may be on the paper when it is compared with the start of the whole
    // run.
    printer_.jobs.clear();
    const auto before = set_files();
    const int beeps = console_.beeps();
    Screen message;
    // The message has to be caught while it waits for its key, because X then brings the menu back
    // in its place.
    console_.on_wait = [&message](const Screen& s) {
      if (s.row_utf8(1).find("The printer is not turned on.") != std::string::npos) message = s;
    };
    printer_faults_.fail_from(failing);
    run_menu(keys + "X");
    printer_faults_.clear();

    EXPECT_EQ(trimmed_row(message, 1), std::string(26, ' ') + "The printer is not turned on.");
    EXPECT_EQ(message.at(1, 27).attr, Attr::of(14, 1));  // Heading style
    // Row 2 carries the error's own text below the fixed message.
    EXPECT_EQ(trimmed_row(message, 2), std::string(24, ' ') + "printer fault injected by a test");
    EXPECT_EQ(trimmed_row(message, 14), std::string(26, ' ') + "Press any key to continue:");
    EXPECT_EQ(console_.beeps() - beeps, 1);
    EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
    const std::vector<std::string> printed = paper();
    // Each write is one line of paper and the failing one leaves nothing: failing at write 1
    // expects empty paper, failing at the last write expects every line but the last.
    EXPECT_EQ(printed, std::vector<std::string>(whole.begin(), whole.begin() + (failing - 1)));
    EXPECT_EQ(set_files(), before);
  }
}

TEST_F(PrinterMenuTest, AFailureAtTheEndOfTheJobIsAPrinterFailureToo) {
  // Accepts every line and fails only when the job is handed over, so the error does not come from
  // writing a line.
  class FailingAtEnd : public Printer {
   public:
    void write(std::string_view) override {}
    void end_job() override { throw PrinterError(PrinterCondition::device_fault, "spooler failed"); }
  } failing;
  // The printer is given to AppState when it is constructed, so another printer needs another
  // state. The open files are moved into it, which leaves state_ without them: the fixture's own
  // state cannot run the menu after this.
  AppState state(console_, *disk_, failing);
  state.cellar.control = state_.cellar.control;
  state.cellar.heads = state_.cellar.heads;
  state.cellar.files = std::move(state_.cellar.files);
  script(console_, std::string("6|1|1|") + PrinterRun{}.keys());
  // No key is scripted for the any-key prompt, so the script runs out there with the message still
  // on row 1; the exception that reports this is expected.
  try {
    printer_menu(state);
  } catch (const KeyScriptEnded&) {}
  EXPECT_NE(row(1).find("The printer is not turned on."), std::string::npos);
}

// Any other error is not the printer's: it leaves the menu for the shell's recovery, the job
// under way handed over first.
TEST_F(PrinterMenuTest, OtherErrorsPassToTheRecovery) {
  // Throws an error that is not a PrinterError at the first line, and counts how often the job is
  // ended.
  class Broken : public Printer {
   public:
    void write(std::string_view) override { throw std::runtime_error("not a printer condition"); }
    void end_job() override { ++ended; }
    int ended = 0;
  } broken;
  AppState state(console_, *disk_, broken);
  state.cellar.control = state_.cellar.control;
  state.cellar.heads = state_.cellar.heads;
  state.cellar.files = std::move(state_.cellar.files);
  script(console_, std::string("6|1|1|") + PrinterRun{}.keys());
  EXPECT_THROW(printer_menu(state), std::runtime_error);
  // The job is ended exactly once, although its first line already failed.
  EXPECT_EQ(broken.ended, 1);
  EXPECT_EQ(row(1).find("The printer is not turned on."), std::string::npos);
}

// A slow spooler takes the first line only once the instructions are on the screen.
TEST_F(PrinterMenuTest, TheInstructionsAreOnTheScreenBeforeTheFirstLineIsPrinted) {
  // Copies the screen presented last when the first line arrives and ignores later writes, so that
  // nothing presented afterwards can change what is examined.
  class Watching : public Printer {
   public:
    explicit Watching(const RecordingConsole& console) : console_(console) {}
    void write(std::string_view) override {
      if (!first_seen_) {
        first_seen_ = true;
        // If nothing has been presented yet, a blank Screen is kept: back() needs at least one
        // element, and the checks below then fail as they should.
        seen = console_.presented.empty() ? Screen{} : console_.presented.back();
      }
    }
    void end_job() override {}
    Screen seen;

   private:
    const RecordingConsole& console_;
    bool first_seen_ = false;
  } watching(console_);
  AppState state(console_, *disk_, watching);
  state.cellar.control = state_.cellar.control;
  state.cellar.heads = state_.cellar.heads;
  state.cellar.files = std::move(state_.cellar.files);
  script(console_, std::string("6|1|1|") + PrinterRun{}.keys());
  try {
    printer_menu(state);
  } catch (const KeyScriptEnded&) {}
  EXPECT_NE(watching.seen.row_utf8(16).find("INSTRUCTIONS FOR CONTROLLING OUTPUT"), std::string::npos);
  EXPECT_NE(watching.seen.row_utf8(14).find("Printer must be on!"), std::string::npos);
}

}  // namespace
}  // namespace corklore::test
