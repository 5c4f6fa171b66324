#pragma once
// Main-menu choice 3, the index and bin listing: the listing menu, then page after page of
// one index order with the prompt under each page.

#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

// Returns the main menu, the exit screen, or (Select) ShowWineByNumber with the wine number
// and an empty viewing history, so the wine shows in the record view as a search by number
// shows it.
Next run_listing(AppState& state);

}  // namespace corklore
