// Reports on paper and in the supplementary information: pages of the length asked with a
// heading each and no line past the page, one print job to the printer the setting names,
// and a section of the supplement made, then replaced by the next report of its kind.

#include "tools/paper_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "store/control_file.h"
#include "testing/recording_printer.h"
#include "testing/temp_dir.h"
#include "tools/supplement.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

// Splits at line feeds only, so a carriage return stays at the end of its line, and a last line
// feed adds no empty line: "a\r\n\r\n" gives "a\r" and "\r".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PaperPages, EveryPageHasItsHeadingAndExactlyItsLines) {
  std::vector<std::string> body;
  for (int i = 1; i <= 10; ++i) body.push_back("line " + std::to_string(i));
  struct Case {
    int page_lines, pages;
  };
  // Two lines of each page go to the heading and the empty line under it. Ten lines of body at 5
  // lines a page are 3 to a page, so 4 pages; at 12 they fill one page exactly, at 7 two pages
  // exactly, and at 3, the least length, each has its own page.
  for (const Case c : {Case{5, 4}, Case{12, 1}, Case{7, 2}, Case{3, 10}}) {
    const auto paper = paper_pages(body, "MY CELLAR", "Cellar value", "12/26/26", c.page_lines);
    ASSERT_EQ(paper.size(), static_cast<std::size_t>(c.pages * c.page_lines)) << c.page_lines;
    std::vector<std::string> read_back;
    for (int p = 0; p < c.pages; ++p) {
      const std::string& heading = paper[static_cast<std::size_t>(p * c.page_lines)];
      EXPECT_TRUE(heading.starts_with("MY CELLAR")) << heading;
      EXPECT_NE(heading.find("Cellar value"), std::string::npos) << heading;
      EXPECT_TRUE(heading.ends_with("12/26/26  Page " + std::to_string(p + 1) + " of " + std::to_string(c.pages)))
          << heading;
      EXPECT_LE(heading.size(), 79u);
      EXPECT_EQ(paper[static_cast<std::size_t>(p * c.page_lines + 1)], "");
      // The body has no empty lines, so an empty line here can only be filler and may be dropped.
      // What remains must equal the body, which shows that no line is lost, doubled or moved at a
      // page break.
      for (int l = 2; l < c.page_lines; ++l)
        if (const auto& line = paper[static_cast<std::size_t>(p * c.page_lines + l)]; !line.empty())
          read_back.push_back(line);
    }
    EXPECT_EQ(read_back, body) << c.page_lines;
  }
}

TEST(PaperPages, ALongTitleGivesWayToTheReportAndThePageNumber) {
  const std::string title(60, 'T');
  // The title's 60 characters, the report's 22 and the 21 of the date with the page number make
  // 103, too many for a heading of 79, so the title has to be cut.
  const auto paper = paper_pages({"x"}, title, "Ready to drink in 2026", "01/02/27", 66);
  EXPECT_LE(paper[0].size(), 79u);
  EXPECT_NE(paper[0].find("Ready to drink in 2026"), std::string::npos) << paper[0];
  EXPECT_TRUE(paper[0].ends_with("01/02/27  Page 1 of 1")) << paper[0];
}

TEST(PaperPages, AJobIsEveryLineEndedAsThePrinterNeedsThenTheEndOfTheJob) {
  for (const bool auto_line_feed : {true, false}) {
    RecordingPrinter printer;
    print_job(printer, {"ONE", "", "TWO"}, auto_line_feed);
    EXPECT_EQ(printer.bytes(), auto_line_feed ? "ONE\r\rTWO\r" : "ONE\n\r\n\rTWO\n\r");
    EXPECT_EQ(printer.jobs.size(), 1u);
  }
}

// Runs whole commands in this process against a real disk in a temporary directory. The printer is
// chosen by an environment variable, which outlives a test, so the destructor clears it for the
// tests that follow.
class ReportOutput : public testing::Test {
 protected:
  ReportOutput() : disk_(make_real_disk()) {}
  ~ReportOutput() override { ::unsetenv("CORKLORE_PRINTER"); }

