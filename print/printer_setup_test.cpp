#include "print/printer_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/disk.h"
#include "store/control_file.h"
#include "testing/fault_injecting_disk.h"
#include "testing/key_script.h"
#include "testing/named_case.h"
#include "testing/recording_printer.h"
#include "testing/temp_dir.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"

namespace corklore::test {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A row inside the frame's sides (columns 11-68), trailing blanks removed.
std::string inside(const Screen& s, int row) { return trimmed(s.text(row, 11, 58)); }

class PrinterSetupTest : public ::testing::Test {
 protected:
  PrinterSetupTest() : real_(make_real_disk()), disk_(*real_), state_(console_, disk_, printer_) {}

  // A wine file "CELLAR" whose control file holds the two flags, opened as start-up leaves it.
  void open_cellar(char printer_flag, char line_feed_flag) {
    ControlSettings settings;
    settings.title = "MY CELLAR";
    settings.printer_flag = printer_flag;
    settings.line_feed_flag = line_feed_flag;
    settings.notice_line = {"A. HOLDER", "1987", "kept", "as well"};
    create_empty_wine_file(*real_, dir_.path(), "CELLAR", settings);
    state_.cellar.files = std::make_unique<WineFileSet>(disk_, dir_.path(), "CELLAR");
    state_.cellar.files->open();
    state_.cellar.control = state_.cellar.files->read_control();
    state_.cellar.printer_line_ending = line_feed_flag == 'N' ? "\n" : "";
    console_.on_wait = [this](const Screen& s) { waits_.push_back(s); };
  }

  void run(std::string_view keys) {
    script(console_, keys);
    printer_setup(state_.console, state_.cellar);
  }

  std::vector<std::string> control_lines() const {
    std::vector<std::string> lines;
    std::string text = dir_.read("CELLAR.WNA"), line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    return lines;
  }

