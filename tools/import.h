#pragma once
// Adding the wines of a CSV file to an existing wine file set. The text is read a piece at a
// time; every row is checked as the inventory and tasting forms would check it and kept as
// the bytes it will have on disk (468 a wine), so memory holds at most the 9,999 wines a set
// can take, never the file. Nothing is written until every row has passed: one bad row and
// nothing at all is imported, and every bad row is reported (up to a limit).

#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "tools/wine_csv.h"

namespace corklore {

// A refusal about the set itself: its chains are damaged, it has no room for the wines,
// it is not empty where it must be.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ImportOptions {
  bool dry_run = false;       // check every row, write nothing
  bool keep_numbers = false;  // each wine under the number of its number column (empty set only)
  int problem_limit = 20;     // problems kept for the report; all are counted
  int change_limit = 5;       // changed values kept for the report; all are counted
  bool adding = false;        // one wine given by winefile add: its history entry says "add"
};

struct ImportReport {
  std::string encoding;  // as encoding_name() names it
  char separator = ',';
  std::vector<int> numbers;  // the numbers the wines took (or would take), in file order
  std::vector<RowProblem> problems;
  int problem_count = 0;     // every problem, also those beyond the limit
  bool unreadable = false;   // the text is no CSV: the last problem says where reading stopped
  std::vector<ValueChange> changes;
  int change_count = 0;
  bool written = false;
  // The wines stand, but a step after the commit point failed (the directory flush): its words.
  std::string failed_after_commit;

  bool refused() const { return problem_count > 0; }
};

// Imports the CSV text of `in` (UTF-8 with or without a byte-order mark, or UTF-16; CR LF or
// LF; a comma, semicolon or tab between values; a header row) into the set `base_name` in
// `directory`. New wines take the numbers on the free-number stack first, the top first,
// then the numbers after the last record of the inventory file. With keep_numbers the set
// must hold no wines, and the numbers between the wines become the free-number stack.
// The set must pass the chain check first: wines are never linked into damaged chains.
// Rows that cannot be taken are in the report (nothing is written then); ImportError for a
// refusal about the set, DiskError for a missing set and disk failures.
ImportReport import_wines(Disk& disk, const std::string& directory, const std::string& base_name,
                          std::istream& in, const ImportOptions& options = {});
// The same for a text already in memory.
ImportReport import_wines(Disk& disk, const std::string& directory, const std::string& base_name,
                          std::string_view text, const ImportOptions& options = {});

}  // namespace corklore
