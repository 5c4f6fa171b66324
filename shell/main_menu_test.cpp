/*
 * Tests the header's text and column as pure functions, then runs main_menu on a scripted console
 * and reads back cells, attributes, beeps and the form state. Keys are queued before run(), which
 * comes back once a choice accepted by `offered` is read, so each script here ends with such a
 * key. The console stays readable after the call, and the checks look at what the menu left there.
 * A test that calls run() in a loop works on the same console and state each time.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "testing/shell_fixtures.h"

namespace corklore::test {
namespace {

using test::row_of;

// Repeats a whole string because a box-drawing character takes several UTF-8 bytes, which
// std::string(n, c) could not repeat.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A row of the main menu's frame (columns 15-64) with `text` inside it from column `col`.
std::string framed(int col = 0, const std::string& text = "") {
  std::string inside(48, ' ');  // columns 16-63
  // Column 16 is index 0 of the inside, so column 21 lands at index 5. Replacing as many blanks as
  // the text has bytes keeps the row 48 wide; column 0 asks for an empty row.
  if (col) inside.replace(static_cast<std::size_t>(col - 16), text.size(), text);
  return std::string(14, ' ') + "║" + inside + "║";
}

TEST(MainMenuHeader, NumberStandsBetweenItsBlanksAndTheLineIsPlacedByItsOwnRule) {
  struct Case {
    std::string title;
    int wines;
    // The number brings a blank on each side, next to the blanks of the fixed text, hence two
    // blanks before and after it.
    std::string line;
    int column;
  } cases[] = {
      {"CELLAR", 12, "FILE: CELLAR ----  12  WINES", 26},              // (60 - (6 + 3)) / 2 = 25.5 -> 26
      {"CELLAR", 0, "FILE: CELLAR ----  0  WINES", 26},                // (60 - (6 + 2)) / 2 = 26
      {"DEMO CELLAR", 150, "FILE: DEMO CELLAR ----  150  WINES", 23},  // 22.5 -> 23
      {"", 7, "FILE:  ----  7  WINES", 29},                            // 29
      {"A TITLE OF TWENTY CH", 9999, "FILE: A TITLE OF TWENTY CH ----  9999  WINES", 18},  // 17.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(main_menu_header(c.title, c.wines), c.line) << c.title;
    EXPECT_EQ(main_menu_header_column(c.title, c.wines), c.column) << c.title;
  }
}

TEST(MainMenuHeader, OverlongTitleNeverStartsLeftOfColumnOne) {
  // The rule alone gives (60 - (70 + 3)) / 2 = -6.5, which is no screen column, so the result is
  // held at 1.
  EXPECT_EQ(main_menu_header_column(std::string(70, 'X'), 12), 1);
}

class MainMenu : public ::testing::Test {
 protected:
  // The state is built from the console, disk and printer, so those members must stay declared
  // before it.
  MainMenu() : disk(make_real_disk()), state(console, *disk, printer) {
    state.cellar.control.title = "CELLAR";
    state.cellar.heads.entry[kWineCountEntry] = 12;
    // The mode and last key start with values that a choice has to replace; otherwise a menu that
    // left them alone could go unnoticed.
    state.form.mode = ModeLetter::FoundWine;
    state.form.last_key = keys::kEscape;
  }
  // By default every destination is offered, so only a key outside 1 to 7 is refused.
  Next run(const DestinationOffered& offered = [](Destination) { return true; }) { return main_menu(state, offered); }
  Attr at(int row, int col) const { return console.screen().at(row, col).attr; }

  TestConsole console;
  std::unique_ptr<Disk> disk;
  test::RecordingPrinter printer;
  AppState state;
};

TEST_F(MainMenu, DrawsHeaderFrameTitleEntriesAndPrompt) {
  console.key("7");
  run();
  const Screen& s = console.screen();
  const std::vector<std::string> expected = {
      std::string(25, ' ') + "FILE: CELLAR ----  12  WINES",
      "",
      "",
      std::string(14, ' ') + "╔" + repeat("═", 21) + "MAIN MENU" + repeat("═", 18) + "╗",
      framed(),
      framed(21, "1.  Search/Edit/Delete"),
      framed(21, "2.  Print Wines"),
      framed(21, "3.  Index and Bin Listing"),
      framed(),
      framed(21, "4.  Supplementary Information"),
      framed(21, "5.  Instructions and Product Information"),
      framed(),
      framed(21, "6.  Display/Modify Printer Setup"),
      framed(),
      framed(21, "7.  Exit the Program"),
      framed(),
      std::string(14, ' ') + "╚" + repeat("═", 48) + "╝",
      "",
      std::string(24, ' ') + "Select a number from 1 to 7:",
      "",
      "",
      "",
      "",
      "",
      "",
  };
  // The table has one entry for each of the 25 rows, so stray text below the prompt fails too. In
  // row 4 the parts 21 + 9 + 18 fill the 48 inside columns and put the title at column 37.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_of(s, row), expected[row - 1]) << "row " << row;
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_EQ(s.cursor_row, 19);
  // The prompt starts at column 25 and is 29 characters long with its final blank, so the cursor
  // waits at 25 + 29 = 54.
  EXPECT_EQ(s.cursor_col, 54);
}

TEST_F(MainMenu, ADamagedTitleIsDrawnNoWiderThanATitleCanBe) {
  state.cellar.control.title = std::string(100000, 'X');
  console.key("7");
  run();
  const Screen& s = console.screen();
  // The title is cut to 20 characters before the column is worked out: (60 - (20 + 3)) / 2 = 18.5,
  // rounded up to 19, which leaves 18 blanks.
  EXPECT_EQ(row_of(s, 1), std::string(18, ' ') + "FILE: " + std::string(20, 'X') + " ----  12  WINES");
  EXPECT_EQ(row_of(s, 4).substr(0, 17), std::string(14, ' ') + "╔");
  EXPECT_EQ(state.cellar.control.title.size(), 100000u) << "the stored title stays as it is";
}

TEST_F(MainMenu, EachPartIsInItsStyle) {
  struct Case {
    bool colour;
    Attr header, title, entry, prompt;
  } cases[] = {
      {true, Attr::of(15, 1), Attr::of(4, 7), Attr::of(15, 1), Attr::of(14, 1)},
      {false, Attr::of(7, 0), Attr::of(15, 0), Attr::of(15, 0), Attr::of(7, 0)},
  };
  for (const Case& c : cases) {
    console.colour_mode = c.colour;
    console.key("7");
    run();
    EXPECT_EQ(at(1, 26), c.header) << c.colour;
    EXPECT_EQ(at(4, 37), c.title) << c.colour;
    EXPECT_EQ(at(4, 36), c.header) << "the frame stays Normal";
    EXPECT_EQ(at(6, 21), c.entry) << c.colour;
    // Column 40 is the last letter of entry 7, which starts at column 21 and has 20 characters, so
    // the style must reach the end of the text.
    EXPECT_EQ(at(15, 40), c.entry) << c.colour;
    EXPECT_EQ(at(19, 25), c.prompt) << c.colour;
    EXPECT_EQ(console.attr(), c.header) << "back to Normal";
  }
}

TEST_F(MainMenu, WrongKeysBeepAndThePromptWaitsAgain) {
  const Key wrong[] = {"8", "0", "9", "A", "Z", " ", keys::kReturn, keys::kEscape, keys::kUp, keys::function_key(1)};
  for (const Key& k : wrong) console.key(k);
  console.key("3");
  int waits = 0;
  console.on_wait = [&](const Screen& s) {
    ++waits;
    EXPECT_EQ(s.text(19, 25, 29), "Select a number from 1 to 7: ") << "wait " << waits;
    EXPECT_EQ(s.text(4, 37, 9), "MAIN MENU");
  };
  EXPECT_EQ(run().where, Destination::Listing);
  EXPECT_EQ(console.beeps(), static_cast<int>(std::size(wrong)));
  // One wait comes before each of the ten wrong keys and one before the accepted 3, so 11 in all.
  EXPECT_EQ(waits, static_cast<int>(std::size(wrong)) + 1);
}

TEST_F(MainMenu, ChoiceSetsModeLetterEmptiesLastKeyAndLeadsToItsFunction) {
  struct Case {
    Key key;
    char mode;
    Destination where;
  } cases[] = {
      {"1", 'S', Destination::StartSearch},  {"2", 'P', Destination::PrinterMenu},
      {"3", 'I', Destination::Listing},      {"4", 'X', Destination::Supplementary},
      {"5", 'X', Destination::Instructions}, {"6", 'X', Destination::PrinterSetup},
      {"7", 'X', Destination::ExitScreen},
  };
  for (const Case& c : cases) {
    // Both values are set again for each case, since the run before has already changed them.
    state.form.mode = ModeLetter::FoundWine;
    state.form.last_key = keys::kEscape;
    console.key(c.key);
    EXPECT_EQ(run().where, c.where) << c.key;
    EXPECT_EQ(static_cast<char>(state.form.mode), c.mode) << c.key;
    EXPECT_EQ(state.form.last_key, "") << c.key;
  }
  EXPECT_EQ(console.beeps(), 0);
}

TEST_F(MainMenu, ChoiceWithNothingBehindItYetBeepsAndStays) {
  console.keys({"1", "2", "6", "7"});
  // Choices 1, 2 and 6 are valid numbers but are refused here, which gives the three beeps; 7 then
  // ends the wait.
  auto only_exit = [](Destination d) { return d == Destination::ExitScreen; };
  EXPECT_EQ(run(only_exit).where, Destination::ExitScreen);
  EXPECT_EQ(console.beeps(), 3);
  EXPECT_EQ(state.form.mode, ModeLetter::Other);
}

}  // namespace
}  // namespace corklore::test
