/*
 * Runs the listing as two nested loops: the outer one shows the menu until a usable order is
 * chosen, the inner one shows pages and obeys the prompt under them. A Listing carries the walk,
 * the page on screen and the selected number between the helpers. Only next_page moves the walk;
 * printing and redrawing work from the page already in memory.
 */
#include "listing/listing.h"

#include <string>

#include "base/number_text.h"
#include "forms/field_editor.h"
#include "index/names.h"
#include "kit/screen_kit.h"
#include "listing/listing_menu.h"
#include "listing/listing_page.h"
#include "listing/listing_print.h"

namespace corklore {

namespace {

// A page starts on row 2 and has at most 21 lines, so it ends by row 22 and leaves this row free.
constexpr int kPromptRow = 23;
constexpr int kMainMenuChoice = 5;
constexpr int kExitChoice = 6;

enum class PromptChoice { Forward, Menu, Select };

struct Listing {
  AppState& state;
  ListingWalk walk;
  ListingPage page;
  // Set only when select_wine returns true, and read only after PromptChoice::Select.
  int selected = 0;  // the wine chosen with Select
};

void show_prompt(Console& console, int index) {
  set_style(console, Style::Heading);
  blank(console, kPromptRow, 5, 70);
  console.locate(kPromptRow, 5);
  console.show_cursor(true);
  console.print(kOrderNames[static_cast<std::size_t>(index)]);
  console.print(" order.  (S)elect record, (P)rint, (F)orward, (M)enu: ");
  set_style(console, Style::Normal);
}

// The printer failed while the page printed: the message, then the page as it was.
void printer_not_ready(Listing& listing, const PrinterError& failure) {
  Console& console = listing.state.console;
  printer_not_on_message(console, failure.reason());
  // The message has disturbed the screen, so the page is drawn again from memory. The walk stays
  // where it was, and the loop in prompt puts the prompt back.
  console.clear_screen();
  show_page(console, listing.page);
}

void print_the_page(Listing& listing) {
  AppState& state = listing.state;
  if (!state.cellar.control.has_printer()) {
    state.console.beep();
    return;
  }
  try {
    print_page(state.printer, state.cellar.printer_line_ending, listing.page);
  } catch (const PrinterError& e) { printer_not_ready(listing, e); }
}

// "Wine number: " and an entry as wide as the highest wine number; true with a number in
// 1..highest in listing.selected, false (after a beep) otherwise.
bool select_wine(Listing& listing) {
  AppState& state = listing.state;
  Console& console = state.console;
  const int highest = state.cellar.heads.highest_number();
  set_style(console, Style::Heading);
  blank_row(console, kPromptRow);
  print_at(console, kPromptRow, 21, "Wine number: ");
  set_style(console, Style::Normal);
  // The entry has one place per digit: with 1234 as the highest number, a fifth digit finds no
  // room.
  const int width = static_cast<int>(number_digits(highest).size());
  const FieldEntry entry = edit_field(console, kPromptRow, width, letter_rule_for_field(state.form.field_number));
  state.form.last_key = entry.terminator;
  const double number = numeric_value(entry.text);
  // Tested as a double, before the conversion to int. With 3 as the highest number, 0 and 4 are
  // refused and 3 is taken.
  if (number < 1 || number > highest) {
    console.beep();
    return false;
  }
  listing.selected = static_cast<int>(number);
  return true;
}

// Returns only for Forward, Menu or an accepted number. After printing, a refused number or an
// unknown key the loop writes the prompt row afresh.
PromptChoice prompt(Listing& listing) {
  Console& console = listing.state.console;
  for (;;) {
    show_prompt(console, listing.walk.index);
    const Key key = key_wait(console);
    if (key == "F") return PromptChoice::Forward;
    if (key == "M") return PromptChoice::Menu;
    if (key == "P") {
      print_the_page(listing);
    } else if (key == "S") {
      if (select_wine(listing)) return PromptChoice::Select;
    } else {
      console.beep();
    }
  }
}

void next_page(Listing& listing) {
  Console& console = listing.state.console;
  // At 0 the last page reached the end of the order, so Forward wraps round to its first wine.
  if (listing.walk.next == 0) listing.walk = start_listing_walk(listing.state.cellar, listing.walk.index);
  listing.page = fill_page(listing.state.cellar, listing.walk);
  console.clear_screen();
  show_page(console, listing.page);
}

}  // namespace

Next run_listing(AppState& state) {
  Console& console = state.console;
  for (;;) {
    if (state.cellar.heads.wine_count() == 0) {
      no_wines_message(console);
      return Next{Destination::MainMenu, 0};
    }
    int index = 0;
    // Stays 0 until an order in use is chosen; one that is switched off brings its message and
    // then the menu again.
    while (index == 0) {
      const int choice = listing_menu(state.console);
      if (choice == kMainMenuChoice) return Next{Destination::MainMenu, 0};
      if (choice == kExitChoice) return Next{Destination::ExitScreen, 0};
      console.clear_screen();
      if (state.cellar.control.index_is_on(choice)) {
        index = choice;
      } else {
        index_not_used_message(console, kOrderNames[static_cast<std::size_t>(choice)]);
      }
    }

    Listing listing{state, start_listing_walk(state.cellar, index), {}};
    if (listing.walk.next == 0) continue;  // no bucket of the index holds a wine
    next_page(listing);
    for (;;) {
      const PromptChoice choice = prompt(listing);
      // Leaves the page loop only; the outer loop counts the wines again and returns to the
      // listing menu.
      if (choice == PromptChoice::Menu) break;
      if (choice == PromptChoice::Select) {
        state.memory.history = {};
        return Next{Destination::ShowWineByNumber, listing.selected};
      }
      next_page(listing);
    }
  }
}

}  // namespace corklore
