/*
 * Checks reading and writing of control file lines against one sample of 14 lines. Most tests take
 * a fresh copy of the sample, change or cut a line and look at the settings, at the lines written
 * back or for a DiskError. The two helpers for splitting a line and converting a number are also
 * tested on their own, where blanks and malformed numbers are easiest to set out.
 */
#include "store/control_file.h"

#include <gtest/gtest.h>

#include "platform/disk.h"

namespace corklore::test {
namespace {

// Written just as format_control_lines writes, with a blank on both sides of every number, because
// WritesTheLinesItReads expects the same text back. A plain "4" would return as " 4 ".
std::vector<std::string> sample_lines() {
  return {"CELLAR,Y,N",
          " 1 ",
          " 1 ",
          " 0 ",
          " 1 ",
          "Appearance (0 - 4):, 4 ",
          "Bouquet (0 - 5):, 5 ",
          "Taste (0 - 6):, 6 ",
          "Overall Quality (0 - 5):, 5 ",
          " 20 ",
          "ANN SMITH",
          "1987",
          "",
          "kept line"};
}

TEST(ControlFile, ReadsEveryValueOfTheFourteenLines) {
  ControlSettings s = parse_control_lines(sample_lines());
  EXPECT_EQ(s.title, "CELLAR");
  EXPECT_EQ(s.printer_flag, 'Y');
  EXPECT_EQ(s.line_feed_flag, 'N');
  EXPECT_EQ(s.index_on, (std::array<int, 5>{0, 1, 1, 0, 1}));
  EXPECT_EQ(s.score_label[1], "Appearance (0 - 4):");
  EXPECT_EQ(s.score_label[4], "Overall Quality (0 - 5):");
  EXPECT_EQ(s.score_max, (std::array<int, 5>{0, 4, 5, 6, 5}));
  EXPECT_EQ(s.total_max, 20);
  EXPECT_EQ(s.notice_holder(), "ANN SMITH");
  EXPECT_EQ(s.notice_year(), "1987");
  EXPECT_EQ(s.notice_line[3], "kept line");
}

// The first line's two flags as every screen reads them: a hand-typed small letter stands for
// its capital, and only N says no; the flags are kept as they were typed.
TEST(ControlFile, PrinterFlagsReadAsCapitalsAndOnlyNSaysNo) {
  struct Case {
    const char* line;
    bool printer, auto_line_feed;
  };
  // The last case has flags that are neither Y nor N, and both count as yes.
  for (const Case& c : std::vector<Case>{{"CELLAR,Y,Y", true, true},
                                         {"CELLAR,y,n", true, false},
                                         {"CELLAR,n,y", false, true},
                                         {"CELLAR,N,N", false, false},
                                         {"CELLAR,X,?", true, true}}) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = sample_lines();
    lines[0] = c.line;
    const ControlSettings s = parse_control_lines(lines);
    EXPECT_EQ(s.has_printer(), c.printer);
    EXPECT_EQ(s.has_auto_line_feed(), c.auto_line_feed);
    EXPECT_EQ(s.printer_line_ending(), c.auto_line_feed ? "" : "\n");
    // Reading a small letter as its capital must not change what is stored: "y,n" is written back
    // as "y,n".
    EXPECT_EQ(format_control_lines(s)[0], c.line);
  }
}

TEST(ControlFile, WritesTheLinesItReads) {
  EXPECT_EQ(format_control_lines(parse_control_lines(sample_lines())), sample_lines());
}

TEST(ControlFile, BuiltInSchemeIsWrittenWithBlanksAroundNumbers) {
  // Nothing is parsed here, so all but the title comes from the member defaults of
  // ControlSettings.
  ControlSettings s;
  s.title = "NEW";
  std::vector<std::string> lines = format_control_lines(s);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "NEW,Y,Y");
  EXPECT_EQ(lines[1], " 1 ");
  EXPECT_EQ(lines[5], "Appearance, 4 ");
  EXPECT_EQ(lines[9], " 20 ");
  // The fourteenth line is present though empty, which keeps the count at 14.
  EXPECT_EQ(lines[13], "");
}

TEST(ControlFile, ValuesRunToTheNextCommaWithLeadingBlanksSkipped) {
  // Blanks are dropped in front of a value and kept behind it, as "MY CELLAR " and "6 " show. A
  // comma at the end of the line opens one more, empty value.
  struct Case {
    const char* line;
    std::vector<std::string> values;
  } cases[] = {
      {"CELLAR,Y,N", {"CELLAR", "Y", "N"}}, {"  MY CELLAR , Y,N", {"MY CELLAR ", "Y", "N"}},  {"", {""}},
      {"a,,b,", {"a", "", "b", ""}},        {"Taste (0 - 6):, 6 ", {"Taste (0 - 6):", "6 "}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_control_values(c.line), c.values) << c.line;
}

TEST(ControlFile, IntegersHaveBlanksAroundThem) {
  struct Case {
    const char* text;
    int value;
  } good[] = {{" 4 ", 4}, {"20", 20}, {"  0", 0}, {"-3 ", -3}, {" -12", -12}};
  for (const auto& c : good) EXPECT_EQ(parse_control_integer(c.text), c.value) << c.text;
  // Blanks may surround a number but not divide it, a lone minus has no digits, and the last text
  // is too large for an int.
  for (const char* bad : {"", "   ", "4x", "x4", "1 2", "-", "4.5", "99999999999"})
    EXPECT_THROW(parse_control_integer(bad), DiskError) << bad;
  EXPECT_EQ(format_control_integer(4), " 4 ");
  EXPECT_EQ(format_control_integer(0), " 0 ");
  EXPECT_EQ(format_control_integer(-3), "-3 ");
}

TEST(ControlFile, NoticeLinesAreOptionalOneByOne) {
  for (std::size_t count : {11u, 12u, 13u}) {
    std::vector<std::string> lines = sample_lines();
    // Cutting to 11 leaves the holder as the last line, and 13 still lacks the fourteenth; the
    // missing notice must read as empty, not fail.
    lines.resize(count);
    ControlSettings s = parse_control_lines(lines);
    EXPECT_EQ(s.notice_holder(), "ANN SMITH");
    EXPECT_EQ(s.notice_line[3], "") << count;
  }
}

TEST(ControlFile, UnreadableFilesAreDiskErrors) {
  // Takes the line number counted from 1, as the error messages do, and swaps that line in a fresh
  // sample so that each case has a single fault.
  auto with = [](int line, const std::string& text) {
    std::vector<std::string> lines = sample_lines();
    lines[line - 1] = text;
    return lines;
  };
  std::vector<std::string> ends_after_line_10 = sample_lines();
  ends_after_line_10.resize(10);
  // "CELLAR,,N" does split into three values, so it is the check for an empty flag that refuses
  // it, not the count. An empty total fails because no digits are left to read.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"ends after line 10", ends_after_line_10},
      {"empty", {}},
      {"no flags", with(1, "CELLAR")},
      {"empty flag", with(1, "CELLAR,,N")},
      {"index switch not a number", with(3, " ON ")},
      {"score without points", with(7, "Bouquet (0 - 5):")},
      {"points not a number", with(7, "Bouquet (0 - 5):, five")},
      {"total not a number", with(10, "")},
  };
  for (const auto& c : cases) EXPECT_THROW(parse_control_lines(c.lines), DiskError) << c.what;
}

}  // namespace
}  // namespace corklore::test
