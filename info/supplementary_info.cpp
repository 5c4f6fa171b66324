#include "info/supplementary_info.h"

#include <algorithm>
#include <exception>

#include "info/sectioned_text.h"
#include "kit/screen_kit.h"

namespace corklore {

namespace {

void no_information_message(Console& console) {
  console.beep();
  console.locate(std::min(console.row() + 2, Screen::kRows), 1);
  console.print("This wine disk does not contain this feature.");
  any_key_prompt(console);
}

}  // namespace

Next run_supplementary_info(AppState& state) {
  Console& console = state.console;
  try {
    if (!state.cellar.files) throw DiskError("no wine file is open");
    WineFileSet& files = *state.cellar.files;
    const SectionedText text{
        files.directory(),
        [&files](const std::string& suffix) { return files.file_name(".W" + suffix); },
        "INFORMATION ABOUT THESE WINES",
        [&state] { return state.cellar.control.has_printer(); },
        // The information is there; only the printer is not: said so, and the page again.
        [&console](const PrinterError& e) { printer_not_on_message(console, e.reason()); },
    };
    set_style(console, Style::Normal);
    console.clear_screen();
    // The record files are closed while the supplement is read.
    files.close();
    if (read_sections(state, text) == SectionsRead::NoSections) no_information_message(console);
  } catch (const std::exception&) { no_information_message(console); }
  if (state.cellar.files) state.cellar.files->reopen();
  return Next{Destination::MainMenu, 0};
}

}  // namespace corklore
