// Page control of whole printed runs, line by line: top margins, page breaks by counting lines
// (never a form feed), one wine per page, single sheets, short pages, and the pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "print/page_control.h"
#include "testing/print_fixture.h"
#include "testing/print_keys.h"
#include "testing/recording_printer.h"

namespace corklore::test {
namespace {

class PageControlTest : public PrintFixture {
 protected:
  void SetUp() override { create(kCellar); }

  // Order of entry from `first` to `last` with these answers.
  void print_range(int first, int last, const PrinterRun& run) { print_range(first, last, run.keys()); }
  void print_range(int first, int last, const std::string& keys) {
    run_menu("6|" + std::to_string(first) + "|" + std::to_string(last) + "|" + keys);
  }

  // Lines of a page-sized paper that stand in a top margin (the first five of each page) and
  // are not empty: page breaks that drifted put text there.
  static std::vector<int> text_in_margins(const std::vector<std::string>& lines, int page) {
    std::vector<int> wrong;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
      if (i % page < 5 && !lines[static_cast<std::size_t>(i)].empty()) wrong.push_back(i + 1);
    return wrong;
  }
};

// 66-line continuous paper, the Inventory layout (12 lines, groups 2+1+3+3+3) and two empty
// lines after each wine: four wines reach line 61, which leaves fewer than 6 lines, so the
// page is filled to line 66 and the next one starts with its 5-line margin.
TEST_F(PageControlTest, ContinuousPaperHasMarginsAndBreaksAtThePageLength) {
  print_range(1, 9, PrinterRun{});
  std::vector<std::string> expected;
  for (int page = 0; page < 3; ++page) {
    append(expected, empty_lines(5));
    for (int n = 4 * page + 1; n <= std::min(4 * page + 4, 9); ++n) {
      append(expected, layout_of(n, 1));
      append(expected, empty_lines(2));
    }
    if (page < 2) append(expected, empty_lines(5));
  }
  EXPECT_EQ(paper(), expected);
  EXPECT_EQ(printer_.bytes().find('\f'), std::string::npos);
}

// The Inventory and Tasting layout (31 lines) breaks inside a wine: the second wine's taste
// group ends on line 62 of the page, so lines 63-66 are empty and the comments follow the
// next page's margin.
TEST_F(PageControlTest, APageBreakFallsAfterTheGroupThatLeavesFewerThanSixLines) {
  PrinterRun run;
  run.layout = '3';
  print_range(1, 2, run);
  const std::vector<std::string> first = layout_of(1, 3), second = layout_of(2, 3);
  ASSERT_EQ(second.size(), 31u);
  std::vector<std::string> expected = empty_lines(5);
  append(expected, first);
  append(expected, empty_lines(2));
  // 38 lines so far; the second wine's first 24 lines reach line 62.
  expected.insert(expected.end(), second.begin(), second.begin() + 24);
  append(expected, empty_lines(4 + 5));
  expected.insert(expected.end(), second.begin() + 24, second.end());
  append(expected, empty_lines(2));
  EXPECT_EQ(paper(), expected);
  EXPECT_EQ(second[24], "    Comments");
}

TEST_F(PageControlTest, OneWinePerPageFillsEachPageAfterTheWine) {
  PrinterRun run;
  run.one_per_page = 'Y';
  print_range(2, 3, run);
  std::vector<std::string> expected = layout_of(2, 1);
  append(expected, empty_lines(54));
  append(expected, layout_of(3, 1));
  append(expected, empty_lines(54));
  EXPECT_EQ(paper(), expected);
}

// The heading stands on the first page with the first wine; that page still ends on line 66.
TEST_F(PageControlTest, OneWinePerPageCountsTheHeadingOnTheFirstPage) {
  PrinterRun run;
  run.one_per_page = 'Y';
  run.heading = 'Y';
  print_range(2, 3, run);
  const std::vector<std::string> lines = paper();
  ASSERT_EQ(lines.size(), 132u);
  EXPECT_EQ(lines[1], "    Records  2  to  3 ");
  EXPECT_EQ(lines[4], heading_of(2));
  EXPECT_EQ(lines[66], heading_of(3));
}

TEST_F(PageControlTest, PagesShorterThanTheLayoutRunOnWithNothingFed) {
  PrinterRun run;
  run.one_per_page = 'Y';
  run.lines = "10";
  print_range(2, 3, run);
  std::vector<std::string> expected = layout_of(2, 1);
  append(expected, layout_of(3, 1));
  EXPECT_EQ(paper(), expected);
}

// Headings count the lines they print, so the page breaks stay on the page length typed: with
// a range heading (4 lines), a marked heading (2), the criteria block, or the bin listing's
// column headings (2), no text ever lands in a later page's top margin.
TEST_F(PageControlTest, HeadingsKeepPageBreaksOnThePageLength) {
  state_.memory.marked = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  struct Case {
    std::string start;
    char layout;
  };
  const std::vector<Case> cases = {
      {"6|1|13|", '1'}, {"5|", '1'}, {"2|~2|C||", '3'}, {"6|1|13|", '3'}, {"5|", '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + c.layout);
    printer_.jobs.clear();
    PrinterRun run;
    run.layout = c.layout;
    run.heading = 'Y';
    run_menu(c.start + run.keys());
    const std::vector<std::string> lines = paper();
    ASSERT_GT(lines.size(), 66u * 2);
    EXPECT_EQ(text_in_margins(lines, 66), std::vector<int>{});
  }
}

// Score labels too long for their columns make the column rule break the score lines: the
// Tasting layout prints 24 lines a wine instead of 20, its score group 7 instead of 3. The
// page counts what was printed, and the long group is given its room before it prints, so
// every page still ends on the page length (67, 41 and 28 lines are where the long group
// would otherwise start with only 6 lines left) and no text stands in a top margin.
TEST_F(PageControlTest, LongScoreLabelsKeepEveryPageOnThePageLength) {
  for (int k = 1; k <= 4; ++k)
    state_.cellar.control.score_label[k] = "Score number " + std::to_string(k) + " of the panel (0 - 5):";
  const std::vector<std::string> alone = layout_of(1, 2);
  ASSERT_GT(alone.size(), 20u);  // the labels do break lines
  for (const std::string page : {"66", "67", "41", "28"}) {
    SCOPED_TRACE("lines per page " + page);
    printer_.jobs.clear();
    PrinterRun run;
    run.layout = '2';
    run.lines = page;
    print_range(1, 13, run);
    const std::vector<std::string> lines = paper();
    const int length = std::stoi(page);
    ASSERT_GT(lines.size(), 2u * static_cast<std::size_t>(length));
    EXPECT_EQ(text_in_margins(lines, length), std::vector<int>{});
    // Nothing left out: the wines' lines in order once the empty ones are set aside.
    std::vector<std::string> printed, expected;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(printed),
                 [](const std::string& l) { return !l.empty(); });
    for (int n = 1; n <= 13; ++n)
      for (const std::string& l : layout_of(n, 2))
        if (!l.empty()) expected.push_back(l);
    EXPECT_EQ(printed, expected);
  }
}

TEST_F(PageControlTest, BinListingOnPaperHasHeadingsOnceAndNoSpacing) {
  PrinterRun run;
  run.layout = '6';
  run.lines = "20";
  print_range(1, 13, run);
  const std::vector<std::string> lines = paper();
  // Margin, headings and an empty line, then one line per wine: 5 + 2 + 13, with page breaks.
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[5].substr(0, 3), "NO.");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7].substr(0, 2), "1 ");
  EXPECT_EQ(lines[8].substr(0, 2), "2 ");
  EXPECT_EQ(text_in_margins(lines, 20), std::vector<int>{});
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("NO.", 0) == 0; }), 1);
}

