#pragma once
// Every wine of a set as CSV: a byte-order mark (spreadsheet programs need it to read the
// accents as UTF-8), the header row, then one row per wine in number order, lines ended by
// CR LF. A value a spreadsheet would take for a formula is written with a "'" before it
// (see formula_guard.h). Importing the file into an empty set and exporting again gives the
// same file.

#include <ostream>
#include <string>

#include "platform/disk.h"

namespace corklore {

struct ExportOptions {
  bool raw = false;  // every value as it is stored, without the guard before a formula
};

// Writes the wines of the set `base_name` in `directory` to `out`; returns how many.
// A missing set or a disk failure is a DiskError.
int export_wines(Disk& disk, const std::string& directory, const std::string& base_name, std::ostream& out,
                 const ExportOptions& options = {});

}  // namespace corklore
