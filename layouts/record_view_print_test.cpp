#include "layouts/record_view_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/disk.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"

namespace corklore::test {
namespace {

const std::string kPromptRow22 = std::string(14, ' ') + "(1)Inventory, (2)Tasting, (3)Inventory and Tasting,";
const std::string kPromptRow23 = std::string(14, ' ') + "(4)Blank Tasting without Inventory, (5)Blank";
const std::string kPromptRow24 = std::string(14, ' ') + "Tasting with Inventory, (6)Bin Listing, (7)End Print: ";

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A spooler that takes every line but fails when the job is handed over.
class FailingAtJobEnd : public RecordingPrinter {
 public:
  void end_job() override { throw PrinterError(PrinterCondition::device_fault, "spooler exited with status 1"); }
};

class RecordViewPrintTest : public ::testing::Test {
 protected:
  RecordViewPrintTest() : disk_(make_real_disk()), state_(console_, *disk_, printer_) {
    console_.colour_mode = true;
    state_.wine.number = 7;
    state_.wine[1] = "BORDEAUX";
    state_.wine[2] = "CHATEAU ANDRON";
    state_.wine[3] = "1985";
    state_.wine[9] = "12.50 ";
    // The choice line the record view left on row 24, which End Print blanks.
    console_.locate(24, 10);
    console_.print("(B)ack, (F)orward, (C)hange search, (M)ain menu: ");
    console_.on_wait = [this](const Screen& s) { waits_.push_back(s); };
  }

  RecordViewPrintEnd run(std::string_view keys) {
    script(console_, keys);
    return record_view_print(state_);
  }

  std::string row(int r) const { return console_.screen().row_text(r); }

  TestConsole console_;
  std::unique_ptr<Disk> disk_;
  RecordingPrinter printer_;
  AppState state_;
  std::vector<Screen> waits_;
};

TEST_F(RecordViewPrintTest, ThePromptOnRowsTwentyOneToTwentyFour) {
  EXPECT_EQ(run("7"), RecordViewPrintEnd::Ended);
  ASSERT_EQ(waits_.size(), 1u);
  const Screen& s = waits_[0];
  EXPECT_EQ(trimmed(s.row_text(21)), std::string(31, ' ') + "Printer must be on!");
  EXPECT_EQ(s.at(21, 32).attr, Attr::of(20, 7));  // Alert: blinking red on white
  EXPECT_EQ(s.at(22, 15).attr, Attr::of(15, 1));
  EXPECT_EQ(trimmed(s.row_text(22)), kPromptRow22);
  EXPECT_EQ(trimmed(s.row_text(23)), kPromptRow23);
  EXPECT_EQ(s.row_text(24).substr(0, kPromptRow24.size()), kPromptRow24);
  EXPECT_EQ(s.cursor_row, 24);
  EXPECT_EQ(s.cursor_col, 15 + static_cast<int>(kPromptRow24.size()) - 14);
}

TEST_F(RecordViewPrintTest, EndPrintWithoutPrintingSendsNothing) {
  EXPECT_EQ(run("7"), RecordViewPrintEnd::Ended);
  EXPECT_TRUE(printer_.bytes().empty());
  EXPECT_TRUE(printer_.jobs.empty());
  EXPECT_EQ(row(21), std::string(80, ' '));
  EXPECT_EQ(row(24), std::string(80, ' '));
  EXPECT_EQ(state_.print.destination, PrintDestination::Screen);
}

// Keys other than 1 to 7 (8, 0, a letter, RETURN) draw the prompt again without a beep.
TEST_F(RecordViewPrintTest, OtherKeysRedrawThePrompt) {
  EXPECT_EQ(run("80X|7"), RecordViewPrintEnd::Ended);
  EXPECT_EQ(waits_.size(), 5u);
  EXPECT_EQ(console_.beeps(), 0);
  EXPECT_TRUE(printer_.bytes().empty());
  for (const Screen& s : waits_) EXPECT_EQ(trimmed(s.row_text(22)), kPromptRow22);
}

// Each layout is followed by two empty lines; End Print adds two more when anything was
// printed. The session is one job, and the wine is printed as it stands in memory.
TEST_F(RecordViewPrintTest, LayoutsThenEndPrintMakeOneJob) {
  state_.cellar.printer_line_ending = "\n";
  EXPECT_EQ(run("617"), RecordViewPrintEnd::Ended);
  const std::vector<std::string> lines = printer_.lines();
  ASSERT_EQ(lines.size(), 1u + 2 + 12 + 2 + 2);
  EXPECT_EQ(trimmed(lines[0]), "7    BORDEAUX                     CHATEAU ANDRON         1985      $12.50");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "    BORDEAUX  CHATEAU ANDRON 1985");
  for (int i = 15; i <= 18; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "") << i;
  EXPECT_EQ(printer_.jobs.size(), 1u);
  EXPECT_TRUE(printer_.bytes().ends_with("\n\r\n\r"));
  EXPECT_EQ(state_.print.page_lines, 1 + 12 + 2);  // the layouts' lines and End Print's two
  EXPECT_EQ(waits_.size(), 3u);
  EXPECT_EQ(state_.print.destination, PrintDestination::Screen);
}

TEST_F(RecordViewPrintTest, PrinterFailingAtTheJobsEndIsToldAndEndsTheSession) {
  FailingAtJobEnd spooler;
  AppState state(console_, *disk_, spooler);
  state.wine = state_.wine;
  script(console_, "6X7 ");
  EXPECT_EQ(record_view_print(state), RecordViewPrintEnd::PrinterFailed);
  EXPECT_EQ(console_.beeps(), 1);
  ASSERT_FALSE(waits_.empty());
  const Screen& message = waits_.back();
  EXPECT_EQ(trimmed(message.row_text(1)), std::string(26, ' ') + "The printer is not turned on.");
  EXPECT_EQ(message.at(1, 27).attr, Attr::of(14, 1));  // Heading
  // The reason one row below, in the Normal style.
  EXPECT_EQ(trimmed(message.row_text(2)), std::string(26, ' ') + "spooler exited with status 1");
  EXPECT_EQ(message.at(2, 27).attr, Attr::of(15, 1));
  EXPECT_EQ(trimmed(message.row_text(14)), std::string(26, ' ') + "Press any key to continue:");
  EXPECT_EQ(state.print.destination, PrintDestination::Screen);
  EXPECT_EQ(console_.keys_left(), 0u);
}

}  // namespace
}  // namespace corklore::test
