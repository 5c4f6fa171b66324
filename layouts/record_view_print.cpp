#include "layouts/record_view_print.h"

#include "kit/screen_kit.h"
#include "layouts/paper_writer.h"
#include "layouts/wine_layouts.h"

namespace corklore {

namespace {

void draw_prompt(Console& console) {
  clear_rows_from(console, 21, 4);
  console.locate(21, 1);
  set_style(console, Style::Alert);
  centred_line(console, "Printer must be on!");
  set_style(console, Style::Normal);
  print_at(console, 22, 15, "(1)Inventory, (2)Tasting, (3)Inventory and Tasting,");
  print_at(console, 23, 15, "(4)Blank Tasting without Inventory, (5)Blank");
  print_at(console, 24, 15, "Tasting with Inventory, (6)Bin Listing, (7)End Print: ");
}

// The digit of a key, 0 for anything else.
int key_number(const Key& key) {
  if (key.size() != 1 || key[0] < '0' || key[0] > '9') return 0;
  return key[0] - '0';
}

}  // namespace

RecordViewPrintEnd record_view_print(AppState& state) {
  Console& console = state.console;
  state.print.destination = PrintDestination::Printer;
  state.print.page_lines = 0;
  try {
    PrintJob job(state.printer);
    for (;;) {
      draw_prompt(console);
      const int choice = key_number(key_wait(console));
      if (choice < 1 || choice > kEndPrintLayout) continue;
      PaperWriter paper(state);
      if (choice == kEndPrintLayout) {
        if (state.print.page_lines > 0) {
          paper.empty_lines(2);
          state.print.page_lines += 2;
        }
        job.end();
        break;
      }
      print_layout(state, choice);
      paper.empty_lines(2);
    }
  } catch (const PrinterError& e) {
    // The job is over: nothing more goes to the printer in this session, and the user is
    // told it is not ready, on a cleared screen, in the printer menu's words.
    state.print.destination = PrintDestination::Screen;
    printer_not_on_message(state.console, e.reason());
    return RecordViewPrintEnd::PrinterFailed;
  }
  state.print.destination = PrintDestination::Screen;
  blank_row(console, 21);
  blank_row(console, 24);
  return RecordViewPrintEnd::Ended;
}

}  // namespace corklore
