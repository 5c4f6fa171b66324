#include "info/supplementary_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/info_fixture.h"

namespace corklore::test {
namespace {

constexpr const char* kNoInformation = "This wine disk does not contain this feature.";

class SupplementaryInfo : public InfoFixture {
 protected:
  SupplementaryInfo() {
    write_wine_file(*disk, drive.path(), {});
    open_wine_file(drive.path());
  }

  Next run(std::string_view keys) {
    script(console, keys);
    return run_supplementary_info(state);
  }

  // The screens showing the no-information message, and where it stood.
  std::vector<Screen> no_information() const {
    return screens_where([](const Screen& s) {
      for (int row = 1; row <= Screen::kRows; ++row)
        if (row_of(s, row) == kNoInformation) return true;
      return false;
    });
  }
};

TEST_F(SupplementaryInfo, MenuOfTheWineFilesSections) {
  write_index(drive, "CELLAR.W0", {"Our regions", "Vintages", "Return to the Main Menu"});
  EXPECT_EQ(run("3|").where, Destination::MainMenu);
  const Screen menu = menus().at(0);
  EXPECT_EQ(row_of(menu, 1), "                          INFORMATION ABOUT THESE WINES");
  EXPECT_EQ(row_of(menu, 4), " 1 .     Our regions");
  EXPECT_EQ(row_of(menu, 6), " 3 .     Return to the Main Menu");
  EXPECT_EQ(menu.text(8, 20, 37), "Select a number between 1 and  3 : **");
  EXPECT_EQ(console.beeps(), 0);
  EXPECT_TRUE(state.cellar.files->is_open());
}

// The index and sections are found whatever case the wine file's names are stored in.
TEST_F(SupplementaryInfo, PagesASectionBesideTheWineFileAndCyclesThroughIt) {
  write_index(drive, "cellar.w0", {"Thirty lines", "Return to the Main Menu"});
  write_section(drive, "cellar.w1", numbered_lines(30));
  EXPECT_EQ(run("1|FFM2|").where, Destination::MainMenu);
  const std::vector<Screen> shown = pages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(row_of(shown[0], 1), std::string(34, ' ') + "Thirty lines");
  EXPECT_EQ(row_of(shown[0], 22), "    line 21");
  EXPECT_EQ(row_of(shown[1], 9), "    line 29");
  for (int row = 10; row <= 22; ++row) EXPECT_EQ(row_of(shown[1], row), "") << row;
  EXPECT_EQ(row_of(shown[2], 2), "    line 1");
  EXPECT_EQ(menus().size(), 2u);
}

TEST_F(SupplementaryInfo, ReadsWithTheRecordFilesClosedAndOpensThemAgain) {
  write_index(drive, "CELLAR.W0", {"Short", "Return to the Main Menu"});
  write_section(drive, "CELLAR.W1", numbered_lines(3));
  bool closed_while_shown = true;
  console.on_wait = [&](const Screen& s) {
    screens.push_back(s);
    closed_while_shown = closed_while_shown && !state.cellar.files->is_open();
  };
  run("1|M2|");
  EXPECT_TRUE(closed_while_shown);
  EXPECT_TRUE(state.cellar.files->is_open());
}

TEST_F(SupplementaryInfo, TwoCharacterAnswerNamesTheFileAsTyped) {
  write_index(drive, "CELLAR.W0", {"One", "Two", "Three", "Four", "Return to the Main Menu"});
  write_section(drive, "CELLAR.W1", {"the file CELLAR.W1", ""});
  write_section(drive, "CELLAR.W01", {"the file CELLAR.W01", ""});
  run("01|M5|");
  EXPECT_EQ(menus().at(0).text(10, 20, 37), "Select a number between 1 and  5 : **");
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_EQ(row_of(pages()[0], 2), "    the file CELLAR.W01");
}

TEST_F(SupplementaryInfo, PrintsAPageWhenTheWineFileHasAPrinter) {
  write_index(drive, "CELLAR.W0", {"Short", "Return to the Main Menu"});
  write_section(drive, "CELLAR.W1", {"", "second", "closing line"});
  run("1|PM2|");
  std::string expected = "\r    second\r";
  for (int i = 3; i <= 21; ++i) expected += "\r";
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0], expected);
  EXPECT_EQ(console.beeps(), 0);
}

TEST_F(SupplementaryInfo, PrintBeepsWithoutAPrinter) {
  state.cellar.control.printer_flag = 'N';
  write_index(drive, "CELLAR.W0", {"Short", "Return to the Main Menu"});
  write_section(drive, "CELLAR.W1", numbered_lines(3));
  run("1|PM2|");
  EXPECT_TRUE(printer.bytes().empty());
  EXPECT_EQ(console.beeps(), 1);
  ASSERT_EQ(pages().size(), 2u);
  EXPECT_EQ(row_of(pages()[1], 2), "    line 1");
}

