/*
 * Draws the menu afresh for every key it waits for, and hands back the first one that is a valid
 * choice. It acts on none of them: the caller decides what a number means.
 */
#include "listing/listing_menu.h"

#include <array>
#include <string_view>

#include "base/number_text.h"
#include "kit/screen_kit.h"

namespace corklore {

namespace {

struct MenuEntry {
  int row;
  std::string_view text;
};

// The leading digits are the values the caller receives: 1 to 4 serve it directly as index
// numbers, so texts and order must stay in step with it.
constexpr std::array<MenuEntry, 6> kEntries = {{
    {6, "1.  Appellation/Varietal Index"},
    {8, "2.  Producer Index"},
    {10, "3.  Type and Country Index"},
    {12, "4.  Vintage Index"},
    {14, "5.  Main Menu"},
    {16, "6.  Exit the Program"},
}};

constexpr int kEntryColumn = 25;
constexpr int kPromptRow = 20;

void draw_menu(Console& console) {
  frame(console, 4, 20, 15);
  set_style(console, Style::Title);
  console.locate(3, 1);
  centred_line(console, "INDEX and BIN LISTING");
  set_style(console, Style::Bright);
  for (const MenuEntry& entry : kEntries) print_at(console, entry.row, kEntryColumn, entry.text);
  print_at(console, kPromptRow, kEntryColumn, "Select a number from 1 to 6: ");
  console.show_cursor(true);
  set_style(console, Style::Normal);
}

}  // namespace

int listing_menu(Console& console) {
  for (;;) {
    draw_menu(console);
    const double choice = numeric_value(key_wait(console));
    // The range is tested before the casts, and the comparison lets only whole numbers through.
    if (choice >= 1 && choice <= 6 && choice == static_cast<int>(choice)) return static_cast<int>(choice);
    console.beep();
  }
}

}  // namespace corklore
