#pragma once
// The states of wines through the history of changes: each entry's wine as it stood before
// and after the change, rebuilt from the wine's current records and the entries after it,
// and the fields that a change changed.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/change_history.h"
#include "store/wine_file_set.h"

namespace corklore {

// A wine at one moment: whether a wine stood under its number, and its records' fields as
// stored (inventory fields 1..19, the tasting record).
struct WineState {
  bool present = false;
  std::string inventory;  // 241 bytes
  std::string tasting;    // 227 bytes
  friend bool operator==(const WineState&, const WineState&) = default;
};

// Wine n as its records stand now.
WineState current_state(WineFileSet& files, int n);

struct StoryStep {
  WineState before, after;
};
// For each entry (in the order given, oldest first), its wine's state before and after it.
// `now` holds the current state of every wine an entry names. A change of the whole set (a
// restore) leaves each wine as the restored set holds it, which is how its own history ends.
std::vector<StoryStep> story_steps(const std::vector<ChangeEntry>& entries, const std::map<int, WineState>& now);

struct FieldChange {
  int field = 0;
  std::string before, after;  // as stored, trailing blanks and the empty-field mark removed
};
// The fields 1..42 that differ between two states of a wine that both stand.
std::vector<FieldChange> field_changes(const WineState& before, const WineState& after);

// A stored field shown: trailing blanks and the empty-field mark "\" removed.
std::string shown_field(std::string stored);

// The state of a wine as a record in memory (status 1, no links).
WineRecord wine_of(const WineState& state, int number);

}  // namespace corklore
