#pragma once
// What a printed run puts at its top when "print heading" is chosen: the "File:" line and,
// for the index orders, the block of the selection criteria. Both count their lines on the
// page.

#include "state/app_state.h"

namespace corklore {

// From column 5: "File: " + title + " -- Printed in " + order name + " order.  -- Date: " +
// today's date.
std::string run_heading_text(const AppState& state, int order);

// The "File:" line alone; the caller counts it with what follows it.
void print_run_heading(AppState& state, int order);

// "Record Selection Criteria", 55 dashes, a line per field 1..19 with a criterion (label at
// column 5, criterion at column 25), two empty lines. Counts these lines and the heading line
// before them.
void print_criteria_block(AppState& state, const Criteria& criteria);

}  // namespace corklore
