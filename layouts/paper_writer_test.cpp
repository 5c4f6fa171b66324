#include "layouts/paper_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/named_case.h"
#include "testing/recording_printer.h"

namespace corklore::test {
namespace {

// The column rule at its edges: a line that stops just short of the column is padded; one
// that already reaches it is sent and the item starts the next line at that column. A wine
// number printed as a number (" 1234 ", six characters) passes column 6 that way.
struct ColumnCase : NamedCase {
  std::string before;
  int col;
  std::vector<std::string> lines;
};

class ColumnRuleTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnRuleTest, PadsOrContinuesOnANewLine) {
  RecordingPrinter printer;
  PaperWriter paper(printer, "");
  paper.text(GetParam().before).at(GetParam().col, "X");
  paper.end_line();
  EXPECT_EQ(printer.lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Edges, ColumnRuleTest,
                         ::testing::Values(ColumnCase{{"EmptyLine"}, "", 5, {"    X"}},
                                           ColumnCase{{"OneShortOfTheColumn"}, " 123 ", 6, {" 123 X"}},
                                           ColumnCase{{"ReachingTheColumn"}, " 1234 ", 6, {" 1234 ", "     X"}},
                                           ColumnCase{{"PastTheColumn"},
                                                      "Overall Quality (0 - 5):",
                                                      20,
                                                      {"Overall Quality (0 - 5):", std::string(19, ' ') + "X"}},
                                           ColumnCase{{"ColumnOne"}, "", 1, {"X"}}),
                         ::testing::PrintToStringParamName());

TEST(PaperWriter, EachLineIsOneWriteEndedByTheLineEndingAndACarriageReturn) {
  RecordingPrinter printer;
  FaultInjectingPrinter counted(printer);
  PaperWriter paper(counted, "\n");
  paper.line("A");
  paper.empty_lines(2);
  paper.at(3, "B").text("C");
  EXPECT_EQ(paper.pending(), "  BC");
  paper.end_line();
  EXPECT_EQ(printer.bytes(), "A\n\r\n\r\n\r  BC\n\r");
  EXPECT_EQ(counted.writes(), 4);
  EXPECT_EQ(paper.lines_sent(), 4);
}

// A failed write leaves nothing of that line pending, so the next line starts clean.
TEST(PaperWriter, AFailedLineIsNotCarriedIntoTheNext) {
  RecordingPrinter printer;
  FaultInjectingPrinter failing(printer);
  PaperWriter paper(failing, "");
  failing.fail_from(1, PrinterCondition::out_of_paper);
  paper.at(5, "LOST");
  EXPECT_THROW(paper.end_line(), PrinterError);
  failing.clear();
  paper.line("NEXT");
  EXPECT_EQ(printer.lines(), std::vector<std::string>{"NEXT"});
  EXPECT_EQ(paper.lines_sent(), 1);
}

}  // namespace
}  // namespace corklore::test
