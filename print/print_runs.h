#pragma once
// The print runs of the printer menu. Each decides which wines are printed, in which order
// and how often, prints what a run puts at its top, and returns when the run is finished or
// abandoned (CTRL-Q between wines, a cancel at a prompt); the printer menu follows either way.
// A PrinterError passes to the printer menu.

#include "state/app_state.h"

namespace corklore {

// Entries 1..4: criteria typed on the inventory form, then the wines of index `index` that
// match them, walked from where the criteria put the walk.
void print_in_index_order(AppState& state, int index);

// Entry 5: the marked list in marking order; a wine marked twice is printed twice.
void print_marked_wines(AppState& state);

// Entry 6: wine numbers from a start to an end number.
void print_in_order_of_entry(AppState& state);

// Entry 7: empty tasting forms of one colour, as many as the copies asked.
void print_blank_tasting_forms(AppState& state);

// Entry 8: the marked list emptied.
void clear_marked_wines(Console& console, SearchMemory& memory);

}  // namespace corklore
