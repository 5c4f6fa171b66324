#pragma once
// Rebuilding a wine file set from its records, as one change: every wine's fields 1-18 put
// into the form the forms store (a set written before the letter rule of base/letters.h may
// hold small or accented letters in its key fields), every chain of every index that is on
// linked again from the wines' key fields (which mends chains out of order, broken or
// looping while the records themselves are readable), the chain heads, the wine count and
// the free-number stack recomputed. Wine numbers, tasting records and every other byte of
// every wine stay as they are; a sound set is left untouched.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

// A set that cannot be rebuilt: a record file is missing.
struct RebuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RebuildOptions {
  bool dry_run = false;   // work out every change, write nothing
  int change_limit = 10;  // folded values kept for the report; all are counted
};

struct FoldedValue {
  int wine = 0;
  int field = 0;
  std::string stored, folded;  // code page 437, without padding
};

struct RebuildReport {
  std::vector<FoldedValue> folded;  // the first change_limit
  int folded_count = 0;
  std::vector<int> refiled;        // wines whose link header changed, ascending
  int heads_changed = 0;           // chain heads that changed
  bool chain_heads_short = false;  // the chain-head file held fewer than its 413 records
  int wine_count_before = 0, wine_count_after = 0;
  int highest_before = 0, highest_after = 0;
  int free_before = 0, free_after = 0;  // numbers on the free-number stack
  bool free_stack_changed = false;
  std::vector<int> headers_erased;  // free records whose header held other than digits
  std::vector<int> left_alone;      // records whose status is neither 0 nor 1
  bool written = false;

  bool changes_anything() const {
    return folded_count > 0 || !refiled.empty() || heads_changed > 0 || chain_heads_short ||
           wine_count_before != wine_count_after || highest_before != highest_after || free_stack_changed ||
           !headers_erased.empty();
  }
};

// Rebuilds the set `base_name` in `directory` (the caller holds its lock and has rolled back
// an interrupted change). DiskError for a missing set and disk failures: the journal then
// gives the set back as it was.
RebuildReport rebuild_wine_file(Disk& disk, const std::string& directory, const std::string& base_name,
                                const RebuildOptions& options = {});

}  // namespace corklore
