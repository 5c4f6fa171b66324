#pragma once
// Test scaffolding for the forms: an AppState on a TestConsole, a runner that ends quietly when
// the key script runs out, a sample wine, and the golden-screen text format.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "forms/app_state.h"
#include "platform/disk.h"
#include "platform/test_console.h"

namespace corklore::form_test {

struct FormFixture {
  TestConsole console;
  std::unique_ptr<Disk> disk = make_real_disk();  // the forms never touch it
  AppState state{console, *disk};

  explicit FormFixture(char mode = 'A') {
    state.mode = mode;
    state.control.title = "CELLAR";
    state.today = "03/07/86";
  }

  // Runs a routine; true when it returned, false when it was still waiting for a key as the
  // script ran out.
  template <typename F>
  bool run(F&& routine) {
    try {
      routine();
      return true;
    } catch (const KeyScriptEnded&) {
      return false;
    }
  }

  std::string text(int row, int col, int length) const { return console.screen().text(row, col, length); }
  std::string row(int r) const { return console.screen().row_text(r); }
};

// The terminating keys, short for key tables.
inline const Key R = keys::kReturn, E = keys::kEscape, Q = keys::kCtrlQ;

inline std::string blanks(int n) { return std::string(n, ' '); }

// Key scripts: every character is one key, with '|' for RETURN, '~' for ESC and '^' for
// CTRL-Q.
inline void script(TestConsole& console, std::string_view keys) {
  for (char c : keys) {
    switch (c) {
      case '|': console.key(keys::kReturn); break;
      case '~': console.key(keys::kEscape); break;
      case '^': console.key(keys::kCtrlQ); break;
      default: console.key(Key(1, c)); break;
    }
  }
}

// A wine with every field filled.
inline WineRecord sample_wine() {
  WineRecord w;
  w.number = 12;
  w.status = 1;
  const char* values[43] = {"",
                            "MARGAUX", "CHATEAU PALMER", "1982", "RED", "FRANCE", "BORDEAUX",
                            "WINE CELLAR INC", "03/07/86", "25.00", "60", "6", "A12",
                            "DINNER WITH FRIENDS", "LAMB", "1990", "1:30", "2005", "16", "5",
                            "04/12/88", "1:00",
                            "3", "4", "6", "4", "3", "5", "5", "4", "3", "5", "6", "5",
                            "45", "deep ruby, cedar and cassis", "long, firm finish",
                            "keep another five years",
                            "3", "4", "5", "4", "1"};
  for (int f = 1; f <= 42; ++f) w[f] = values[f];
  return w;
}

// Golden screens: 25 rows of text (UTF-8), 25 rows of attribute letters, then the cursor.
//   N 15 on 1   Y 14 on 1   T 4 on 7            (colour screen)
//   w 7 on 0    B 15 on 0   R 0 on 7            (monochrome screen)
inline char attr_letter(Attr a) {
  switch (a.byte) {
    case 0x1F: return 'N';
    case 0x1E: return 'Y';
    case 0x74: return 'T';
    case 0x07: return 'w';
    case 0x0F: return 'B';
    case 0x70: return 'R';
    default: return '?';
  }
}

inline std::string golden_text(const Screen& screen) {
  std::ostringstream out;
  out << "# text\n";
  for (int r = 1; r <= Screen::kRows; ++r) out << screen.row_utf8(r) << "\n";
  out << "# attributes: N 15 on 1, Y 14 on 1, T 4 on 7, w 7 on 0, B 15 on 0, R 0 on 7\n";
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) out << attr_letter(screen.at(r, c).attr);
    out << "\n";
  }
  out << "# cursor " << screen.cursor_row << " " << screen.cursor_col << " "
      << (screen.cursor_visible ? "shown" : "hidden") << "\n";
  return out.str();
}

inline std::filesystem::path testdata_dir() {
  return std::filesystem::path(__FILE__).parent_path() / "testdata";
}

// The stored golden screen, or "" when missing. With CORKLORE_WRITE_GOLDEN set the screen is
// written instead, for review before it is checked in.
inline std::string golden(const std::string& name, const Screen& screen) {
  const std::filesystem::path path = testdata_dir() / name;
  if (std::getenv("CORKLORE_WRITE_GOLDEN")) {
    std::ofstream(path) << golden_text(screen);
  }
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace corklore::form_test
