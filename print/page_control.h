#pragma once
// Page control of a printer-menu run, by counting lines: no form feed is ever sent. The run
// knows the lines on a page (state.print.lines_per_page), counts those printed on the current
// page (state.print.page_lines) and fills the rest of a page with empty lines for a new one.
// The counter counts the lines actually printed, headings included, so that page breaks stay
// where the paper's perforations are.
//
// Functions that can show a prompt return true when the run goes on and false when the user
// abandoned it. A PrinterError passes to the printer menu.

#include "state/app_state.h"

namespace corklore {

inline constexpr int kTopMargin = 5;

// The counter starts at 0; on the printer with continuous paper 5 empty lines come first.
void start_of_output(AppState& state);

// After each group of a layout: on the printer, in a printer-menu run (mode letter "P"), with
// continuous paper, fewer than 6 lines left on the page (or fewer than `room`, for a group
// longer than usual that is about to print) start a new page.
bool page_check(AppState& state, int room = 0);

// The rest of the page as empty lines (not with single sheets: there the new-paper prompt),
// then, on continuous paper, the top margin of the next page.
bool new_page(AppState& state);

// The current wine in the run's layout, on the printer (with its page control) or on the
// screen.
bool output_one_wine(AppState& state);

// Lines printed now and counted on the page.
void print_counted_empty_lines(AppState& state, int count);

}  // namespace corklore
