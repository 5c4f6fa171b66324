/*
 * Plays scripted keys against the instruction reader and checks the screens it showed, the beeps,
 * the printed bytes and the destination it returned. A test writes an index file and section files
 * into a temporary program directory, queues the keys and runs the reader until it leaves; menus()
 * and pages() then give the screens to check. In the scripts | is Return, so 1|M2| opens section
 * 1, goes back to the menu with M and leaves by the last of two subjects. Tests that change files
 * while the reader waits do it in console.on_wait and record the screens there themselves.
 */
#include "info/instruction_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/info_fixture.h"

namespace corklore::test {
namespace {

class InstructionReader : public InfoFixture {
 protected:
  // A wine file is opened beforehand, so that its closing during the reading and its opening on
  // the way out can be observed.
  InstructionReader() {
    write_wine_file(*disk, drive.path(), {});
    open_wine_file(drive.path());
  }

  // The instructions: the subjects (the last one the way back) and the text of each section.
  void instructions(const std::vector<std::string>& subjects) { write_index(program, "TU1.W0", subjects); }

  Next run(std::string_view keys) {
    // The keys have to be queued first, as run_instructions returns only when the user has left
    // for the main menu.
    script(console, keys);
    return run_instructions(state, program.path());
  }

  TempDir program;
};

TEST_F(InstructionReader, MenuListsTheSubjectsUnderItsTitleAndAsksForANumber) {
  instructions({"Getting started", "Printing", "Return to the Main Menu"});
  run("3|");
  const Screen menu = menus().at(0);
  EXPECT_EQ(row_of(menu, 1), "                      INSTRUCTIONS AND PRODUCT INFORMATION");
  EXPECT_EQ(menu.row_utf8(2), std::string("Section") + std::string(27, ' ') + "Subject" + std::string(37, ' ') + "  ");
  EXPECT_EQ(menu.at(2, 78).attr, Attr::of(14, 1));  // Heading up to column 78
  EXPECT_EQ(menu.at(2, 79).attr, Attr::of(15, 1));
  EXPECT_EQ(row_of(menu, 4), " 1 .     Getting started");
  EXPECT_EQ(row_of(menu, 5), " 2 .     Printing");
  EXPECT_EQ(row_of(menu, 6), " 3 .     Return to the Main Menu");
  EXPECT_EQ(row_of(menu, 7), "");
  // The prompt stands two rows below the last subject: three subjects fill rows 4 to 6, so it is
  // in row 8.
  EXPECT_EQ(menu.text(8, 20, 37), "Select a number between 1 and  3 : **");
  EXPECT_EQ(menu.at(8, 20).attr, Attr::of(14, 1));  // List style
  EXPECT_EQ(menu.cursor_row, 8);
  // The prompt takes 35 characters before the answer field and starts in column 20: 20 + 35 = 55.
  EXPECT_EQ(menu.cursor_col, 55);
}

// No file is written for section 2. The absence of a page and of a beep shows that the last
// subject is not looked up as a file, since a missing one would bring the program-disk screen.
TEST_F(InstructionReader, LastSectionGoesBackToTheMainMenuAtOnceWithTheWineFileOpenAgain) {
  instructions({"Getting started", "Return to the Main Menu"});
  EXPECT_EQ(run("2|").where, Destination::MainMenu);
  EXPECT_EQ(menus().size(), 1u);
  EXPECT_TRUE(pages().empty());
  EXPECT_TRUE(state.cellar.files->is_open());
  EXPECT_EQ(console.beeps(), 0);
}

TEST_F(InstructionReader, ReadsWithEveryWineFileClosed) {
  instructions({"Getting started", "Return to the Main Menu"});
  write_section(program, "TU1.W1", numbered_lines(3));
  script(console, "1|");
  // Starts false, so the test fails if the handler is never called. Each wait overwrites it, so
  // the last wait before leaving decides.
  bool closed_while_shown = false;
  console.on_wait = [&](const Screen&) { closed_while_shown = !state.cellar.files->is_open(); };
  script(console, "M2|");
  run_instructions(state, program.path());
  EXPECT_TRUE(closed_while_shown);
  EXPECT_TRUE(state.cellar.files->is_open());
}

// Five sections: the prompt shows " 5 " and the answer field takes two characters, so "02"
// can be typed; it names the file TU1.W02, not TU1.W2.
TEST_F(InstructionReader, AnswerAsTypedNamesTheSectionFile) {
  instructions({"One", "Two", "Three", "Four", "Return to the Main Menu"});
  // The empty closing line is needed because a file's last line is not shown.
  write_section(program, "TU1.W2", {"the file TU1.W2", ""});
  write_section(program, "TU1.W02", {"the file TU1.W02", ""});
  EXPECT_EQ(run("02|M2|M5|").where, Destination::MainMenu);
  EXPECT_EQ(menus().at(0).text(10, 20, 37), "Select a number between 1 and  5 : **");
  ASSERT_EQ(pages().size(), 2u);
  // The value 2 picks the title, while the characters 02 pick the file. Titles are centred with 40
  // blanks less half their length, rounded down: 40 - 1 = 39 for Two, 40 - 3 = 37 for Thirty.
  EXPECT_EQ(row_of(pages()[0], 1), std::string(39, ' ') + "Two");
  EXPECT_EQ(row_of(pages()[0], 2), "    the file TU1.W02");
  EXPECT_EQ(row_of(pages()[1], 2), "    the file TU1.W2");
}

// 0, 4, x and an empty answer are each refused with a beep and a fresh menu; with the first menu
// that makes five.
TEST_F(InstructionReader, NumbersOutsideTheMenuBeepAndAskAgain) {
  instructions({"One", "Two", "Return to the Main Menu"});
  EXPECT_EQ(run("0|4|x||3|").where, Destination::MainMenu);
  EXPECT_EQ(console.beeps(), 4);
  EXPECT_EQ(menus().size(), 5u);
  for (const Screen& s : menus()) EXPECT_EQ(s.text(8, 20, 37), "Select a number between 1 and  3 : **");
}

// Thirty lines: lines 1-21, then 22-29 and empty rows (the file's last line is never shown),
// then lines 1-21 again.
TEST_F(InstructionReader, PagesOfThirtyLinesCycleWithoutTheLastLine) {
  instructions({"Thirty", "Return to the Main Menu"});
  write_section(program, "TU1.W1", numbered_lines(30));
  run("1|FFM2|");
  const std::vector<Screen> shown = pages();
  ASSERT_EQ(shown.size(), 3u);
  const Screen& first = shown[0];
  EXPECT_EQ(row_of(first, 1), std::string(37, ' ') + "Thirty");
  EXPECT_EQ(first.at(1, 1).attr, Attr::of(14, 1));
  EXPECT_EQ(first.at(1, 79).attr, Attr::of(14, 1));
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(row_of(first, row), "    line " + std::to_string(row - 1)) << row;
  EXPECT_EQ(first.text(23, 21, 28), "(P)rint, (F)orward, (M)enu: ");
  EXPECT_EQ(first.at(23, 1).attr, Attr::of(14, 1));
  EXPECT_EQ(first.at(23, 79).attr, Attr::of(14, 1));
  EXPECT_EQ(row_of(first, 24), "");

  const Screen& second = shown[1];
  for (int row = 2; row <= 9; ++row) EXPECT_EQ(row_of(second, row), "    line " + std::to_string(row + 20)) << row;
  for (int row = 10; row <= 22; ++row) EXPECT_EQ(row_of(second, row), "") << row;

  const Screen& third = shown[2];
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(row_of(third, row), "    line " + std::to_string(row - 1)) << row;
  EXPECT_EQ(menus().size(), 2u);  // M reads the menu again
}

TEST_F(InstructionReader, ExactlyTwentyTwoLinesMakeAnEmptySecondPage) {
  instructions({"Twenty-two", "Return to the Main Menu"});
  write_section(program, "TU1.W1", numbered_lines(22));
  run("1|FFM2|");
  const std::vector<Screen> shown = pages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(row_of(shown[0], 22), "    line 21");
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(row_of(shown[1], row), "") << row;
  EXPECT_EQ(row_of(shown[2], 2), "    line 1");
}

// x, Return and ~ are no commands at a page. The reader waits again after each, so the page is
// recorded once at first and once for each of the three beeps.
TEST_F(InstructionReader, WrongKeysAtAPageBeepAndWaitOnTheSamePage) {
  instructions({"Short", "Return to the Main Menu"});
  write_section(program, "TU1.W1", numbered_lines(3));
  run("1|x|~M2|");
  EXPECT_EQ(console.beeps(), 3);
  ASSERT_EQ(pages().size(), 4u);
  for (const Screen& s : pages()) EXPECT_EQ(row_of(s, 2), "    line 1");
}

// Every line of the page at column 5 as one printed line, the empty ones as empty lines; the
// page stays on the screen. No printer flag is asked.
TEST_F(InstructionReader, PrintsThePageWithItsEmptyLines) {
  state.cellar.control.printer_flag = 'N';
  // With this ending a printed line is its text, then \n, then \r.
  state.cellar.printer_line_ending = "\n";
  instructions({"Short", "Return to the Main Menu"});
  write_section(program, "TU1.W1", {"first", "", "third", "closing line"});
  EXPECT_EQ(run("1|PM2|").where, Destination::MainMenu);
  // An empty line gets its ending but no indent, and the closing line is left out as the file's
  // last. The loop adds the eighteen empty rows that complete the page's 21.
  std::string expected = "    first\n\r\n\r    third\n\r";
  for (int i = 4; i <= 21; ++i) expected += "\n\r";
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0], expected);
  ASSERT_EQ(pages().size(), 2u);
  EXPECT_EQ(row_of(pages()[1], 2), "    first");
  EXPECT_EQ(console.beeps(), 0);
}