  TempDir dir_;
  std::unique_ptr<Disk> real_;
  FaultInjectingDisk disk_;
  TestConsole console_;
  RecordingPrinter printer_;
  AppState state_;
  std::vector<Screen> waits_;
};

struct ShownCase : NamedCase {
  char printer_flag, line_feed_flag;
  std::string row8;
};

class PrinterSetupShows : public PrinterSetupTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(PrinterSetupShows, TheCurrentStateInItsFrame) {
  open_cellar(GetParam().printer_flag, GetParam().line_feed_flag);
  const std::string before = dir_.read("CELLAR.WNA");
  run("N");
  ASSERT_EQ(waits_.size(), 1u);
  const Screen& s = waits_[0];
  std::string top = std::string(9, ' ') + "╔";
  for (int i = 0; i < 58; ++i) top += "═";
  EXPECT_EQ(s.row_utf8(4), top + "╗" + std::string(11, ' '));
  EXPECT_EQ(s.row_utf8(21).substr(9, 3), "╚");
  EXPECT_EQ(inside(s, 8), GetParam().row8);
  EXPECT_EQ(inside(s, 14), std::string(15, ' ') + "Change printer setup? (Y/N):");
  EXPECT_EQ(s.cursor_row, 14);
  EXPECT_EQ(s.cursor_col, 55);
  // N leaves the control file as it was, untouched.
  EXPECT_EQ(dir_.read("CELLAR.WNA"), before);
  EXPECT_EQ(disk_.operations(DiskOp::write_text), 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, PrinterSetupShows,
    ::testing::Values(
        ShownCase{{"NoPrinter"}, 'N', 'Y', std::string(24, ' ') + "No printer"},
        ShownCase{{"AutoLineFeed"}, 'Y', 'Y', std::string(16, ' ') + "Printer has auto line feed."},
        ShownCase{{"NoAutoLineFeed"}, 'Y', 'N', std::string(11, ' ') + "Printer does not have auto line feed."}),
    ::testing::PrintToStringParamName());

struct ChangeCase : NamedCase {
  char printer_flag, line_feed_flag;  // before
  std::string keys;                   // after "Y" at "Change printer setup"
  std::string line1;                  // the control file's first line after
  std::string ending;
};

class PrinterSetupChanges : public PrinterSetupTest, public ::testing::WithParamInterface<ChangeCase> {};

// The answers become the flags on the control file's first line and in memory; every other
// line of the control file stays as it was.
TEST_P(PrinterSetupChanges, AnswersAreStoredOnTheFirstLine) {
  const ChangeCase& c = GetParam();
  open_cellar(c.printer_flag, c.line_feed_flag);
  std::vector<std::string> expected = control_lines();
  expected[0] = c.line1;
  run("Y" + c.keys);
  EXPECT_EQ(control_lines(), expected);
  EXPECT_EQ(state_.cellar.control.printer_flag, c.line1[10]);
  EXPECT_EQ(state_.cellar.control.line_feed_flag, c.line1[12]);
  EXPECT_EQ(state_.cellar.printer_line_ending, c.ending);
  EXPECT_TRUE(state_.cellar.files->is_open());
  EXPECT_EQ(console_.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PrinterSetupChanges,
    ::testing::Values(ChangeCase{{"PrinterWithoutAutoLineFeed"}, 'Y', 'Y', "YN", "MY CELLAR,Y,N", "\n"},
                      ChangeCase{{"PrinterWithAutoLineFeed"}, 'Y', 'N', "YY", "MY CELLAR,Y,Y", ""},
                      ChangeCase{{"NoPrinterStoresLineFeedY"}, 'Y', 'N', "N", "MY CELLAR,N,Y", ""},
                      ChangeCase{{"PrinterAgainAfterNone"}, 'N', 'Y', "YN", "MY CELLAR,Y,N", "\n"}),
    ::testing::PrintToStringParamName());

TEST_F(PrinterSetupTest, TheQuestionsInTheSecondFrame) {
  open_cellar('Y', 'Y');
  run("YYN");
  ASSERT_EQ(waits_.size(), 3u);
  EXPECT_EQ(waits_[1].row_utf8(5).substr(9, 3), "╔");
  EXPECT_EQ(waits_[1].row_utf8(4), std::string(80, ' '));
  EXPECT_EQ(inside(waits_[1], 8), std::string(12, ' ') + "Do you have a printer? (Y/N):");
  EXPECT_EQ(inside(waits_[2], 8), std::string(12, ' ') + "Do you have a printer? (Y/N): Y");
  EXPECT_EQ(inside(waits_[2], 12), std::string(7, ' ') + "Does printer have auto linefeed? (Y/N):");
}

TEST_F(PrinterSetupTest, WithoutAPrinterTheLineFeedIsNotAsked) {
  open_cellar('Y', 'N');
  run("YN");
  EXPECT_EQ(waits_.size(), 2u);
}

// A disk failure while the control file is written goes on to the recovery; the file and the
// settings in memory keep the old flags.
TEST_F(PrinterSetupTest, DiskFailureWhileWritingKeepsTheOldSetup) {
  open_cellar('Y', 'Y');
  const std::string before = dir_.read("CELLAR.WNA");
  disk_.fail_from(1);
  script(console_, "YYN");
  EXPECT_THROW(printer_setup(state_.console, state_.cellar), DiskError);
  disk_.clear_faults();
  EXPECT_EQ(state_.cellar.control.line_feed_flag, 'Y');
  EXPECT_EQ(state_.cellar.printer_line_ending, "");
  WineFileSet reopened(*real_, dir_.path(), "CELLAR");
  reopened.open();  // rolls back whatever the failed change left
  EXPECT_EQ(reopened.read_control().line_feed_flag, 'Y');
  EXPECT_EQ(dir_.read("CELLAR.WNA"), before);
}

// The control file written but the set not reopened (the disk gone in between): the recovery
// follows, and the program goes on with the flags the file now holds.
TEST_F(PrinterSetupTest, DiskFailureAfterWritingTakesTheNewSetup) {
  open_cellar('Y', 'Y');
  // The first two opens belong to writing the control file (its rollback journal); the third
  // is the reopen's.
  disk_.fail_from(3, DiskOp::open);
  script(console_, "YYN");
  EXPECT_THROW(printer_setup(state_.console, state_.cellar), DiskError);
  disk_.clear_faults();
  ASSERT_EQ(control_lines()[0], "MY CELLAR,Y,N");
  EXPECT_EQ(state_.cellar.control.line_feed_flag, 'N');
  EXPECT_EQ(state_.cellar.printer_line_ending, "\n");
}

}  // namespace
}  // namespace corklore::test
