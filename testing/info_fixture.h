#pragma once
// Test fixture of the instruction reader and the supplementary information: an AppState on a
// test console that keeps every screen it waits on, a recording printer behind a
// fault-injecting one, a wine file CELLAR on a temporary drive, and writers for sectioned
// text files (CP437 lines ending in CR LF).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "state/app_state.h"
#include "store/wine_file_set.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/shell_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_console.h"

namespace corklore::test {

// "line 1" .. "line n".
inline std::vector<std::string> numbered_lines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

inline void write_section(const TempDir& dir, const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dir.write(name, text);
}

// An index file: the count as the control file writes numbers (" 3 "), then the subjects.
inline void write_index(const TempDir& dir, const std::string& name, const std::vector<std::string>& subjects) {
  std::vector<std::string> lines = {" " + std::to_string(subjects.size()) + " "};
  lines.insert(lines.end(), subjects.begin(), subjects.end());
  write_section(dir, name, lines);
}

class InfoFixture : public ::testing::Test {
 protected:
  InfoFixture() : disk(make_real_disk()), state_printer(printer), state(console, *disk, state_printer) {
    console.on_wait = [this](const Screen& s) { screens.push_back(s); };
  }

  void open_wine_file(const std::string& directory) {
    state.cellar.drive_prefix = "B:";
    state.cellar.base_name = "CELLAR";
    state.cellar.files = std::make_unique<WineFileSet>(*disk, directory, "CELLAR");
    state.cellar.files->open();
  }

  // The screens waiting at the page prompt, one per key pressed there.
  std::vector<Screen> pages() const {
    return screens_where([](const Screen& s) { return s.text(23, 21, 28) == "(P)rint, (F)orward, (M)enu: "; });
  }
  // The screens waiting for the first key of a menu answer (a fresh row of asterisks).
  std::vector<Screen> menus() const {
    return screens_where([](const Screen& s) {
      return s.text(2, 1, 7) == "Section" && s.at(s.cursor_row, s.cursor_col).ch == '*' &&
             s.at(s.cursor_row, s.cursor_col - 1).ch == ' ';
    });
  }
  template <typename Predicate>
  std::vector<Screen> screens_where(Predicate wanted) const {
    std::vector<Screen> out;
    for (const Screen& s : screens)
      if (wanted(s)) out.push_back(s);
    return out;
  }

  TestConsole console;
  std::unique_ptr<Disk> disk;
  RecordingPrinter printer;
  FaultInjectingPrinter state_printer;
  AppState state;
  TempDir drive;
  std::vector<Screen> screens;  // the screen at every key wait, in order
};

}  // namespace corklore::test
