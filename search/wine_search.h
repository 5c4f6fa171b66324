#pragma once
// The steps of a wine search before and between shown wines: the number prompt, the criteria
// entry, the searching loop and the two not-found dialogs, and the one loop that runs every
// step of a search (the record view's included) until it leaves for the main menu.

#include "state/destination.h"
#include "index/walk.h"
#include "search/search_session.h"

namespace corklore {

// Start a search: clear the screen; with no wines the no-wines message and the main menu;
// otherwise the current wine's fields 1..41 and the viewing history are emptied and the
// number prompt is asked (again after a number outside 1..highest).
SearchStep number_prompt(SearchSession& session);

// Show a wine by number: prepared from disk; a deleted wine gives the not-found dialog,
// any other is entered in the viewing history and shown in wine-number order.
SearchStep show_by_number(SearchSession& session, int number);

// The inventory form in criteria mode; then the order is chosen and the walk started.
SearchStep criteria_entry(SearchSession& session);

// One pass of the searching loop over candidate state.wine.number (CTRL-Q pressed meanwhile
// starts the search again), and the move to the next candidate after state.wine.
SearchStep search_candidate(SearchSession& session);
SearchStep next_candidate(SearchSession& session);

// The order is exhausted: "Wine not found. Do you wish to" when nothing was shown since the
// search started, else "Wine not found. CHOICES: (B)ack,".
SearchStep not_found(SearchSession& session);

// The criterion texts that decide where a walk starts.
WalkCriteria walk_criteria_of(const Criteria& criteria);

// Runs the search from `first` until it leaves for the main menu.
Next run_search_session(SearchSession& session, SearchStep first);

}  // namespace corklore
