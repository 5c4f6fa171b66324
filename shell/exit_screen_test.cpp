/*
 * Runs the exit screen with scripted keys on a test console and checks its layout, the two answers
 * and the closing of the wine files. The layout is examined from inside the wait for a key, since
 * that is when the user would see it.
 */
#include "shell/exit_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "testing/shell_fixtures.h"

namespace corklore::test {
namespace {

using test::row_of;

// state is built from the other three members, so it must stay declared after them; members are
// constructed in this order and destroyed in reverse.
class ExitScreen : public ::testing::Test {
 protected:
  ExitScreen() : disk(make_real_disk()), state(console, *disk, printer) {}
  TestConsole console;
  std::unique_ptr<Disk> disk;
  test::RecordingPrinter printer;
  AppState state;
};

TEST_F(ExitScreen, RemindsToBackUpAndAsksAboutAnotherWineFile) {
  int waits = 0;
  console.on_wait = [&](const Screen& s) {
    if (waits++ > 0) return;
    EXPECT_EQ(s.at(1, 4).ch, 201);
    EXPECT_EQ(s.at(1, 75).ch, 187);
    EXPECT_EQ(s.at(19, 4).ch, 200);
    EXPECT_EQ(s.at(19, 75).ch, 188);
    EXPECT_EQ(s.text(6, 37, 8), "CORKLORE");
    EXPECT_EQ(s.at(6, 37).attr, Attr::of(4, 7));  // Title
    EXPECT_EQ(s.text(10, 35, 12), "DON'T FORGET");
    EXPECT_EQ(s.at(10, 35).attr, Attr::of(14, 1));  // Heading
    // The line has 25 letters: (80 - 25) / 2 is 27.5, taken as 28 blanks, so it starts at column
    // 29 and column 28 is still blank.
    EXPECT_EQ(s.text(12, 29, 25), "to backup the wine files.");
    EXPECT_EQ(s.at(12, 28).ch, ' ');
    EXPECT_EQ(s.at(12, 29).attr, Attr::of(14, 1));
    EXPECT_EQ(s.text(16, 23, 36), "Do you want to work with a different");
    EXPECT_EQ(s.text(17, 23, 27), "CORKLORE wine file? (Y/N): ");
    EXPECT_EQ(s.at(17, 23).attr, Attr::of(15, 1));  // Normal
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.cursor_row, 17);
    // The question's 27 characters fill columns 23 to 49, which leaves the cursor at 50.
    EXPECT_EQ(s.cursor_col, 50);
  };
  console.key("N");
  exit_screen(state);
  // Proves that the checks in on_wait really ran, and that one key was enough.
  EXPECT_EQ(waits, 1);
}

TEST_F(ExitScreen, YesStartsAgainOnAClearedScreen) {
  // The first two keys are refused with a beep each, and a small y counts as Y.
  console.keys({"x", keys::kEscape, "y"});
  EXPECT_EQ(exit_screen(state).where, Destination::Restart);
  EXPECT_EQ(console.beeps(), 2);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_of(console.screen(), row), "") << row;
  EXPECT_FALSE(console.screen().cursor_visible);
}

TEST_F(ExitScreen, NoEndsTheProgramWithTheWineFileClosed) {
  test::TempDir dir;
  test::write_wine_file(*disk, dir.path(), {});
  state.cellar.files = std::make_unique<WineFileSet>(*disk, dir.path(), "CELLAR");
  state.cellar.files->open();
  console.key("n");
  EXPECT_EQ(exit_screen(state).where, Destination::Quit);
  EXPECT_FALSE(state.cellar.files->is_open());
  // The answer is echoed as a capital where the cursor stood.
  EXPECT_EQ(console.screen().text(17, 50, 1), "N");
}

}  // namespace
}  // namespace corklore::test
