// A print run in a real terminal: CRKMAIN in tmux (80x25) on a fresh copy of the DEMO wine
// file, printing to a file. The producer run with heading and wine numbers on 66-line
// continuous paper is compared line by line with the expected paper; the wine file set is
// left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;
const std::string kExpectedPaper = std::string(CORKLORE_SOURCE_DIR) + "/testing/golden/producer_run_paper.txt";

// The lines as they stand on paper (trailing blanks show as nothing), whether the file holds
// them as the printer got them (each ended by a carriage return, a line feed before it when
// the printer has none of its own) or as text.
std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // A CR LF or LF CR pair ends one line.
      if (i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') && bytes[i + 1] != c) ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& l : lines)
    while (!l.empty() && l.back() == ' ') l.pop_back();
  return lines;
}

class PrintRunJourney : public DemoJourney {
 protected:
  std::string set_bytes() const {
    std::string all;
    for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV"}) all += read_file(drive() + "/DEMO" + suffix);
    return all;
  }
};

TEST_F(PrintRunJourney, ProducerRunWithHeadingAndWineNumbersToAFile) {
  const std::string set_before = set_bytes();
  Pane pane(crkmain());
  open_demo(pane, "122226");
  pane.type("2");

  ASSERT_TRUE(pane.shows(21, 20, "Select a number from 1 to 11: **")) << pane.dump();
  EXPECT_EQ(pane.at(1, 35, 12), "PRINTER MENU");
  pane.type("2");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(1, 24, "Search for Wines in DEMO CELLAR")) << pane.dump();
  ASSERT_TRUE(pane.shows(21, 30, "Appellation or Varietal")) << pane.dump();
  pane.press("Escape");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.type("2");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(21, 31, "Producer or negociant")) << pane.dump();
  pane.type("CHATEAU LA TOUR BLANCHE");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.press("Enter");

  ASSERT_TRUE(pane.shows(21, 20, "Enter a number from 1 to 7: ")) << pane.dump();
  pane.type("3");
  ASSERT_TRUE(pane.shows(1, 28, "(P)rinter or (S)creen? ")) << pane.dump();
  pane.type("p");
  ASSERT_TRUE(pane.shows(1, 21, "Only one wine per page? (Y/N): ")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows(2, 21, "inch, 11 inch paper has 66 lines: ****")) << pane.dump();
  pane.type("66");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(4, 21, "Single sheets? (Y/N): ")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows(6, 21, "Pause after each wine? (Y/N): ")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows(8, 21, "Number of copies to print: ***")) << pane.dump();
  pane.type("1");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(10, 21, "Print wine number? (Y/N): ")) << pane.dump();
  pane.type("y");
  ASSERT_TRUE(pane.shows(12, 21, "Print heading? (Y/N): ")) << pane.dump();
  pane.type("y");
  ASSERT_TRUE(pane.shows(23, 21, "Press <RETURN> to begin printing: ")) << pane.dump();
  EXPECT_EQ(pane.at(14, 32, 19), "Printer must be on!");
  EXPECT_EQ(pane.at(16, 24, 35), "INSTRUCTIONS FOR CONTROLLING OUTPUT");
  pane.press("Enter");

  // The run ends at the printer menu, its job handed over.
  ASSERT_TRUE(pane.shows(21, 20, "Select a number from 1 to 11: **")) << pane.dump();
  pane.type("10");
  pane.press("Enter");
  ASSERT_NO_FATAL_FAILURE(end_from_main_menu(pane));

  const std::vector<std::string> expected = printed_lines(read_file(kExpectedPaper));
  ASSERT_EQ(expected.size(), 87u);
  const std::vector<std::string> printed = printed_lines(read_file(paper()));
  ASSERT_EQ(printed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(printed[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(set_bytes(), set_before);
}

}  // namespace
}  // namespace corklore::test