TEST_F(InstructionReader, CountOfZeroOrNoNumberSaysTheFileIsMissing) {
  for (const char* count : {" 0 ", "none", "-3"}) {
    SCOPED_TRACE(count);
    // Screens pile up over the rounds; cleared here, the single screen found below proves that no
    // menu was shown.
    screens.clear();
    program.write("TU1.W0", std::string(count) + "\r\nOne\r\n");
    // A count without sections is a result of the reading and not an error, so the message comes
    // instead of the program-disk screen, and x answers its any-key prompt.
    EXPECT_EQ(run("x").where, Destination::MainMenu);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(row_of(screens[0], 1), "The Instruction file is missing from the disk.");
    EXPECT_EQ(screens[0].text(14, 27, 27), "Press any key to continue: ");
    EXPECT_TRUE(state.cellar.files->is_open());
  }
}

// A missing index file, a missing section file, more than 42 subjects: the program-disk screen; any key but Return goes back to the main menu.
TEST_F(InstructionReader, ErrorsShowTheProgramDiskScreen) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* keys;
  };
  // The x at the end of each script leaves the program-disk screen. The case without a section
  // file first needs 1 and Return, because its menu is still good. 43 subjects are one more than
  // the menu takes.
  const std::vector<Case> cases = {
      {"no index file", [] {}, "x"},
      {"no section file",
       [&] {
         instructions({"One", "Return to the Main Menu"});
       },
       "1|x"},
      {"index ends early", [&] { program.write("TU1.W0", " 3 \r\nOne\r\n"); }, "x"},
      {"43 subjects", [&] { instructions(std::vector<std::string>(43, "Subject")); }, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, or the files of the one before would still be found.
    std::filesystem::remove_all(program.path());
    std::filesystem::create_directory(program.path());
    screens.clear();
    // Beeps add up over the cases, so each is measured from its own start.
    const int beeps = console.beeps();
    c.arrange();
    EXPECT_EQ(run(c.keys).where, Destination::MainMenu);
    ASSERT_FALSE(screens.empty());
    const Screen& error = screens.back();
    EXPECT_EQ(row_of(error, 1), "Insert the PROGRAM DISK in the default drive");
    // The words before it fill columns 1 to 11, so the alert style begins at 12. PROGRAM DISK and
    // its blank take 13 columns, up to 24, and 25 is normal again.
    EXPECT_EQ(error.at(1, 12).attr, Attr::of(20, 7));  // Alert
    EXPECT_EQ(error.at(1, 25).attr, Attr::of(15, 1));
    EXPECT_EQ(row_of(error, 3), "and press <Return> to try again,");
    EXPECT_EQ(row_of(error, 5), "any other key for the Main Menu:");
    EXPECT_EQ(error.cursor_row, 5);
    // The prompt with its closing blank is 33 characters long, which leaves the cursor in column
    // 34.
    EXPECT_EQ(error.cursor_col, 34);
    EXPECT_EQ(console.beeps(), beeps + 1);
    EXPECT_TRUE(state.cellar.files->is_open());
    state_printer.clear();
  }
}

