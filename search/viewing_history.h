#pragma once
// The last 20 wines shown since a search started, most recent first. Entry 1 is the wine on
// the screen; an entry with wine number 0 is empty. Each entry keeps the bucket the walk was
// in, so that Back can put the walk where it was.

#include <array>

#include "state/app_state.h"

namespace corklore {

using ViewingHistory = std::array<HistoryEntry, kHistorySize + 1>;  // entries 1..20

void clear_history(ViewingHistory& history);
bool history_is_empty(const ViewingHistory& history);
// True when there is an entry 2, a wine shown before the one on the screen.
bool history_has_earlier(const ViewingHistory& history);

// Entries 1..19 move down to 2..20 (entry 20 is dropped); the wine becomes entry 1.
void enter_in_history(ViewingHistory& history, int wine, int bucket);

// Back: entries 2..20 move up to 1..19 and entry 20 is emptied; returns the new entry 1
// (the earlier wine). Call only when history_has_earlier.
HistoryEntry step_back_in_history(ViewingHistory& history);

}  // namespace corklore
