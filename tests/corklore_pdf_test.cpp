// corklore-pdf as the printer command: every print job of winefile (and so of CRKMAIN) is a
// PDF of its own, 66 printed lines to a PDF page, named so that jobs in the same second, or at
// the same moment, never overwrite one another; and it says what is missing when its
// converters are not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "testing/temp_dir.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;
const std::string kBin = CORKLORE_BIN_DIR;
// Built from kBin, which must stay above it: globals in one source file are initialised in order.
const std::string kScript = kBin + "/corklore-pdf";
const std::string kDemo = std::string(CORKLORE_BUILD_DIR) + "/share/corklore";

class CorklorePdf : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping here ends SetUp and keeps the test body from running, so a machine without the
    // converters reports a skip and not a failure.
    for (const char* tool : {"iconv", "enscript", "ps2pdf", "pdftotext", "pdfinfo"})
      if (run(std::string("command -v ") + tool).status != 0)
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs the PDF converters)";
    fs::create_directory(cellar());
    for (const auto& entry : fs::directory_iterator(kDemo))
      if (entry.path().filename().string().starts_with("DEMO."))
        fs::copy_file(entry.path(), cellar() + "/" + entry.path().filename().string());
    // A clock that stands still, so that every job falls in the same second.
    fs::create_directory(clock());
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before anything runs it.
    std::ofstream(clock() + "/date") << "#!/bin/sh\necho 20261226-101500\n";
    // Without the execute bit the shell would pass over this file and find the real date.
    fs::permissions(clock() + "/date", fs::perms::owner_all);
  }
  std::string cellar() const { return root_.path() + "/cellar"; }
  std::string clock() const { return root_.path() + "/clock"; }
  std::string books() const { return root_.path() + "/books"; }
  // Puts the clock directory first in PATH, so that the fake date is found before the system's.
  // "$PATH" stays outside the single quotes for the shell to expand. The script and folder are
  // quoted once for the shell that runs the printer command, and the whole command again for the
  // shell that sets the variable.
  std::string environment() const {
    return "PATH=" + sh_quote(clock()) +
           ":\"$PATH\" CORKLORE_PRINTER=" + sh_quote("|" + sh_quote(kScript) + " " + sh_quote(books())) + " ";
  }
  Ran print(const std::string& report) const {
    return run(environment() + sh_quote(kBin + "/winefile") + " report " + report + " " + sh_quote(cellar() + "/DEMO") +
               " --print");
  }
  // A folder that does not exist yet counts as no PDFs, and the set gives the names in sorted
  // order whatever order the directory lists them in.
  std::set<std::string> pdfs() const {
    std::set<std::string> names;
    if (fs::exists(books()))
      for (const auto& entry : fs::directory_iterator(books())) names.insert(entry.path().filename().string());
    return names;
  }
  // Gives -1 when pdfinfo prints no page count, which no expected value matches; stoi skips the
  // blanks after the label.
  static int pages(const std::string& pdf) {
    const Ran info = run("pdfinfo " + sh_quote(pdf));
    const auto at = info.output.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.output.substr(at + 6));
  }
  static std::string first_line(const std::string& pdf) {
    const Ran text = run("pdftotext -layout -l 1 " + sh_quote(pdf) + " - | head -n 1");
    return text.output.substr(0, text.output.find('\n'));
  }

  TempDir root_;
};

TEST_F(CorklorePdf, EveryJobIsItsOwnPdfWithAPdfPageForEachPrintedPage) {
  const Ran ready = print("ready --year 2026");
  // Stops the test here on failure, with the tool's own output as the message, since the checks
  // below need the PDF.
  ASSERT_EQ(ready.status, 0) << ready.output;
  EXPECT_EQ(ready.output, "DEMO: printed Ready to drink in 2026, 3 pages of 66 lines\n");
  const Ran value = print("value");
  ASSERT_EQ(value.status, 0) << value.output;
  EXPECT_EQ(value.output, "DEMO: printed Cellar value, 1 page of 66 lines\n");

  const std::string first = books() + "/corklore-20261226-101500-001.pdf",
                    second = books() + "/corklore-20261226-101500-002.pdf";
  // Comparing the whole set also catches a stray or leftover file in the folder. Both names carry
  // the same frozen time, so only the last number tells the jobs apart.
  ASSERT_EQ(pdfs(), (std::set<std::string>{"corklore-20261226-101500-001.pdf", "corklore-20261226-101500-002.pdf"}));
  EXPECT_EQ(pages(first), 3);
  EXPECT_EQ(pages(second), 1);
  EXPECT_TRUE(first_line(first).starts_with("DEMO CELLAR")) << first_line(first);
  EXPECT_NE(first_line(first).find("Ready to drink in 2026"), std::string::npos) << first_line(first);
  EXPECT_TRUE(first_line(first).ends_with("Page 1 of 3")) << first_line(first);
  EXPECT_NE(first_line(second).find("Cellar value"), std::string::npos) << first_line(second);
  EXPECT_TRUE(first_line(second).ends_with("Page 1 of 1")) << first_line(second);

  // Page 3 begins with the heading of page 3: no page ran over into the next.
  const Ran third = run("pdftotext -layout -f 3 -l 3 " + sh_quote(first) + " - | head -n 1");
  EXPECT_NE(third.output.find("Page 3 of 3"), std::string::npos) << third.output;
}

