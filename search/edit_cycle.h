#pragma once
// Key E of the record view: change the shown wine's forms, then save it. The cycle runs the
// line-change loop on the form on show (the tasting form first asks "(E)dit, (N)ew Tasting,
// (G)roup Tasting"), then alternates between "Review the Tasting Notes" and "Review the
// Inventory Form" until one is answered N, which saves. CTRL-Q in any entry drops everything.

#include "index/chains.h"
#include "search/search_session.h"

namespace corklore {

// Returns true when the wine was saved, false when the cycle was cancelled (nothing written;
// the caller shows the wine again from disk).
bool run_edit_cycle(SearchSession& session);

// Writes the edited current wine. Unchanged key fields (compared blank-padded): both records
// are rewritten in place with the header as read. Changed: "Updating sort and search indexes. "
// at row 23, the wine is unlinked with its starting key fields and the links read when it
// was shown, written with an erased header, linked with its new keys, and the saved position
// is put back so that Forward goes on from its old place. Either way the set is reopened
// (everything flushed to the device) and fields 1..6 lose their trailing blanks again.
// A change that cannot begin (a write-protected file, a journal in the way) writes nothing:
// its reason is shown on rows 22-24 and the result is false. A failure after the change stood
// is shown the same way; the result is true.
bool save_edited_wine(SearchSession& session, const KeyFields& starting_keys);

// A key field padded with blanks to its stored width.
std::string padded_key_field(const std::string& text, int field);

}  // namespace corklore
