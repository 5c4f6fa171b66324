/*
 * Shows the main menu and turns a key into the next destination. One table holds the row, text,
 * destination and mode of each choice, so drawing and choosing cannot disagree. main_menu draws
 * the screen once, then repeats only the prompt until a key names a choice that the caller's
 * offered function accepts. It records the mode in the state before it returns.
 */
#include "shell/main_menu.h"

#include <array>

#include "kit/screen_kit.h"
#include "base/number_text.h"

namespace corklore {

namespace {

// Entry n of the menu (choice n), where it leads and the mode letter it sets ("SPIXXXX").
struct MenuEntry {
  int row;
  std::string_view text;
  Destination destination;
  ModeLetter mode;
};

// Choice n is found at index n - 1, so the order must match the numbers in the texts.
constexpr std::array<MenuEntry, 7> kEntries = {{
    {6, "1.  Search/Edit/Delete", Destination::StartSearch, ModeLetter::Search},
    {7, "2.  Print Wines", Destination::PrinterMenu, ModeLetter::Print},
    {8, "3.  Index and Bin Listing", Destination::Listing, ModeLetter::Listing},
    {10, "4.  Supplementary Information", Destination::Supplementary, ModeLetter::Other},
    {11, "5.  Instructions and Product Information", Destination::Instructions, ModeLetter::Other},
    {13, "6.  Display/Modify Printer Setup", Destination::PrinterSetup, ModeLetter::Other},
    {15, "7.  Exit the Program", Destination::ExitScreen, ModeLetter::Other},
}};
constexpr int kEntryColumn = 21;
constexpr int kPromptRow = 19, kPromptColumn = 25;

// The numeric value of a key: its leading digits; a key that does not begin with one is 0.
int leading_digits_value(const Key& key) {
  int value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') break;
    // For "12" value goes from 1 to 1 * 10 + 2 = 12, which the menu then refuses as out of range.
    value = value * 10 + (c - '0');
  }
  return value;
}

void draw_menu(Console& console, const OpenCellar& cellar) {
  console.show_cursor(false);
  frame(console, 4, 15, 14);  // clears the screen in Normal and hides the cursor

  const int wines = cellar.heads.wine_count();
  const std::string_view title = cellar.control.shown_title();
  console.locate(1, main_menu_header_column(title, wines));
  console.print(main_menu_header(title, wines));

  set_style(console, Style::Title);
  console.locate(4, 1);
  centred_line(console, "MAIN MENU");
  set_style(console, Style::Bright);
  for (const MenuEntry& entry : kEntries) {
    console.locate(entry.row, kEntryColumn);
    console.print(entry.text);
  }
  set_style(console, Style::Normal);
}

}  // namespace

Destination main_menu_destination(int choice) {
  // main_menu checks the range itself, so this answer is for other callers.
  if (choice < 1 || choice > static_cast<int>(kEntries.size())) return Destination::ExitScreen;
  return kEntries[static_cast<std::size_t>(choice - 1)].destination;
}

std::string main_menu_header(std::string_view title, int wines) {
  return "FILE: " + std::string(title) + " ---- " + number_as_text(wines) + " WINES";
}

int main_menu_header_column(std::string_view title, int wines) {
  const int number_length = static_cast<int>(number_as_text(wines).size()) - 1;  // less the trailing blank
  // A title of 11 letters and a number length of 4 give (60 - 15) / 2 = 22.5, which rounds up to
  // column 23.
  const int column = round_half_up((60.0 - (static_cast<int>(title.size()) + number_length)) / 2.0);
  // Columns start at 1, and a title of about 60 letters would otherwise give zero or less.
  return column < 1 ? 1 : column;
}

Next main_menu(AppState& state, const DestinationOffered& offered) {
  Console& console = state.console;
  draw_menu(state.console, state.cellar);
  for (;;) {
    set_style(console, Style::Prompt);
    console.locate(kPromptRow, kPromptColumn);
    console.show_cursor(true);
    console.print("Select a number from 1 to 7: ");
    set_style(console, Style::Normal);
    const int choice = leading_digits_value(key_wait(console));
    // The range test must come first. A key such as "x" has the value 0, which
    // main_menu_destination maps to the exit screen; if that is offered, the key would pass and
    // the index below would be choice - 1 = -1.
    if (choice < 1 || choice > static_cast<int>(kEntries.size()) || !offered(main_menu_destination(choice))) {
      console.beep();
      continue;
    }
    const MenuEntry& entry = kEntries[static_cast<std::size_t>(choice - 1)];
    // The state changes only once a choice is accepted, so refused keys leave the mode and the
    // last key as they were.
    state.form.mode = entry.mode;
    state.form.last_key.clear();
    return Next{entry.destination, 0};
  }
}

}  // namespace corklore