// The printer flag as every other screen reads it: a hand-edited small letter stands for its
// capital, and only "N" means no printer.
TEST_F(SupplementaryInfo, PrinterFlagIsReadAsEverywhereElse) {
  write_index(drive, "CELLAR.W0", {"Short", "Return to the Main Menu"});
  write_section(drive, "CELLAR.W1", numbered_lines(3));
  struct Case {
    char flag;
    bool prints;
  };
  for (const Case& c : std::vector<Case>{{'Y', true}, {'y', true}, {'N', false}, {'n', false}}) {
    SCOPED_TRACE(std::string(1, c.flag));
    printer.jobs.clear();
    const int beeps = console.beeps();
    state.cellar.control.printer_flag = c.flag;
    run("1|PM2|");
    EXPECT_EQ(printer.jobs.size(), c.prints ? 1u : 0u);
    EXPECT_EQ(console.beeps(), beeps + (c.prints ? 0 : 1));
  }
}

// Text made on systems that end lines with a lone CR: the index and the section read line by
// line, as with CR LF.
TEST_F(SupplementaryInfo, LinesEndedByALoneCrAreLines) {
  drive.write("CELLAR.W0", " 2 \rOld notes\rReturn to the Main Menu\r");
  drive.write("CELLAR.W1", "first\rsecond\r\rfourth\rthe last line, never shown\r");
  EXPECT_EQ(run("1|M2|").where, Destination::MainMenu);
  ASSERT_EQ(menus().size(), 2u);
  EXPECT_EQ(row_of(menus()[0], 4), " 1 .     Old notes");
  ASSERT_EQ(pages().size(), 1u);
  const Screen page = pages()[0];
  EXPECT_EQ(row_of(page, 2), "    first");
  EXPECT_EQ(row_of(page, 3), "    second");
  EXPECT_EQ(row_of(page, 4), "");
  EXPECT_EQ(row_of(page, 5), "    fourth");
  EXPECT_EQ(row_of(page, 6), "");
}

// No index file, a count of 0, a missing section file: the message below what was on the
// screen, the any-key prompt, and the main menu with the record files open.
TEST_F(SupplementaryInfo, WithoutInformationOrOnAnyErrorSaysSo) {
  struct Case {
    const char* name;
    std::vector<std::string> index;  // empty: no index file
    bool section_file;
    const char* keys;
    int message_row;
  };
  const std::vector<Case> cases = {
      {"no index file", {}, false, "x", 3},
      {"count 0", {" 0 "}, false, "x", 3},
      {"no section file", {" 2 ", "One", "Return to the Main Menu"}, false, "1|x", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(drive.file("CELLAR.W0"));
    std::filesystem::remove(drive.file("CELLAR.W1"));
    if (!c.index.empty()) write_section(drive, "CELLAR.W0", c.index);
    if (c.section_file) write_section(drive, "CELLAR.W1", numbered_lines(3));
    screens.clear();
    const int beeps = console.beeps();
    EXPECT_EQ(run(c.keys).where, Destination::MainMenu);
    ASSERT_EQ(no_information().size(), 1u);
    const Screen message = no_information()[0];
    EXPECT_EQ(row_of(message, c.message_row), kNoInformation);
    EXPECT_EQ(message.text(14, 27, 27), "Press any key to continue: ");
    EXPECT_EQ(console.beeps(), beeps + 1);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_TRUE(state.cellar.files->is_open());
  }
}

// The information is on the disk; only the printer failed: the printer message, then the same
// page again, and the reader goes on.
TEST_F(SupplementaryInfo, PrinterFailingMidPageSaysSoAndShowsThePageAgain) {
  write_index(drive, "CELLAR.W0", {"Short", "Return to the Main Menu"});
  write_section(drive, "CELLAR.W1", numbered_lines(3));
  state_printer.fail_from(2);
  EXPECT_EQ(run("1|PxFM2|").where, Destination::MainMenu);
  EXPECT_TRUE(no_information().empty());
  const std::vector<Screen> told =
      screens_where([](const Screen& s) { return row_of(s, 1).ends_with(" The printer is not turned on."); });
  ASSERT_EQ(told.size(), 1u);
  // The reason below it, in the Normal style.
  EXPECT_EQ(row_of(told[0], 2), std::string(24, ' ') + "printer fault injected by a test");
  EXPECT_EQ(told[0].at(2, 25).attr, Attr::of(15, 1));
  EXPECT_EQ(told[0].text(14, 27, 27), "Press any key to continue: ");
  EXPECT_EQ(console.beeps(), 1);
  const std::vector<Screen> shown = pages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(row_of(shown[1], 2), "    line 1");  // the same page again
  EXPECT_EQ(row_of(shown[2], 2), "    line 1");  // Forward wraps: the file has one page
  EXPECT_EQ(printer.bytes(), "    line 1\r");    // what was printed stays printed
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_TRUE(state.cellar.files->is_open());
}

TEST_F(SupplementaryInfo, WrongNumberAndWrongKeysBeep) {
  write_index(drive, "CELLAR.W0", {"Short", "Return to the Main Menu"});
  write_section(drive, "CELLAR.W1", numbered_lines(3));
  run("3|1|QM2|");
  EXPECT_EQ(console.beeps(), 2);
  EXPECT_EQ(menus().size(), 3u);
}

}  // namespace
}  // namespace corklore::test
