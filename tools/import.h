#pragma once
// Adding the wines of a CSV file to an existing wine file set. The text is read a piece at a
// time; every row is checked as the inventory and tasting forms would check it and kept as
// the bytes it will have on disk (468 a wine), so memory holds at most the 9,999 wines a set
// can take, never the file. Nothing is written until every row has passed: one bad row and
// nothing at all is imported, and every bad row is reported (up to a limit).

#include <array>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "tools/app_mapping.h"
#include "tools/text_input.h"
#include "tools/wine_csv.h"

namespace corklore {

// A refusal about the set itself: its chains are damaged, it has no room for the wines,
// it is not empty where it must be.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ImportOptions {
  bool dry_run = false;                    // check every row, write nothing
  bool keep_numbers = false;               // each wine under the number of its number column (empty set only)
  int problem_limit = 20;                  // problems kept for the report; all are counted
  int change_limit = 5;                    // changed values kept for the report; all are counted
  bool raw = false;                        // cells as they stand: the "'" export puts before a formula stays
  std::optional<TextEncoding> encoding{};  // read the text so, whatever its bytes suggest
  AppFormat from = AppFormat::kAny;        // kAny: an app's export when the header is one
  AppOptions app{};                        // dates and amounts (a semicolon file writes decimal commas), notes
  HeaderOptions header{};                  // columns of our own kind of file to leave out
  // Take wines that are in the set already, or twice in the file (so does keep_numbers).
  bool allow_duplicates = false;
  // Sees every problem, also those beyond problem_limit (for a file of all problems).
  std::function<void(const RowProblem&)> every_problem{};
  bool adding = false;  // one wine given by winefile add: its history entry says "add"
};

// Changes of one kind: how many, and the first few.
struct ChangeGroup {
  int count = 0;
  std::vector<ValueChange> first;
};
inline constexpr std::size_t kChangesShownPerKind = 3;

// A wine of the file that is in the set already (or on an earlier line).
struct Duplicate {
  int line = 0;
  std::string wine;  // "MARGAUX / CHATEAU X / 1990, bin A1"
  int number = 0;    // the stored wine's number; 0 when it is an earlier line
  int earlier_line = 0;
};

struct ImportReport {
  std::string encoding;  // as encoding_name() names it
  char separator = ',';
  std::vector<int> numbers;  // the numbers the wines took (or would take), in file order
  std::vector<RowProblem> problems;
  int problem_count = 0;    // every problem, also those beyond the limit
  bool unreadable = false;  // the text is no CSV: the last problem says where reading stopped
  std::vector<ValueChange> changes;
  int change_count = 0;
  std::string format;                     // the app whose export it is ("CellarTracker List export"); empty for ours
  std::vector<std::string> left_out;      // columns of the file not kept, as its header names them
  std::vector<std::string> format_notes;  // how the app's values were read (its rating scale, ...)
  std::array<ChangeGroup, kChangeKinds> groups;  // every change by kind; every cut kept, the first few of the rest
  int duplicate_count = 0;
  std::vector<Duplicate> duplicates;  // the first problem_limit of them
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
// Unless raw, the "'" that export puts before a value a spreadsheet takes for a formula is
// taken off again (formula_guard.h). The set must pass the chain check first: wines are never linked into damaged chains.
// Rows that cannot be taken are in the report (nothing is written then); ImportError for a
// refusal about the set, DiskError for a missing set and disk failures.
ImportReport import_wines(Disk& disk, const std::string& directory, const std::string& base_name, std::istream& in,
                          const ImportOptions& options = {});
// The same for a text already in memory.
ImportReport import_wines(Disk& disk, const std::string& directory, const std::string& base_name, std::string_view text,
                          const ImportOptions& options = {});

}  // namespace corklore
