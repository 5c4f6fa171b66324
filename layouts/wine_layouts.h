#pragma once
// The print layouts of the current wine (state.wine, loaded for printing: empty-field marks
// removed, trailing blanks of fields 1-6 trimmed; fields 20-42 read for layouts 2-5):
//   1 Inventory 12 lines, 2 Tasting 20, 3 Inventory and Tasting 31, 4 Blank Tasting without
//   Inventory 37, 5 Blank Tasting with Inventory 48, 6 Bin Listing 1, and 8 the blank tasting
//   form alone (no wine; field 42 picks the Color list) 37.
// Number 7 prints nothing ("End Print" / "Cancel Print" in the menus).
//
// A layout prints group by group. After each group it adds the group's line count to the page
// line counter (state.print.page_lines) and runs the page check the caller hands in: a
// printer-menu run passes its page check; everywhere else there is none. A group counts the
// lines it printed: the layout's fixed count, and the lines the column rule adds for an
// over-long score label besides, so that page breaks stay on the perforations.

#include <functional>
#include <string>

#include "state/app_state.h"
#include "store/wine_record.h"

namespace corklore {

inline constexpr int kEndPrintLayout = 7;
inline constexpr int kBlankFormLayout = 8;

// Lines layout 1..6 or 8 adds to the page line counter; 0 for any other number.
int layout_line_count(int layout);

// The step run after every group of a layout, once the group's lines are counted, with `room`
// 0. A group that the column rule made longer than its fixed count asks first, with `room`
// its length, for that many lines to be left on the page. It returns false to stop the layout
// there (a run abandoned at a new-paper prompt, say).
using PageCheck = std::function<bool(int room)>;

// Prints layout 1..6 or 8 of state.wine to state.printer. Returns true when the whole layout
// was printed, false when the page check stopped it. A PrinterError passes to the caller. Any
// other layout number is std::invalid_argument.
bool print_layout(AppState& state, int layout, const PageCheck& page_check = {});

// The heading's first line: from column 5 the Appellation, two blanks, the Producer, one blank,
// the Vintage; with `with_number`, two blanks, "#" and the wine number (no blank between).
std::string heading_line(const WineRecord& wine, bool with_number);

}  // namespace corklore
