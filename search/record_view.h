#pragma once
// The record view: a found wine on the screen with its choice lines, and the actions behind
// them (switch forms, mark, delete, back). Each routine returns the next step of the search.

#include "search/search_session.h"

namespace corklore {

// The inventory form of state.wine with its values ("Wine n in File ..." title), its tasting
// record read into fields 20..42, then the full choice line.
SearchStep show_current_wine(SearchSession& session);

// "(E)dit, (P)rint, (T)asting notes, (D)elete, Mar(K)," / "(B)ack, (F)orward, ..." and its keys.
SearchStep full_choice_line(SearchSession& session);
// After a save: "Choices: (P)rint, Mar(K), (B)acK, (F)orward," / "(C)hange Search, (M)ain Menu: ".
SearchStep reduced_choice_line(SearchSession& session);
// After a delete, on a clear screen: "CHOICES: (B)ack, (F)orward, (C)hange search," / "(M)ain menu: ".
SearchStep after_delete_choices(SearchSession& session);

// Back: the wine of history entry 2 becomes the current wine and its bucket the walk's
// current bucket; then the return display. Call only when the history has an earlier wine.
SearchStep back_to_earlier_wine(SearchSession& session);
// Shows wine state.wine.number again from disk without a new history entry; a wine deleted
// meanwhile is passed over to the one before it (or, with none, the after-delete choices).
SearchStep return_display(SearchSession& session);

// Key K: the wine's number at the end of the marked list ("MARKED" at row 20, column 52), or,
// with 50 marked already, "No more Wines may be marked.  Press" and a key.
void mark_current_wine(SearchSession& session);

// Key D: asks "Type 'D' to Delete the wine,"; D erases the header, unlinks the wine, pushes
// its number as freed, reopens the set. Returns true when the wine was deleted; Forward then
// goes on from its old next link. A delete that cannot begin (a damaged free-number stack, a
// write-protected file) writes nothing and shows why on rows 22-24.
bool delete_current_wine(SearchSession& session);

// Saved position: the wine's four next links and the walk, taken before a delete or re-filing
// and put back afterwards.
void take_saved_position(SearchSession& session);
void put_back_saved_position(SearchSession& session);

}  // namespace corklore
