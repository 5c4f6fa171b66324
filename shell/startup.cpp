#include "shell/startup.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <string_view>

#include "forms/field_editor.h"
#include "base/cp437.h"
#include "base/letters.h"
#include "platform/disk.h"
#include "store/journal.h"
#include "store/set_resolution.h"
#include "store/set_lock.h"
#include "shell/first_screens.h"
#include "shell/left_out_links.h"
#include "kit/deliverable_texts.h"
#include "kit/screen_kit.h"

namespace corklore {

namespace {

constexpr int kDrivePromptRow = 13, kDrivePromptColumn = 10;
constexpr int kListFirstRow = 3;
// Five names a row in columns of 16, at most 16 rows: the name prompt and a message two
// rows below the name still fit on the screen.
constexpr int kNamesPerRow = 5, kNameColumnWidth = 16, kMaxListRows = 16;
// Without files the reasons stop at row 10: the message follows, above the drive prompt.
constexpr int kMaxReasonRowsWithoutFiles = 8;
constexpr int kBaseNameLength = 8, kNameColumn = 36, kExtensionColumn = 45;
// The notice screen has no key wait; it stays up this long so that it can be read.
constexpr std::chrono::milliseconds kNoticeShowing{2000};

// A start-up error: the message in the Heading style, "Press any key to continue: ", the next
// row, the Normal style again, and one key.
void report(Console& console, const std::string& message) {
  set_style(console, Style::Heading);
  console.print(message);
  console.print("Press any key to continue: ");
  console.newline();
  set_style(console, Style::Normal);
  key_wait(console);
}

// Step 6. Returns the capital letter of the drive, or 0 for Escape.
char drive_prompt(Console& console) {
  for (;;) {
    set_style(console, Style::Normal);
    console.locate(kDrivePromptRow, kDrivePromptColumn);
    console.print("Enter the letter of the disk drive for the Wine file");
    console.locate(kDrivePromptRow + 1, kDrivePromptColumn);
    console.show_cursor(true);
    console.print("(or <ESC> to cancel): ");
    const Key key = key_wait(console);
    if (key == keys::kEscape) return 0;
    console.print(key);
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return key[0];
    console.beep();
  }
}

// Step 7 after the heading: the names from row 3 in the List style. Returns the row after
// the last row of names.
int show_file_list(Console& console, const std::vector<std::string>& entries) {
  const std::size_t room = static_cast<std::size_t>(kNamesPerRow * kMaxListRows);
  std::vector<std::string> shown = entries;
  if (shown.size() > room) {
    const std::size_t more = shown.size() - (room - 1);
    shown.resize(room - 1);
    shown.push_back("+ " + std::to_string(more) + " more");
  }
  set_style(console, Style::List);
  int row = kListFirstRow;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int slot = static_cast<int>(i % kNamesPerRow);
    row = kListFirstRow + static_cast<int>(i / kNamesPerRow);
    console.locate(row, 1 + slot * kNameColumnWidth);
    console.print(shown[i]);
  }
  set_style(console, Style::Normal);
  return row + 1;
}

// Why links were left out of the list, one a row from `row`, at most `room` rows (the last
// one counting the rest when there are more). Returns the row after the last.
int show_left_out(Console& console, int row, const std::vector<std::string>& lines, int room) {
  if (room <= 0 || lines.empty()) return row;
  std::vector<std::string> shown = lines;
  if (static_cast<int>(shown.size()) > room) {
    const std::size_t more = shown.size() - static_cast<std::size_t>(room - 1);
    shown.resize(static_cast<std::size_t>(room - 1));
    shown.push_back("+ " + std::to_string(more) + " more links left out.");
  }
  set_style(console, Style::Normal);
  for (const std::string& line : shown) print_at(console, row++, 1, line);
  return row;
}

void double_line_row(Console& console, int row) {
  console.locate(row, 1);
  for (int col = 1; col <= 80; ++col) console.put_char(cp437::kDoubleHorizontal);
}

// Step 10: shown only when the control file names a notice holder.
void notice_screen(Console& console, const ControlSettings& control) {
  set_style(console, Style::Normal);
  console.clear_screen();
  console.show_cursor(false);
  set_style(console, Style::Bright);
  console.locate(3, 1);
  centred_line(console, std::string(control.shown_title()));
  set_style(console, Style::Normal);
  console.locate(12, 1);
  centred_line(console, std::string(deliverable::kNoticeWord) + " (C) " + control.notice_year() + " by");
  console.locate(14, 1);
  centred_line(console, control.notice_holder());
  console.locate(16, 1);
  centred_line(console, deliverable::kReservedRights);
  console.present();
  console.pause(kNoticeShowing);
}

enum class NameOutcome { kOpened, kDrivePrompt, kNamePrompt };

// Steps 8 to 11 for one name typed at the name prompt on `name_row`.
NameOutcome open_typed_name(AppState& state, const std::string& directory, int name_row) {
  Console& console = state.console;
  console.locate(name_row, kExtensionColumn);
  console.print(".WNA");
  console.locate(name_row, kNameColumn);
  console.show_cursor(true);
  // The base name is typed in capitals, as every field below the Rating.
  const FieldEntry entry = edit_field(console, name_row, kBaseNameLength, LetterRule::kFreeText);
  if (entry.text.empty() || entry.terminator != keys::kReturn) return NameOutcome::kDrivePrompt;
  state.cellar.base_name = entry.text;

  try {
    // Held until the program ends or starts again: no other Corklore program writes the set
    // meanwhile (nor rolls back an interrupted change while this one reads it).
    auto lock = std::make_unique<SetLock>(state.disk, directory, state.cellar.base_name, SetUse::kWriting);
    auto files = std::make_unique<WineFileSet>(state.disk, directory, state.cellar.base_name);
    const ControlSettings control = files->read_control();
    state.cellar.control = control;
    state.cellar.printer_line_ending = control.printer_line_ending();
    if (!control.notice_holder().empty()) notice_screen(console, control);
    files->open();
    const bool undone = files->take_undone_change();
    if (undone) {
      // As it was before the change, and everything taken from it with it.
      state.cellar.control = files->read_control();
      state.cellar.printer_line_ending = state.cellar.control.printer_line_ending();
    }
    try {
      files->remove_leftovers();  // temporary files a broken change left; they can wait
    } catch (const DiskError&) {}
    ChainHeads heads;
    files->load_chain_heads(heads);
    if (!heads.counters_in_range()) {
      // A count of -1 wines or a highest number of -32768 is damage, not a set to work in.
      console.locate(name_row + 2, 1);
      report(console, "The wine file " + state.cellar.base_name + " is damaged.  ");
      return NameOutcome::kDrivePrompt;
    }
    state.cellar.heads = heads;
    state.cellar.files = std::move(files);
    state.cellar.lock = std::move(lock);
    if (undone) {
      // Told once: the change that a power cut or a crash broke off last time is gone.
      console.locate(name_row + 2, 1);
      report(console, "An interrupted change to " + state.cellar.base_name + " was undone.  ");
    }
    return NameOutcome::kOpened;
  } catch (const JournalError&) {
    console.locate(console.row() + 2, 1);
    report(console, "An interrupted change to " + state.cellar.base_name + " cannot be undone.  ");
    return NameOutcome::kDrivePrompt;
  } catch (const SetInUse& e) {
    // The name was right, only the moment is wrong: the name is asked for again.
    console.locate(name_row + 2, 1);
    report(console, std::string(e.what()) + ".  ");
    clear_rows_from(console, name_row, 4);
    return NameOutcome::kNamePrompt;
  } catch (const SetLinkRefused& e) {
    // A link of someone else's set that would lead into another set, or out of the drive.
    console.locate(console.row() + 2, 1);
    std::string line =
        ascii_upper(e.link) + " on " + state.cellar.drive_prefix + " links to " + e.target + ", which is not followed.";
    if (line.size() > static_cast<std::size_t>(Screen::kCols - 1)) line.resize(Screen::kCols - 1);
    console.print(line);
    console.locate(console.row() + 1, 1);
    report(console, "The wine file " + state.cellar.base_name + " cannot be opened.  ");
    return NameOutcome::kDrivePrompt;
  } catch (const NotAPlainFile& e) {
    // A named pipe or a device under a file's name: refused at once, naming it.
    console.locate(console.row() + 2, 1);
    report(console, ascii_upper(e.name) + " on " + state.cellar.drive_prefix + " is not a plain file.  ");
    return NameOutcome::kDrivePrompt;
  } catch (const std::exception&) {
    console.locate(console.row() + 2, 1);
    report(console, "Can't find file named " + state.cellar.base_name + " on " + state.cellar.drive_prefix + ".  ");
    return NameOutcome::kDrivePrompt;
  }
}

// The name prompt until a set is open (true) or the drive is to be asked again (false).
bool open_named_file(AppState& state, const std::string& directory, int name_row) {
  for (;;) {
    switch (open_typed_name(state, directory, name_row)) {
      case NameOutcome::kOpened: return true;
      case NameOutcome::kDrivePrompt: return false;
      case NameOutcome::kNamePrompt: break;
    }
  }
}

}  // namespace

