#pragma once
// The reader both the instructions and the supplementary information are made of: the index
// file read afresh, the section menu, and the pages of the chosen section until the user
// goes back to the menu (M) or chooses the last section, the way back.

#include <functional>
#include <string>

#include "state/app_state.h"

namespace corklore {

struct SectionedText {
  std::string directory;
  // The file name for a suffix: "0" the index file, else the section number as typed.
  std::function<std::string(const std::string& suffix)> file_name;
  std::string title;  // the menu's title
  // Whether P prints the page; when false it beeps.
  std::function<bool()> may_print;
  // When set, a printer that fails while a page prints is told of by this, and the same page
  // is shown again; when empty, the failure passes to the caller like any other error.
  std::function<void(const PrinterError&)> printer_failed;
};

enum class SectionsRead {
  WayBack,     // the user chose the last section
  NoSections,  // the index file's count is 0 or no number; nothing was shown
};

// Runs until the way back is chosen. Every error (a missing index or section file, an
// unreadable disk, a failing printer unless `printer_failed` tells of it, more than 42
// subjects) passes to the caller, which has its own way of reporting it.
SectionsRead read_sections(AppState& state, const SectionedText& text);

}  // namespace corklore
