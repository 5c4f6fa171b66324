// A report written into the supplementary information, then read in CRKMAIN in a real
// terminal: winefile puts "Ready to drink in 2026" and "Cellar value" among the demo's
// sections, main-menu choice 4 lists them, and their pages read as the reports, printable as
// every page of the reader is.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

class ReportSupplement : public DemoJourney {
 protected:
  Ran winefile(const std::string& arguments) const { return run(sh_quote(kBinDir + "/winefile") + " " + arguments); }
  // The lines of a section file as the screen shows them.
  std::vector<std::string> section_lines(int number) const {
    std::vector<std::string> lines;
    std::istringstream in(read_file(drive() + "/DEMO.W" + std::to_string(number)));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(cp437::to_utf8(line));
    }
    return lines;
  }
};

const std::string kPagePrompt = "(P)rint, (F)orward, (M)enu: ";

TEST_F(ReportSupplement, TheReportsAreSectionsOfTheSupplementaryInformation) {
  const std::string set = sh_quote(drive() + "/DEMO");
  const Ran ready = winefile("report ready " + set + " --year 2026 --into-supplement");
  ASSERT_EQ(ready.status, 0) << ready.output;
  EXPECT_EQ(ready.output, "DEMO: section 5 added, Ready to drink in 2026\n");
  const Ran value = winefile("report value " + set + " --into-supplement");
  ASSERT_EQ(value.status, 0) << value.output;
  EXPECT_EQ(value.output, "DEMO: section 6 added, Cellar value\n");
  const Ran text = winefile("report ready " + set + " --year 2026");
  ASSERT_EQ(text.status, 0);

  Pane pane(crkmain());
  open_demo(pane);
  pane.type("4");
  ASSERT_TRUE(pane.shows(1, 27, "INFORMATION ABOUT THESE WINES")) << pane.dump();
  EXPECT_TRUE(pane.shows(8, 1, " 5 .     Ready to drink in 2026")) << pane.dump();
  EXPECT_TRUE(pane.shows(9, 1, " 6 .     Cellar value")) << pane.dump();
  EXPECT_TRUE(pane.shows(10, 1, " 7 .     Return to the Main Menu")) << pane.dump();
  ASSERT_TRUE(pane.shows(12, 20, "Select a number between 1 and  7 : **")) << pane.dump();
  pane.type("5");
  pane.press("Enter");

  // Its pages are the report's lines, 21 to a page from column 5.
  const std::vector<std::string> lines = section_lines(5);
  ASSERT_GT(lines.size(), 42u);
  ASSERT_TRUE(pane.shows(23, 21, kPagePrompt)) << pane.dump();
  EXPECT_TRUE(pane.shows(1, 30, "Ready to drink in 2026")) << pane.dump();
  EXPECT_TRUE(pane.shows(2, 5, "DEMO CELLAR: Ready to drink in 2026")) << pane.dump();
  const auto shown = [&pane](int row) {
    std::string s = pane.at(row, 5, 76);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  EXPECT_NE(text.output.find("\n" + shown(3) + "\n"), std::string::npos) << "the summary line as the report has it";
  for (int page = 0; page < 2; ++page) {
    if (page > 0) {
      pane.type("f");
      ASSERT_TRUE(pane.shows(2, 5, lines[21])) << pane.dump();
    }
    for (int row = 2; row <= 22; ++row) {
      EXPECT_EQ(shown(row), lines[static_cast<std::size_t>(page * 21 + row - 2)])
          << "page " << page + 1 << ", row " << row;
    }
  }
  // Group captions are the report's own.
  EXPECT_NE(text.output.find("Past their drink-by year (before 2026): "), std::string::npos);

  // P prints the page on show at column 5.
  pane.type("p");
  ASSERT_TRUE(pane.shows(23, 21, kPagePrompt)) << pane.dump();
  for (int tries = 0; tries < 100 && read_file(paper()).find(lines[21]) == std::string::npos; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(read_file(paper()).starts_with("    " + lines[21])) << read_file(paper());

  // The value report, then back to the main menu.
  pane.type("m");
  ASSERT_TRUE(pane.shows(12, 20, "Select a number between 1 and  7 : **")) << pane.dump();
  pane.type("6");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(23, 21, kPagePrompt)) << pane.dump();
  EXPECT_TRUE(pane.shows(1, 35, "Cellar value")) << pane.dump();
  EXPECT_TRUE(pane.shows(2, 5, "DEMO CELLAR: Cellar value by type")) << pane.dump();
  EXPECT_TRUE(pane.shows(5, 5, "Type ")) << pane.dump();
  pane.type("m");
  ASSERT_TRUE(pane.shows(12, 20, "Select a number between 1 and  7 : **")) << pane.dump();
  pane.type("7");
  pane.press("Enter");
  EXPECT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
}

}  // namespace
}  // namespace corklore::test
