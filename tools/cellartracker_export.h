#pragma once
// CellarTracker's exports: the List (one row per wine), the Inventory (one row per bottle),
// the web site's My Cellar download and the tasting Notes, read as rows of our columns.
// Its conventions: vintage 1001 for a wine without a vintage, 9999 for no drinking window,
// price 0 for a gift or an unknown price, "Unknown" for an empty field, letters outside
// windows-1252 as HTML character references.

#include <memory>

#include "tools/app_mapping.h"

namespace corklore {

// True for a header of one of its exports (iWine, Wine and Vintage among its columns).
bool is_cellartracker_header(const csv::Record& header);

// The mapping of the export with `header`; a Notes export is a CsvInputError here (it goes
// with --notes beside a list of wines), as is a notes file that cannot be read.
std::unique_ptr<AppMapping> cellartracker_mapping(const csv::Record& header, const AppOptions& options);

}  // namespace corklore
