#pragma once
// The wine search as the shell reaches it: main-menu choice 1 and the listing's select-record.
// Both run the whole search (number prompt, criteria, browsing, the record view and its
// actions) as states of one loop and return where to go next, always the main menu.

#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

// Main-menu choice 1 (Destination::StartSearch): the number prompt of a new search.
Next run_search(AppState& state);

// Destination::ShowWineByNumber: shows wine `number` in wine-number order, with an empty
// viewing history; a deleted wine (or a number outside 1..highest) gives the not-found dialog.
Next show_wine_by_number(AppState& state, int number);

}  // namespace corklore