std::vector<std::string> wine_file_list_entries(const std::vector<std::string>& names) {
  std::vector<std::string> entries;
  for (const std::string& name : names) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > static_cast<std::size_t>(kBaseNameLength)) continue;
    const std::string extension = name.substr(dot + 1);
    if (ascii_upper(extension) != "WNA") continue;
    std::string base = ascii_upper(name.substr(0, dot));
    base.resize(kBaseNameLength, ' ');
    entries.push_back(base + "." + ascii_upper(extension));
  }
  // In the order the names are shown: CELLAR before SHORT whatever case each is stored in.
  std::sort(entries.begin(), entries.end());
  return entries;
}

Next choose_wine_file(AppState& state, const DriveMap& drives) {
  Console& console = state.console;
  set_style(console, Style::Normal);
  blank_title_prompt_area(console);
  state.cellar.drive_prefix.clear();
  state.cellar.base_name.clear();

  for (;;) {
    const char letter = drive_prompt(console);
    if (letter == 0) return Next{Destination::ExitScreen, 0};
    state.cellar.drive_prefix = drive_prefix(letter);
    const std::string directory = drives.directory(letter);

    state.cellar.files.reset();
    state.cellar.lock.reset();
    set_style(console, Style::Normal);
    console.clear_screen();
    console.print("The following WINE files are on " + state.cellar.drive_prefix);
    console.locate(kListFirstRow, 1);
    std::vector<std::string> entries, left_out;
    try {
      entries = wine_file_list_entries(state.disk.list(directory, "*.WNA"));
      left_out = left_out_link_lines(state.disk.links_left_out(directory, "*.WNA"), state.cellar.drive_prefix);
    } catch (const std::exception&) {
      report(console, "There is a problem reading " + state.cellar.drive_prefix + ".  ");
      continue;
    }
    if (entries.empty()) {
      // The reasons first, then the message, clear of the drive prompt that follows.
      console.locate(show_left_out(console, kListFirstRow, left_out, kMaxReasonRowsWithoutFiles), 1);
      report(console, "There are no WINE files on " + state.cellar.drive_prefix + ".  ");
      continue;
    }
    const int name_rows_end = show_file_list(console, entries);
    const int after_list =
        show_left_out(console, name_rows_end, left_out, kListFirstRow + kMaxListRows - name_rows_end);
    double_line_row(console, after_list + 1);  // one blank row, then the double line

    const int prompt_row = after_list + 2;
    console.locate(prompt_row, 1);
    console.print("Enter the name of the WINE file you want (or <ESC> to cancel).");
    const int name_row = prompt_row + 2;
    if (open_named_file(state, directory, name_row)) return Next{Destination::MainMenu, 0};
  }
}

Next start_up(AppState& state, const DriveMap& drives) {
  Console& console = state.console;
  prepare_console(console);
  ask_colour_monitor(console);
  state.today = title_screen_and_date(console);
  return choose_wine_file(state, drives);
}

}  // namespace corklore
