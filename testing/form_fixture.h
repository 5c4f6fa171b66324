#pragma once
// Test scaffolding for the forms: an AppState on a TestConsole, a runner that ends quietly when
// the key script runs out, a sample wine, the key constants and blanks.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "state/app_state.h"
#include "platform/disk.h"
#include "testing/recording_printer.h"
#include "testing/golden_screen.h"
#include "testing/key_script.h"
#include "testing/test_console.h"

namespace corklore::test {

struct FormFixture {
  TestConsole console;
  std::unique_ptr<Disk> disk = make_real_disk();  // the forms never touch it
  RecordingPrinter printer;
  AppState state{console, *disk, printer};

  explicit FormFixture(ModeLetter mode = ModeLetter::Record) {
    state.form.mode = mode;
    state.cellar.control.title = "CELLAR";
    state.today = "03/07/86";
  }

  // Runs a routine; true when it returned, false when it was still waiting for a key as the
  // script ran out.
  template <typename F>
  bool run(F&& routine) {
    try {
      routine();
      return true;
    } catch (const KeyScriptEnded&) { return false; }
  }

  std::string text(int row, int col, int length) const { return console.screen().text(row, col, length); }
  std::string row(int r) const { return console.screen().row_text(r); }
};

// The terminating keys, short for key tables.
inline const Key R = keys::kReturn, E = keys::kEscape, Q = keys::kCtrlQ;

inline std::string blanks(int n) { return std::string(n, ' '); }

// A wine with every field filled.
inline WineRecord sample_wine() {
  WineRecord w;
  w.number = 12;
  w.status = 1;
  const char* values[43] = {"",
                            "MARGAUX",
                            "CHATEAU PALMER",
                            "1982",
                            "RED",
                            "FRANCE",
                            "BORDEAUX",
                            "WINE CELLAR INC",
                            "03/07/86",
                            "25.00",
                            "60",
                            "6",
                            "A12",
                            "DINNER WITH FRIENDS",
                            "LAMB",
                            "1990",
                            "1:30",
                            "2005",
                            "16",
                            "5",
                            "04/12/88",
                            "1:00",
                            "3",
                            "4",
                            "6",
                            "4",
                            "3",
                            "5",
                            "5",
                            "4",
                            "3",
                            "5",
                            "6",
                            "5",
                            "45",
                            "deep ruby, cedar and cassis",
                            "long, firm finish",
                            "keep another five years",
                            "3",
                            "4",
                            "5",
                            "4",
                            "1"};
  for (int f = 1; f <= 42; ++f) w[f] = values[f];
  return w;
}

}  // namespace corklore::test