// A printer that fails while a page prints: the printer message, then the same page again; what
// was printed stays printed.
TEST_F(InstructionReader, PrinterFailingMidPageSaysSoAndShowsThePageAgain) {
  instructions({"One", "Return to the Main Menu"});
  write_section(program, "TU1.W1", numbered_lines(3));
  state_printer.fail_from(2);
  EXPECT_EQ(run("1|PxM2|").where, Destination::MainMenu);
  const std::vector<Screen> told =
      screens_where([](const Screen& s) { return row_of(s, 1).ends_with(" The printer is not turned on."); });
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text(14, 27, 27), "Press any key to continue: ");
  // A printer failure has its own handler and must not end in the general catch, which would ask
  // for the program disk.
  EXPECT_TRUE(
      screens_where([](const Screen& s) { return row_of(s, 1).starts_with("Insert the PROGRAM DISK"); }).empty());
  EXPECT_EQ(console.beeps(), 1);
  const std::vector<Screen> shown = pages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(row_of(shown[1], 2), "    line 1");  // the same page again
  EXPECT_EQ(printer.bytes(), "    line 1\r");
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_TRUE(state.cellar.files->is_open());
}

TEST_F(InstructionReader, ReturnAtTheErrorScreenTriesAgainFromTheMenu) {
  instructions({"One", "Return to the Main Menu"});
  script(console, "1|");
  // The section file appears while the error screen waits.
  console.on_wait = [&](const Screen& s) {
    screens.push_back(s);
    if (row_of(s, 1).starts_with("Insert the")) write_section(program, "TU1.W1", {"found at last", ""});
  };
  // The first Return answers the error screen. The reader then starts over from the menu, so
  // section 1 has to be chosen again.
  script(console, "|1|M2|");
  EXPECT_EQ(run_instructions(state, program.path()).where, Destination::MainMenu);
  EXPECT_EQ(screens_where([](const Screen& s) { return row_of(s, 1).starts_with("Insert the"); }).size(), 1u);
  // One menu before the error, one after the retry and one after M.
  EXPECT_EQ(menus().size(), 3u);
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_EQ(row_of(pages()[0], 2), "    found at last");
}

