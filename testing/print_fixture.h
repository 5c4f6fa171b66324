#pragma once
// Test fixture of the printer menu and its runs: the search's thirteen-wine cellar (or one of
// the test's own), a recording printer behind a fault-injecting one, and helpers to run the
// printer menu on a key script, read the paper, print one wine's layout alone and compare
// the wine file set before and after.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "index/chains.h"
#include "layouts/wine_layouts.h"
#include "print/printer_menu.h"
#include "search/display_preparation.h"
#include "testing/key_script.h"
#include "testing/search_fixture.h"

namespace corklore::test {

class PrintFixture : public SearchFixture {
 protected:
  // The printer menu until the key script ends (nullopt) or the menu is left.
  std::optional<Next> run_menu(std::string_view keys) {
    script(console_, keys);
    try {
      return printer_menu(state_);
    } catch (const KeyScriptEnded&) { return std::nullopt; }
  }

  std::vector<std::string> paper() const { return printer_.lines(); }

  // The lines layout `layout` of wine n prints on its own (no page control), as a run loads
  // it: prepared, with its tasting.
  std::vector<std::string> layout_of(int n, int layout, bool with_number = false) {
    RecordingPrinter alone;
    AppState scratch(console_, *disk_, alone);
    scratch.cellar.control = state_.cellar.control;
    scratch.print.print_wine_number = with_number;
    prepare_wine(*state_.cellar.files, n, scratch.wine);
    read_prepared_tasting(*state_.cellar.files, scratch.wine);
    print_layout(scratch, layout);
    return alone.lines();
  }

  // Deletes wine n as the record view does: erased header, unlinked, its number freed.
  void delete_wine(int n) {
    WineFileSet& files = *state_.cellar.files;
    WineRecord wine;
    files.read_wine(n, wine);
    files.write_erased_header(n);
    unlink_wine(files, state_.cellar.heads, state_.cellar.control, n, key_fields_of(wine), WineLinks::of(wine));
    files.push_freed_number(state_.cellar.heads, n);
    files.reopen();
  }

  // Every file of the set, by suffix.
  std::map<std::string, std::string> set_files() const {
    std::map<std::string, std::string> files;
    for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV"}) files[suffix] = file(suffix);
    return files;
  }

  // The heading line of a wine on paper: from column 5 appellation, producer, vintage.
  std::string heading_of(int n) {
    WineRecord wine;
    prepare_wine(*state_.cellar.files, n, wine);
    return heading_line(wine, false);
  }
};

// Lines of `count` empty lines, for expected paper.
inline std::vector<std::string> empty_lines(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count));
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

}  // namespace corklore::test
