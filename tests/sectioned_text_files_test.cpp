// The instructions and the demo's supplementary information as built and installed: every
// section file opens, every line fits the page, nothing is hidden on the never-shown last
// line, no page at the end is left empty, and every page read on the test console shows its
// lines as they stand in the file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "info/section_index.h"
#include "info/section_pages.h"
#include "testing/info_fixture.h"

namespace corklore::test {
namespace {

const std::string kShare = std::string(CORKLORE_BUILD_DIR) + "/share/corklore";

struct SectionedFiles {
  const char* index;  // "TU1.W0"
  const char* stem;   // "TU1.W"
  friend void PrintTo(const SectionedFiles& f, std::ostream* os) { *os << f.index; }
};

class InstalledText : public InfoFixture, public ::testing::WithParamInterface<SectionedFiles> {};

TEST_P(InstalledText, EverySectionOpensAndFitsThePage) {
  const SectionedFiles files = GetParam();
  const std::vector<std::string> index = disk->read_lines(kShare, files.index);
  const int n = section_count(index);
  ASSERT_GE(n, 2) << files.index;
  const std::vector<std::string> subjects = section_subjects(index, n);
  EXPECT_EQ(subjects.back(), "Return to the Main Menu");
  for (const std::string& subject : subjects) EXPECT_LE(subject.size(), 70u) << subject;

  for (int section = 1; section < n; ++section) {
    const std::string name = files.stem + std::to_string(section);
    SCOPED_TRACE(name);
    std::vector<std::string> lines;
    ASSERT_NO_THROW(lines = disk->read_lines(kShare, name));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "") << "the last line is never shown";
    const std::size_t shown = lines.size() - 1;
    EXPECT_NE(shown % kPageLines, 0u) << "the last page would be empty";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 76u) << "line " << i + 1;
      for (unsigned char c : lines[i]) EXPECT_TRUE(c >= 32 && c != 127) << "line " << i + 1 << " byte " << int(c);
    }

    // Page after page on the screen, each line at column 5 as it stands in the file.
    SectionReader reader(*disk, kShare, name);
    for (std::size_t first = 0; first < shown; first += kPageLines) {
      const Page page = reader.read_page();
      script(console, "F");
      screens.clear();
      page_display(console, subjects[static_cast<std::size_t>(section - 1)], page);
      ASSERT_EQ(screens.size(), 1u);
      for (int row = 2; row <= 22; ++row) {
        const std::size_t at = first + static_cast<std::size_t>(row - 2);
        const std::string expected = at < shown ? lines[at] : "";
        EXPECT_EQ(screens[0].text(row, 5, static_cast<int>(expected.size())), expected) << "row " << row;
        EXPECT_EQ(screens[0].text(row, 1, 4), "    ") << "row " << row;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Installed, InstalledText,
                         ::testing::Values(SectionedFiles{"TU1.W0", "TU1.W"}, SectionedFiles{"DEMO.W0", "DEMO.W"}),
                         [](const auto& info) {
                           return std::string(info.param.index).substr(0, 3) == "TU1" ? "Instructions"
                                                                                      : "DemoSupplement";
                         });

// The instruction files are installed as they stand in the source tree, CR LF and all.
TEST(InstructionFiles, InstalledAsWrittenWithCarriageReturnsAndLineFeeds) {
  const std::unique_ptr<Disk> disk = make_real_disk();
  const std::vector<std::string> index = disk->read_lines(kShare, "TU1.W0");
  const int n = section_count(index);
  for (int section = 0; section < n; ++section) {
    const std::string name = "TU1.W" + std::to_string(section);
    const auto bytes = [](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string installed = bytes(kShare + "/" + name);
    EXPECT_EQ(installed, bytes(std::string(CORKLORE_SOURCE_DIR) + "/data/" + name)) << name;
    std::size_t line_feeds = 0, pairs = 0;
    for (std::size_t i = 0; i < installed.size(); ++i)
      if (installed[i] == '\n') ++line_feeds, pairs += i > 0 && installed[i - 1] == '\r';
    EXPECT_GT(line_feeds, 0u) << name;
    EXPECT_EQ(pairs, line_feeds) << name;
    EXPECT_TRUE(installed.ends_with("\r\n")) << name;
  }
}

}  // namespace
}  // namespace corklore::test
