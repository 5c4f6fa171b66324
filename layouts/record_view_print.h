#pragma once
// The record view's print prompt for the wine on show (key P, when the wine file has a
// printer): "Printer must be on!" and the seven choices on rows 21-24; keys 1-6 print that
// layout of the current wine followed by two empty lines and show the prompt again, 7 ends
// (two empty lines more when anything was printed), any other key shows the prompt again.
// The whole session, first layout to End Print, is one print job.

#include "state/app_state.h"

namespace corklore {

enum class RecordViewPrintEnd {
  Ended,          // End Print: rows 21 and 24 blanked, the wine's screen otherwise as it was
  PrinterFailed,  // the printer failed; the user saw "The printer is not turned on." on a
                  // cleared screen, so the record view draws the wine again
};

RecordViewPrintEnd record_view_print(AppState& state);

}  // namespace corklore
