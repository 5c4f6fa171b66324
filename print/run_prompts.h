#pragma once
// The small screen prompts of a print run. Each returns true when the run goes on and false
// when the user abandons it (back to the printer menu).

#include "platform/console.h"

namespace corklore {

// "Press <RETURN> to continue, any other" / "key to cancel: " in the List style at rows 21 and
// 22, column 21; the rows are blanked again after the key. RETURN goes on.
bool continue_or_cancel(Console& console);

// One empty screen line, then "Press <RETURN> to continue, any other key to cancel: " at
// column 1 in the List style. Every key ends the listing.
void end_of_listing(Console& console);

// Two lines further down, at column 15: "Insert a new piece of paper and press <RETURN> to
// print," and below it "any other key to cancel: ". RETURN goes on.
bool new_paper_prompt(Console& console);

}  // namespace corklore