// No instructions installed nor in the current directory: the program-disk screen. The user
// puts them in the current directory and presses Return: the program disk is looked for
// again, and found there.
TEST_F(InstructionReader, ReturnAtTheErrorScreenLooksForTheProgramDiskAgain) {
  const std::filesystem::path was = std::filesystem::current_path();
  TempDir here;
  std::filesystem::current_path(here.path());
  const std::string installed = program.path() + "/bin";  // share/corklore beside it is missing
  console.on_wait = [&](const Screen& s) {
    screens.push_back(s);
    if (row_of(s, 1).starts_with("Insert the")) {
      write_index(here, "TU1.W0", {"Found here", "Return to the Main Menu"});
      write_section(here, "TU1.W1", {"in the current directory", ""});
    }
  };
  script(console, "|1|M2|");
  // Passed as a function so that each try looks again: the first gets the installed directory,
  // which is missing, the second the current one, which by then holds TU1.W0.
  const Next next = run_instructions(state, [&] { return program_disk_directory(*disk, installed); });
  // The current directory belongs to the whole process, so it is put back before the checks and
  // before the temporary directory goes out of scope.
  std::filesystem::current_path(was);
  EXPECT_EQ(next.where, Destination::MainMenu);
  EXPECT_EQ(screens_where([](const Screen& s) { return row_of(s, 1).starts_with("Insert the"); }).size(), 1u);
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_EQ(row_of(pages()[0], 2), "    in the current directory");
  EXPECT_EQ(console.keys_left(), 0u);
}

