// The settings phase of a run (layout menu, destination, paper questions, instructions) and
// the screen output of layouts 1-3 and 6.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouts/bin_line.h"
#include "testing/print_fixture.h"
#include "testing/print_keys.h"

namespace corklore::test {
namespace {

// Keeps a copy of the screen at each wait for a key, so that a test can check screens that later
// output has replaced. run_menu plays a string of keys in which "|" stands for RETURN.
class PrintOptionsTest : public PrintFixture {
 protected:
  void SetUp() override {
    create(kCellar);
    console_.on_wait = [this](const Screen& s) { waits_.push_back(s); };
  }

  // Whether a screen the program waited on shows `text` at (row, col).
  bool waited_on(int r, int c, const std::string& text) const {
    for (const Screen& s : waits_)
      if (s.text(r, c, static_cast<int>(text.size())) == text) return true;
    return false;
  }

  // In the order of the waits, and growing over several run_menu calls in one test; a test that
  // checks runs separately has to clear it.
  std::vector<Screen> waits_;
};

TEST_F(PrintOptionsTest, LayoutMenuScreenAndWrongKeysWithoutBell) {
  // 0, 8 and 9 are digits outside 1 to 7 and X is no digit. All four are refused, so the menu is
  // still on the screen when the keys run out.
  run_menu(
      "6|1|1|"
      "089X");
  const std::vector<std::pair<int, std::string>> entries = {
      {5, "1.  Inventory -- 12 lines"},
      {7, "2.  Tasting Notes -- 20 lines"},
      {9, "3.  Inventory and Tasting Notes -- 31 lines"},
      {11, "4.  Blank Tasting Form without Inventory -- 37 lines"},
      {13, "5.  Blank Tasting Form with Inventory -- 48 lines"},
      {15, "6.  Bin Listing"},
      {17, "7.  Cancel Print"},
  };
  for (const auto& [r, text] : entries) EXPECT_EQ(console_.screen().text(r, 15, static_cast<int>(text.size())), text);
  // The frame starts on row 3 and is 17 rows high, so its lower corner is on row 3 + 17 - 1 = 19.
  EXPECT_EQ(console_.screen().text(3, 10, 1), "\xC9");  // the frame's corner
  EXPECT_EQ(console_.screen().text(19, 10, 1), "\xC8");
  EXPECT_EQ(row(21), std::string(19, ' ') + "Enter a number from 1 to 7:");
  EXPECT_EQ(console_.beeps(), 0);
}

TEST_F(PrintOptionsTest, CancelPrintGoesBackToTheMenu) {
  run_menu(
      "6|1|1|"
      "7");
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
  // Choice 7 returns before start_of_output, so not even a top margin is printed.
  EXPECT_TRUE(printer_.bytes().empty());
}

TEST_F(PrintOptionsTest, WrongAnswersAreAskedAgain) {
  // Destination: only P or S. Lines per page below 1 and copies below 1 are asked again;
  // 1.6 copies are 2.
  run_menu(
      "6|2|2|"
      "1"
      "XP"
      "N"
      "0|"
      "66|"
      "NN"
      "0|"
      "1.6|"
      "NN|");
  // The keys in order: layout 1; X refused, then P; N to one wine per page; 0 lines refused, then
  // 66; N to single sheets and to the pause; 0 copies refused, then 1.6; N to wine number and
  // heading; RETURN to begin.
  EXPECT_EQ(state_.print.lines_per_page, 66);
  EXPECT_EQ(state_.print.copies, 2);
  const std::vector<std::string> lines = paper();
  // The heading line of wine 2 stands once in each copy, so two of them show that 1.6 was rounded
  // up.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), heading_of(2)), 2);
}

TEST_F(PrintOptionsTest, QuestionsAskedByKindOfRun) {
  struct Case {
    std::string name;
    std::string keys;
    std::vector<std::string> asked, not_asked;
  };
  const std::string one = "Only one wine per page? (Y/N): ", pause = "Pause after each wine? (Y/N): ",
                    number = "Print wine number? (Y/N): ", heading = "Print heading? (Y/N): ",
                    copies = "Number of copies to print: ";
  PrinterRun printer, screen, bins, single;
  screen.destination = 'S';
  bins.layout = '6';
  single.one_per_page = 'Y';
  single.single_sheets = 'Y';
  // The added "|" answers a prompt during the output itself: continue or cancel after the form on
  // the screen, new paper for the single sheet.
  const std::vector<Case> cases = {
      {"printer", printer.keys(), {one, pause, copies, number, heading}, {}},
      {"screen", screen + "|", {}, {one, pause, copies, number, heading}},
      {"bin listing", bins.keys(), {pause, copies}, {one, number, heading}},
      {"single sheets, one per page", single + "|", {one, copies, number, heading}, {pause}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, questions asked in an earlier case would be found again and the not_asked
    // checks would fail.
    waits_.clear();
    run_menu("6|2|2|" + c.keys);
    // Also shows that the keys fitted the questions: one question more or less would shift the
    // answers that follow.
    EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
    auto anywhere = [this](const std::string& text) {
      for (const Screen& s : waits_)
        for (int r = 1; r <= 25; ++r)
          if (s.row_utf8(r).find(text) != std::string::npos) return true;
      return false;
    };
    for (const std::string& q : c.asked) EXPECT_TRUE(anywhere(q)) << q;
    for (const std::string& q : c.not_asked) EXPECT_FALSE(anywhere(q)) << q;
  }
}

TEST_F(PrintOptionsTest, InstructionsScreen) {
  PrinterRun run;
  // With no key to begin, the run is still waiting on the instructions screen when the keys end.
  run.begin = "";
  run_menu("6|2|2|" + run.keys());
  const Screen& s = console_.screen();
  // The text has 19 characters, so centring on 80 columns leaves 31 blanks before it and 30 after
  // it.
  EXPECT_EQ(trimmed_row(s, 14), std::string(31, ' ') + "Printer must be on!");
  EXPECT_TRUE(s.at(14, 32).attr.blink());
  EXPECT_EQ(s.at(15, 15).ch, 205);
  // The double line is 50 characters long from column 15, so it ends on column 15 + 50 - 1 = 64
  // and column 65 is blank.
  EXPECT_EQ(s.at(15, 64).ch, 205);
  EXPECT_EQ(s.at(15, 65).ch, ' ');
  EXPECT_EQ(s.at(21, 15).ch, 205);
  EXPECT_EQ(trimmed_row(s, 16), std::string(23, ' ') + "INSTRUCTIONS FOR CONTROLLING OUTPUT");
  EXPECT_EQ(trimmed_row(s, 18), std::string(24, ' ') + "Press '<CTRL> Q' to cancel print");
  EXPECT_EQ(trimmed_row(s, 20), std::string(23, ' ') + "Press '<CTRL> <NUM LOCK>' to pause");
  EXPECT_EQ(trimmed_row(s, 23), std::string(20, ' ') + "Press <RETURN> to begin printing:");
  // Any key but RETURN or CTRL-Q waits again; on the screen, no printer warning.
  PrinterRun to_screen;
  to_screen.destination = 'S';
  to_screen.begin = "X";
  run_menu("6|2|2|" + to_screen.keys());
  EXPECT_EQ(row(14), "");
  EXPECT_EQ(row(23), std::string(20, ' ') + "Press <RETURN> to begin printing:");
  // Holds for both runs: neither got the RETURN that leads to start_of_output, although the first
  // was bound for the printer.
  EXPECT_TRUE(printer_.bytes().empty());
}

TEST_F(PrintOptionsTest, InventoryAndTastingOnTheScreenOneCopyWithContinueOrCancel) {
  PrinterRun run;
  run.layout = '3';
  run.destination = 'S';
  // Layout 3 waits after each of a wine's two forms: the two RETURNs pass wine 2's forms, and the
  // X answers the prompt after wine 3's first form.
  run_menu("6|2|3|" + run.keys() + "||X");
  // Wine 2's inventory form, its tasting form, wine 3's inventory form; the X cancels there.
  EXPECT_TRUE(waited_on(1, 11, "Wine #  2  in File CELLAR"));
  EXPECT_TRUE(waited_on(21, 21, "Press <RETURN> to continue, any other"));
  EXPECT_TRUE(waited_on(22, 21, "key to cancel: "));
  EXPECT_TRUE(waited_on(20, 10, "Wine Number  2 "));
  EXPECT_TRUE(waited_on(1, 11, "Wine #  3  in File CELLAR"));
  // Cancelling at the inventory form makes show_on_screen return before it draws the tasting form.
  EXPECT_FALSE(waited_on(20, 10, "Wine Number  3 "));
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
  EXPECT_TRUE(printer_.bytes().empty());
}

TEST_F(PrintOptionsTest, TastingOnTheScreenShowsTheWineNumberInBlackOnWhite) {
  PrinterRun run;
  run.layout = '2';
  run.destination = 'S';
  // No key is given for the prompt after the form, so the run stops there and the form can be
  // checked on the current screen.
  run_menu("6|5|5|" + run.keys());
  const Screen& s = console_.screen();
  EXPECT_EQ(s.text(20, 10, 15), "Wine Number  5 ");
  // Only the wine number is drawn in these colours; output_one_wine sets them back before the
  // prompt.
  EXPECT_EQ(s.at(20, 10).attr, Attr::of(0, 7));
  EXPECT_NE(s.text(14, 11, 20).find("tasted at number 5"), std::string::npos);
}

// The bin listing on the screen: headings, one line per wine scrolling up, the end-of-listing
// prompt after an empty line; every key goes back to the menu.
TEST_F(PrintOptionsTest, BinListingOnTheScreenScrollsAndEndsWithThePrompt) {
  PrinterRun run;
  run.layout = '6';
  run.destination = 'S';
  run_menu("6|1|13|" + run.keys() + "Q");
  ASSERT_GE(waits_.size(), 2u);
  // The last wait is at the printer menu that Q led back to, so the one before it is the prompt
  // that ends the listing.
  const Screen& end = waits_[waits_.size() - 2];
  EXPECT_EQ(trimmed_row(end, 25), "Press <RETURN> to continue, any other key to cancel:");
  EXPECT_EQ(trimmed_row(end, 24), "");
  WineRecord wine;
  // Compared from the bottom up: wine 13 is on row 23, above the empty row 24, and wine 1 on row
  // 23 - 12 = 11.
  for (int n = 13, r = 23; n >= 1 && r >= 1; --n, --r) {
    prepare_wine(*state_.cellar.files, n, wine);
    // trimmed_row drops the blanks at the end of a row, so the expected line must lose them too.
    std::string line = bin_line(wine);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(trimmed_row(end, r), line) << "row " << r;
  }
  // The headings have scrolled up with the list and still stand directly above wine 1 on row 11.
  EXPECT_EQ(end.text(10, 1, 3), "NO.");
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

TEST_F(PrintOptionsTest, WithoutAPrinterLayoutsFourAndFiveCannotBeChosen) {
  ControlSettings settings;
  settings.printer_flag = 'N';
  // Replaces the cellar that SetUp created, because the printer flag is among the settings a
  // cellar is created with.
  create(kCellar, settings);
  PrinterRun run;
  run.printer = false;
  run.destination = 0;
  run.layout = '5';
  run_menu("6|1|1|" + run.keys());
  // The 5 was refused, so the menu still asks for a number and its first entry is still in place.
  EXPECT_EQ(row(21), std::string(19, ' ') + "Enter a number from 1 to 7:");
  EXPECT_EQ(console_.screen().text(5, 15, 9), "1.  Inven");
}

TEST_F(PrintOptionsTest, ChangePrinterSetupComesBackToTheMenu) {
  // Choice 9 asks about the printer setup, and N declines it.
  run_menu("9|N");
  EXPECT_TRUE(waited_on(14, 26, "Change printer setup? (Y/N): "));
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

}  // namespace
}  // namespace corklore::test
