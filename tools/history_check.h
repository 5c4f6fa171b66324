#pragma once
// What check finds in the history of changes (BASE.WH): damaged bytes, entries out of order,
// wine numbers beyond the records, entries whose images do not fit their kind. A damaged
// history is told, never a reason to refuse the set: its whole entries are still read.

#include <string>
#include <vector>

#include "store/change_history.h"

namespace corklore {

// The problems of `history`, for a set whose inventory file holds `records` records.
std::vector<std::string> history_problems(const ParsedHistory& history, const std::string& file_name, int records);

// "CELLAR.WH: 12 entries, 5,432 bytes", what check says of the file's size.
std::string history_size_text(const ParsedHistory& history, const std::string& file_name);

}  // namespace corklore
