/*
 * Calls reopen_wine_file_set directly, without the program's loop, on a set of two wines.
 * cut_short_a_change() alters files and memory together and leaves the change uncommitted, so the
 * next reopening has something to undo. The tests then compare memory with what the files held
 * before the change, and use the key script to tell whether a notice waited.
 */
#include "shell/recovery.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/cellar_fixture.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"

namespace corklore::test {
namespace {

std::string trimmed_row(const Screen& screen, int row) {
  // Trailing blanks are dropped, so a row with nothing on it compares equal to an empty string.
  std::string text = screen.row_utf8(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The wine file set as the program holds it, with two wines, and a change cut short by an
// error: a wine added and counted, never committed.
class Recovery : public ::testing::Test {
 protected:
  Recovery() {
    cellar.add(make_wine("BORDEAUX", "CHATEAU A"));
    cellar.add(make_wine("CHABLIS", "DOMAINE B"));
    cellar.files->reopen();
    // The set moves into the state, which owns it from here on; cellar.files must not be used
    // afterwards.
    state.cellar.files = std::move(cellar.files);
    state.cellar.control = cellar.control;
    state.cellar.heads = cellar.heads;
    state.cellar.base_name = "CELLAR";
    state.cellar.drive_prefix = "B:";
  }
  void cut_short_a_change() {
    // The count, the line-feed flag and the printer line ending all get values that differ from
    // those before the change, so each one left stale after the undo shows up.
    add_linked_wine(*state.cellar.files, state.cellar.heads, state.cellar.control, make_wine("CAVA", "CASA C"));
    ControlSettings no_line_feed = state.cellar.control;
    no_line_feed.line_feed_flag = 'N';
    state.cellar.files->write_control(no_line_feed);
    state.cellar.control = no_line_feed;
    state.cellar.printer_line_ending = "\n";
  }

  CellarFixture cellar;
  TestConsole console;
  RecordingPrinter printer;
  AppState state{console, *cellar.disk, printer};
};

TEST_F(Recovery, AReopenThatUndoesAChangeSaysSoOnceAndMemoryFollowsTheFiles) {
  cut_short_a_change();
  // Makes sure that memory really holds the third wine before the undo takes it away.
  ASSERT_EQ(state.cellar.heads.wine_count(), 3);
  script(console, " ");
  reopen_wine_file_set(state.console, state.cellar);
  EXPECT_EQ(console.keys_left(), 0u) << "the notice waits for a key";
  EXPECT_EQ(trimmed_row(console.screen(), 5),
            "An interrupted change to CELLAR was undone.  Press any key to continue:");
  EXPECT_EQ(state.cellar.heads.wine_count(), 2);
  EXPECT_EQ(state.cellar.control.line_feed_flag, 'Y');
  EXPECT_EQ(state.cellar.printer_line_ending, "");

  // Nothing more to undo: the next reopen is silent.
  console.clear_screen();
  // No key is left in the script, so a second notice could not get past its wait.
  reopen_wine_file_set(state.console, state.cellar);
  EXPECT_EQ(trimmed_row(console.screen(), 5), "");
}

TEST_F(Recovery, AReopenWithNothingToUndoWaitsForNoKey) {
  reopen_wine_file_set(state.console, state.cellar);
  EXPECT_EQ(trimmed_row(console.screen(), 5), "");
  EXPECT_EQ(state.cellar.heads.wine_count(), 2);
}

}  // namespace
}  // namespace corklore::test