  std::pair<int, std::string> run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, *disk_, in, out, err);
    return {status, out.str() + err.str()};
  }
  void make(const std::vector<std::string>& create_options = {}) {
    std::vector<std::string> args = {"create", set(), "--title", "PAPER CELLAR"};
    args.insert(args.end(), create_options.begin(), create_options.end());
    ASSERT_EQ(run(args).first, 0);
    std::string csv = "appellation,producer,vintage,type,country,region,quantity,year_ready,drink_by\n";
    // All wines are ready in 2000 and drink-by runs from 2000 to 2029, so a report for 2015 has 55
    // wines past, 3 in their last year and 42 ready. Producers repeat after 26 rows: rows 1 and 27
    // differ only in drink-by, hence --allow-duplicates below.
    for (int i = 1; i <= 100; ++i)
      csv += "BAROLO,PRODUCER " + std::string(1, static_cast<char>('A' + i % 26)) + ",1990,RED,ITALY,PIEDMONT,2,2000," +
             std::to_string(2000 + i % 30) + "\n";
    ASSERT_EQ(run({"import", set(), "-", "--allow-duplicates"}, csv).first, 0);
  }
  std::string set() const { return dir_.path() + "/PAPER"; }
  std::string paper() const { return dir_.file("PRINTED.TXT"); }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

TEST_F(ReportOutput, PrintSendsPagesOfTheLengthAskedToThePrinterOfTheSetting) {
  for (const bool auto_line_feed : {true, false}) {
    // The second pass creates the same set again, so the first one's files and its printed pages
    // must be gone.
    std::filesystem::remove_all(dir_.path() + "/");
    std::filesystem::create_directory(dir_.path());
    make(auto_line_feed ? std::vector<std::string>{} : std::vector<std::string>{"--no-auto-linefeed"});
    ::setenv("CORKLORE_PRINTER", paper().c_str(), 1);
    const auto text = lines_of(run({"report", "ready", set(), "--year", "2015"}).second);
    const auto [status, said] = run({"report", "ready", set(), "--year", "2015", "--print", "--lines", "40"});
    ASSERT_EQ(status, 0) << said;
    // 100 wines and 31 more lines of the report, 38 to a page: 4 pages.
    EXPECT_EQ(said, "PAPER: printed Ready to drink in 2015, 4 pages of 40 lines\n");
    const auto printed = lines_of(read_file(paper()));
    ASSERT_EQ(printed.size(), 160u);
    std::vector<std::string> body;
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_TRUE(printed[p * 40].starts_with("PAPER CELLAR")) << printed[p * 40];
      EXPECT_TRUE(printed[p * 40].ends_with("Page " + std::to_string(p + 1) + " of 4")) << printed[p * 40];
      body.insert(body.end(), printed.begin() + static_cast<long>(p * 40 + 2),
                  printed.begin() + static_cast<long>(p * 40 + 40));
    }
    // Four pages of 38 lines give 152, more than the report has; the cut drops the empty filler of
    // the last page before the comparison.
    body.resize(text.size());
    EXPECT_EQ(body, text);
  }
}

TEST_F(ReportOutput, PrintingIsRefusedWithoutAPrinterAndAFailingPrinterIsAFailure) {
  make({"--no-printer"});
  ::setenv("CORKLORE_PRINTER", paper().c_str(), 1);
  auto [status, said] = run({"report", "value", set(), "--print"});
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("PAPER has no printer in its setup"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(paper()));

  std::filesystem::remove_all(dir_.path() + "/");
  std::filesystem::create_directory(dir_.path());
  make();
  ::setenv("CORKLORE_PRINTER", "|cat >/dev/null; echo the spooler is down >&2; exit 3", 1);
  // The command takes the whole job and only then exits with 3, so the failure comes from its exit
  // status and not from a pipe closed early. What it wrote to its error stream must reach the
  // message, and the status is 2 where a refusal gives 1.
  std::tie(status, said) = run({"list", set(), "--print"});
  EXPECT_EQ(status, 2);
  EXPECT_NE(said.find("the printer failed"), std::string::npos) << said;
  EXPECT_NE(said.find("the spooler is down"), std::string::npos) << said;
}

