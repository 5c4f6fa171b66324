#pragma once
// Adding the wines of a CSV file to an existing wine file set. Every row is checked as the
// inventory and tasting forms would check it before anything is written: one bad row and
// nothing at all is imported.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/disk.h"

namespace corklore {

// Input the import refuses. `line` is 0 for a refusal about the set itself (its chains are
// damaged, it has no room for the wines).
struct ImportError : std::runtime_error {
  ImportError(int line, int column, std::string column_name, const std::string& what)
      : std::runtime_error(what), line(line), column(column), column_name(std::move(column_name)) {}
  int line;
  int column;               // position in the row, from 1; 0 when no column is concerned
  std::string column_name;  // "" when no column is concerned
  bool is_about_the_text() const { return line > 0; }
};

struct ImportSummary {
  int first_number = 0;  // the number the first new wine took (0 when there were none)
  int count = 0;
};

// Imports `csv_text` (UTF-8, with or without a byte-order mark, CR LF or LF, a header row)
// into the set `base_name` in `directory`. New wines take the numbers after the last record
// of the inventory file; numbers freed by deletion are not given out again. The set must
// pass the chain check first: wines are never linked into damaged chains. Throws
// ImportError for refused input, csv::SyntaxError for text that is not CSV, DiskError for
// a missing set and disk failures.
ImportSummary import_wines(Disk& disk, const std::string& directory, const std::string& base_name,
                           std::string_view csv_text);

}  // namespace corklore
