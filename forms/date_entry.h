#pragma once
// Dates typed as MM/DD/YY with the slashes supplied, and breathing times turned into hours.

#include <string>
#include <string_view>

#include "platform/console.h"

namespace corklore {

// Takes a date at (row, col): two-digit month, day and year groups, then the confirmation.
// Returns "MM/DD/YY" or "" (RETURN as the very first key). Uses rows 20-23 for its prompts
// and leaves them blank.
std::string enter_date(Console& console, int row, int col);

// The date already shown at (row, col): RETURN keeps it, any other key starts enter_date there.
std::string confirm_date(Console& console, const std::string& date, int row, int col);

// Hours in a breathing-time text ("1:30" -> 1.5, ":45" -> 0.75, "2" -> 2); 0 = none or invalid.
double breathing_time_hours(std::string_view text);

}  // namespace corklore