TEST_F(ReportOutput, IntoSupplementMakesASectionAndReplacesItsOwnNextTime) {
  make();
  ASSERT_EQ(run({"info", "add", set(), "--subject", "Our notes", "-"}, "Written by hand.\n").first, 0);
  EXPECT_EQ(run({"report", "ready", set(), "--year", "2015", "--into-supplement"}).second,
            "PAPER: section 2 added, Ready to drink in 2015\n");
  EXPECT_EQ(run({"report", "value", set(), "--into-supplement"}).second, "PAPER: section 3 added, Cellar value\n");
  const std::string value_section = read_file(dir_.file("PAPER.W3"));
  // The subject has changed from 2015 to 2016, yet the section must be found again; a match on the
  // exact subject would add a section 4 instead.
  EXPECT_EQ(run({"report", "ready", set(), "--year", "2016", "--into-supplement"}).second,
            "PAPER: section 2 replaced, Ready to drink in 2016\n");

  const auto index = lines_of(read_file(dir_.file("PAPER.W0")));
  EXPECT_EQ(index, (std::vector<std::string>{" 4 \r", "Our notes\r", "Ready to drink in 2016\r", "Cellar value\r",
                                             "Return to the Main Menu\r"}));
  EXPECT_EQ(read_file(dir_.file("PAPER.W1")), "Written by hand.\r\n\r\n");
  EXPECT_EQ(read_file(dir_.file("PAPER.W3")), value_section);
  // The section reads as the report, at the width of the reader's page, and ends with the
  // line the reader never shows.
  const auto section = lines_of(read_file(dir_.file("PAPER.W2")));
  ASSERT_GT(section.size(), 100u);
  EXPECT_EQ(section[0], "PAPER CELLAR: Ready to drink in 2016\r");
  EXPECT_EQ(section.back(), "\r");
  // The limit is 76 characters of text and the carriage return that lines_of leaves on.
  for (const auto& line : section) EXPECT_LE(line.size(), 77u) << line;
  const auto text = lines_of(run({"report", "ready", set(), "--year", "2016"}).second);
  // text[4] is the first group's caption, after title, summary, empty line and column heads; the
  // twelfth line from the end is the forecast's caption, above its column heads and ten years.
  for (const std::string& caption : {text[4], text[text.size() - 12]})
    EXPECT_NE(std::find(section.begin(), section.end(), caption + "\r"), section.end()) << caption;
}

TEST(PutSupplementSection, CutsLongLinesAndShowsControlCodesAsQuestionMarks) {
  TempDir dir;
  auto disk = make_real_disk();
  ControlSettings s;
  s.title = "X";
  disk->write_lines(dir.path(), "X.WNA", format_control_lines(s));
  // The string with the control code is written in two pieces because a hex escape takes every hex
  // digit that follows, so "\x07b" would be one character. The callback claims no section as the
  // report's own, so a new one is added.
  const PutSection put = put_supplement_section(*disk, dir.path(), "X", "Notes",
                                                {std::string(80, 'A'),
                                                 "a\x07"
                                                 "b",
                                                 "", ""},
                                                [](const std::string&) { return false; });
  EXPECT_EQ(put.number, 1);
  EXPECT_FALSE(put.replaced);
  EXPECT_EQ(disk->read_lines(dir.path(), "X.W1"), (std::vector<std::string>{std::string(76, 'A'), "a?b", ""}));
  EXPECT_EQ(disk->read_lines(dir.path(), "X.W0"),
            (std::vector<std::string>{" 2 ", "Notes", "Return to the Main Menu"}));
}

}  // namespace
}  // namespace corklore::test
