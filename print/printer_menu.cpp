/*
 * Shows the printer menu, reads an entry number and carries it out, over and over until the user
 * picks 10 or 11, which return the next destination to the caller. Print runs go through
 * run_and_end_job, which wraps each in a print job of its own; clearing the marks and changing the
 * setup need no job. The lowest numbers serve both as menu entries and as index numbers, so they
 * must stay in step with the index order.
 */
#include "print/printer_menu.h"

#include "base/number_text.h"
#include "forms/field_editor.h"
#include "index/names.h"
#include "kit/screen_kit.h"
#include "print/print_runs.h"
#include "print/printer_setup.h"
#include "store/record_layout.h"

namespace corklore {

namespace {

constexpr int kLastEntry = 11;

struct MenuLine {
  int row, col;
  const char* text;
};

// Entries 10 and 11 start one column further left, which puts the points of all numbers in column
// 21.
constexpr MenuLine kMenu[] = {
    {5, 20, "1.  Print Wines Alphabetized by"},
    {6, 26, "Name (Appellation and Producer)"},
    {7, 20, "2.  Print Wines Alphabetized by Producer"},
    {8, 20, "3.  Print Wines Sorted by Type,"},
    {9, 26, "Country, and Region"},
    {10, 20, "4.  Print Wines Sorted by Vintage"},
    {11, 20, "5.  Print Marked Wines"},
    {12, 20, "6.  Print Wines in Order of Entry"},
    {13, 20, "7.  Print Blank Tasting Forms -- 37 lines"},
    {14, 20, "8.  Clear Marked Wines"},
    {15, 20, "9.  Change Printer Setup"},
    {16, 19, "10.  Return to the Main Menu"},
    {17, 19, "11.  Exit the Program"},
};

void run_entry(AppState& state, int choice) {
  switch (choice) {
    case 1:
    case 2:
    case 3:
    case 4: print_in_index_order(state, choice); break;
    case 5: print_marked_wines(state); break;
    case 6: print_in_order_of_entry(state); break;
    case 7: print_blank_tasting_forms(state); break;
  }
}

// A run and its print job; a printer failure ends both, and what was printed stays printed.
// Any other error ends the job and goes on to the recovery.
void run_and_end_job(AppState& state, int choice) {
  // The job lives inside the try block, so it is destroyed before the handler shows its message,
  // and a PrinterError from job.end() is caught as well.
  try {
    PrintJob job(state.printer);
    run_entry(state, choice);
    state.console.present();  // a spooler may take its time over the job
    job.end();
  } catch (const PrinterError& e) { printer_not_on_message(state.console, e.reason()); }
}

}  // namespace

int printer_menu_choice(AppState& state) {
  Console& console = state.console;
  state.form.mode = ModeLetter::Print;
  // Reset on each showing of the menu, so a heading chosen for one run does not carry over to the
  // next.
  state.print.print_heading = false;
  frame(console, 3, 15, 17);
  set_style(console, Style::Title);
  console.locate(1, 1);
  centred_line(console, "PRINTER MENU");
  set_style(console, Style::Normal);
  for (int f = 1; f <= kLabelledFields; ++f) state.wine[f].clear();

  set_style(console, Style::Bright);
  for (const MenuLine& line : kMenu) print_at(console, line.row, line.col, line.text);
  set_style(console, Style::Normal);
  for (;;) {
    set_style(console, Style::Prompt);
    print_at(console, 21, 20, "Select a number from 1 to 11: ");
    console.show_cursor(true);
    const FieldEntry entry = edit_field(console, 21, 2, letter_rule_for_field(state.form.field_number));
    set_style(console, Style::Normal);
    state.form.last_key = entry.terminator;
    const double choice = numeric_value(entry.text);
    // The range is tested before the conversion to int: 0 or 12 beeps and is asked again. The
    // terminator is only stored, so no key leaves the menu without a valid number.
    if (choice >= 1 && choice <= kLastEntry) return static_cast<int>(choice);
    console.beep();
  }
}

Next printer_menu(AppState& state) {
  for (;;) {
    const int choice = printer_menu_choice(state);
    // The index is checked before a job is opened; a refused choice shows the menu again.
    if (choice <= kIndexCount && !state.cellar.control.index_is_on(choice)) {
      index_not_used_message(state.console, kOrderNames[choice]);
      continue;
    }
    switch (choice) {
      case 8: clear_marked_wines(state.console, state.memory); break;
      case 9: printer_setup(state.console, state.cellar); break;
      case 10: return Next{Destination::MainMenu};
      case 11: return Next{Destination::ExitScreen};
      // Only 1 to 7 arrive here, the numbers run_entry handles.
      default: run_and_end_job(state, choice); break;
    }
  }
}

}  // namespace corklore
