#pragma once
// The report CRKMAIN logs when an error nobody expected abandons what the user was doing:
// the error's text, the operation under way and the screen as it stood, so that a fault met
// in use can be told to whoever mends it.

#include <string>

#include "platform/screen.h"
#include "state/destination.h"

namespace corklore {

// The operation a destination leads to, in words: "the printer menu", "showing wine 7".
std::string operation_name(const Next& next);

// The report: the error and the operation on one line each, then the 25 rows of the screen
// as text (blanks at the ends of rows left out) and the cursor.
std::string fault_report(const std::string& error, const std::string& operation, const Screen& screen);

}  // namespace corklore