TEST_F(CorklorePdf, JobsAtTheSameMomentTakeANumberEach) {
  std::string jobs;
  // Job i prints 66 * i lines, so the four jobs should make 1, 2, 3 and 4 pages. The different
  // lengths show whose output survived, and the ampersand lets all four run at once.
  for (int i = 1; i <= 4; ++i)
    jobs += "(seq 1 " + std::to_string(66 * i) + " | PATH=" + sh_quote(clock()) + ":\"$PATH\" " + sh_quote(kScript) +
            " " + sh_quote(books()) + ") & ";
  const Ran ran = run(jobs + "wait");
  // A bare wait returns 0 however the jobs ended, so it is the file names and page counts below
  // that show whether each job succeeded.
  ASSERT_EQ(ran.status, 0) << ran.output;
  const auto names = pdfs();
  ASSERT_EQ(names.size(), 4u) << ran.output;
  // Which job gets which number depends on timing, so page counts are compared without regard to
  // names. A multiset keeps duplicates, so two PDFs of the same length would show.
  std::multiset<int> page_counts;
  for (const std::string& name : names) page_counts.insert(pages(books() + "/" + name));
  EXPECT_EQ(page_counts, (std::multiset<int>{1, 2, 3, 4}));
}

TEST_F(CorklorePdf, SaysWhatIsMissingWithoutItsConverters) {
  // A PATH with iconv and the shell's tools but neither enscript nor ps2pdf.
  const std::string tools = root_.path() + "/tools";
  fs::create_directory(tools);
  for (const char* tool : {"iconv", "date", "mkdir", "mktemp", "rm", "cat", "head"}) {
    const Ran where = run(std::string("command -v ") + tool);
    // Links each tool under its own name; the cut removes the newline that ends the output of
    // command -v.
    if (where.status == 0) fs::create_symlink(where.output.substr(0, where.output.find('\n')), tools + "/" + tool);
  }
  const Ran alone =
      run("echo text | PATH=" + sh_quote(tools) + " /bin/sh " + sh_quote(kScript) + " " + sh_quote(books()));
  // PATH is replaced here, not extended, so the script sees only the linked tools; /bin/sh is
  // named in full because no shell is among them.
  EXPECT_EQ(alone.status, 3);
  EXPECT_EQ(
      alone.output,
      "corklore-pdf: cannot make a PDF: missing enscript ps2pdf (Debian: sudo apt-get install enscript ghostscript)\n");
  // The script must fail before it makes the output folder, leaving nothing behind.
  EXPECT_FALSE(fs::exists(books()));

  // As the printer, the failure and its reason reach the user.
  const Ran printed = run("PATH=" + sh_quote(tools) + " CORKLORE_PRINTER=" +
                          sh_quote("|/bin/sh " + sh_quote(kScript) + " " + sh_quote(books())) + " " +
                          sh_quote(kBin + "/winefile") + " report value " + sh_quote(cellar() + "/DEMO") + " --print");
  // This is winefile's own status, not the script's 3; the script's message must still come
  // through in the output.
  EXPECT_EQ(printed.status, 2);
  EXPECT_NE(printed.output.find("the printer failed"), std::string::npos) << printed.output;
  EXPECT_NE(printed.output.find("missing enscript ps2pdf"), std::string::npos) << printed.output;
  EXPECT_FALSE(fs::exists(books()));
}

}  // namespace
}  // namespace corklore::test