// Single sheets with one wine per page: "Pause after each wine" is not asked and every wine,
// the first one included, waits for a new piece of paper. Any key but RETURN there abandons.
TEST_F(PageControlTest, SingleSheetsAskForNewPaperBeforeEveryWine) {
  int prompts = 0;
  console_.on_wait = [&prompts](const Screen& s) {
    if (s.text(s.cursor_row - 1, 15, 56) == "Insert a new piece of paper and press <RETURN> to print," &&
        s.text(s.cursor_row, 15, 25) == "any other key to cancel: ")
      ++prompts;
  };
  PrinterRun run;
  run.one_per_page = 'Y';
  run.single_sheets = 'Y';
  print_range(2, 4, run + std::string("||X"));
  EXPECT_EQ(prompts, 3);
  std::vector<std::string> expected = layout_of(2, 1);
  append(expected, layout_of(3, 1));
  EXPECT_EQ(paper(), expected);
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

// Single sheets on continuous page control: the sheet ends where the page would, and the next
// sheet starts with its margin after the prompt.
TEST_F(PageControlTest, SingleSheetsOnContinuousPagesPromptAtTheBreak) {
  PrinterRun run;
  run.single_sheets = 'Y';
  run.lines = "33";
  print_range(1, 3, run + std::string("|"));
  // 5 + 14 = 19; the second wine's groups reach 21, 22, 25, 28 (5 left): new sheet, margin.
  const std::vector<std::string> second = layout_of(2, 1);
  std::vector<std::string> expected = empty_lines(5);
  append(expected, layout_of(1, 1));
  append(expected, empty_lines(2));
  expected.insert(expected.end(), second.begin(), second.begin() + 9);
  append(expected, empty_lines(5));
  expected.insert(expected.end(), second.begin() + 9, second.end());
  append(expected, empty_lines(2));
  append(expected, layout_of(3, 1));
  append(expected, empty_lines(2));
  EXPECT_EQ(paper(), expected);
}

TEST_F(PageControlTest, PauseAfterEachWineWaitsBeforeEachWine) {
  PrinterRun run;
  run.pause = 'Y';
  print_range(2, 4, run + std::string("|") + "|" + "X");
  std::vector<std::string> expected = empty_lines(5);
  for (int n : {2, 3}) {
    append(expected, layout_of(n, 1));
    append(expected, empty_lines(2));
  }
  EXPECT_EQ(paper(), expected);
  EXPECT_NE(row(1).find("PRINTER MENU"), std::string::npos);
}

TEST_F(PageControlTest, PrinterLineEndingPrecedesEveryCarriageReturn) {
  state_.cellar.printer_line_ending = "\n";
  print_range(2, 2, PrinterRun{});
  const std::string bytes = printer_.bytes();
  EXPECT_EQ(bytes.substr(0, 10), std::string("\n\r\n\r\n\r\n\r\n\r"));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), std::count(bytes.begin(), bytes.end(), '\n'));
}

// A wine on paper is printed under the mode letter "P" (its page checks need it); the letter
// the layout menu left comes back afterwards, also when the printer fails part-way.
TEST_F(PageControlTest, TheLayoutMenusModeLetterComesBackAfterAWineOnPaper) {
  struct Case {
    const char* name;
    int failing_write;  // 0: the printer never fails
  } cases[] = {{"printed whole", 0}, {"first line fails", 1}, {"fails part-way", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjectingPrinter printer(printer_);
    AppState state(console_, *disk_, printer);
    state.cellar.control = state_.cellar.control;
    state.cellar.control.printer_flag = 'Y';
    prepare_wine(*state_.cellar.files, 2, state.wine);
    state.print.destination = PrintDestination::Printer;
    state.print.layout = 1;
    state.form.mode = layout_choice_mode(1);
    if (c.failing_write > 0) {
      printer.fail_from(c.failing_write);
      EXPECT_THROW(output_one_wine(state), PrinterError);
    } else {
      EXPECT_TRUE(output_one_wine(state));
    }
    EXPECT_EQ(static_cast<char>(state.form.mode), '1');
  }
}

}  // namespace
}  // namespace corklore::test
