#pragma once
// The changes made from the history of a wine file set, each one journalled change with its
// own entry in the history, so that it can be undone in turn:
// - a bottle drunk: the quantity lowered, the day and a note kept;
// - a deleted wine brought back, under its own number if that is still free;
// - a wine put back as it stood before an entry of its history;
// - the entries older than a day dropped.
// The caller holds the set's lock for writing (for reading, with dry_run).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "store/wine_record.h"
#include "tools/change_story.h"

namespace corklore {

// A change refused before anything was written, with the reason in the user's words.
struct HistoryRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DrinkRequest {
  int wine = 0;
  int bottles = 1;
  std::string date;  // MM/DD/YY
  std::string note;  // code page 437
};
struct DrinkResult {
  int quantity_before = 0;
  int quantity_after = 0;
  std::string failed_after_commit;  // the change stands; a later step failed
};
DrinkResult drink_wine(Disk& disk, const std::string& directory, const std::string& base_name,
                       const DrinkRequest& request);

struct UndeleteResult {
  int number = 0;                // where the wine stands (would stand) again
  int deleted_as = 0;            // the number it was deleted under
  std::uint32_t deleted_by = 0;  // the entry of its delete
  WineRecord wine;
  std::string failed_after_commit;
};
UndeleteResult undelete_wine(Disk& disk, const std::string& directory, const std::string& base_name, int n,
                             bool dry_run);

struct RevertResult {
  WineRecord wine;                   // as it stands (would stand) after the revert
  std::vector<FieldChange> changes;  // from the wine as it stands now
  bool refiled = false;
  std::string failed_after_commit;
};
RevertResult revert_wine(Disk& disk, const std::string& directory, const std::string& base_name, int n,
                         std::uint32_t sequence, bool dry_run);

struct PruneResult {
  int dropped = 0, kept = 0;
  std::int64_t bytes_before = 0, bytes_after = 0;
  std::int64_t damaged_bytes_dropped = 0;
  std::string failed_after_commit;
};
// Drops the entries stamped before `before_clock` (seconds since 1970), as one change.
PruneResult prune_history(Disk& disk, const std::string& directory, const std::string& base_name,
                          std::int64_t before_clock);

// A quantity as the forms store it: the number's digits, no blanks ("5").
std::string quantity_text(int bottles);

}  // namespace corklore