// A section file that goes while its pages are read is found missing when the reader opens it
// again after its last page.
TEST_F(InstructionReader, SectionFileGoneBeforeTheWrapIsAnError) {
  instructions({"One", "Return to the Main Menu"});
  write_section(program, "TU1.W1", numbered_lines(30));
  script(console, "1|");
  console.on_wait = [&](const Screen& s) {
    screens.push_back(s);
    if (row_of(s, 2) == "    line 1") std::filesystem::remove(program.file("TU1.W1"));
  };
  // F leaves the first page, and x answers the program-disk screen.
  script(console, "Fx");
  run_instructions(state, program.path());
  EXPECT_EQ(row_of(screens.back(), 1), "Insert the PROGRAM DISK in the default drive");
}

// 42 subjects fill the menu: 21 in each column, rows 4 to 24, with the prompt in row 25. The
// answer field is one character wider than the highest number, so it has three places here.
TEST_F(InstructionReader, FortyTwoSubjectsStandInTwoColumnsOnTheScreen) {
  std::vector<std::string> subjects;
  for (int i = 1; i <= 41; ++i) subjects.push_back("Subject number " + std::to_string(i) + " with a long tail to cut");
  subjects.push_back("Return to the Main Menu");
  instructions(subjects);
  run("42|");
  const Screen menu = menus().at(0);
  // A heading over each column: "Section" over the numbers, "Subject" over the subjects.
  const std::string column_heading = "Section  Subject";
  // A heading of 16 characters and 24 blanks make 40 columns, and two of them the full 80.
  EXPECT_EQ(menu.row_utf8(2), column_heading + std::string(24, ' ') + column_heading + std::string(24, ' '));
  EXPECT_EQ(menu.at(2, 78).attr, Attr::of(14, 1));
  // Left subjects cut to columns 10-39, right ones to 50-80.
  EXPECT_EQ(menu.row_utf8(4), " 1 .     Subject number 1 with a long t  22 .    Subject number 22 with a long t");
  EXPECT_EQ(row_of(menu, 24), " 21 .    Subject number 21 with a long   42 .    Return to the Main Menu");
  EXPECT_EQ(menu.text(25, 20, 39), "Select a number between 1 and  42 : ***");
}

TEST_F(InstructionReader, ProgramDiskIsTheCurrentDirectoryWhenItHoldsTheInstructions) {
  const std::filesystem::path was = std::filesystem::current_path();
  TempDir here;
  std::filesystem::current_path(here.path());
  // The current directory comes first but is still empty. The installed path is built from the
  // text alone and need not exist.
  EXPECT_EQ(program_disk_directory(*disk, "/opt/corklore/bin"), "/opt/corklore/bin/../share/corklore");
  here.write("TU1.W0", " 1 \r\nReturn\r\n");
  EXPECT_EQ(program_disk_directory(*disk, "/opt/corklore/bin"), ".");
  std::filesystem::current_path(was);
}

}  // namespace
}  // namespace corklore::test
