#pragma once
// A wine as a JSON object for scripts, with the keys of the CSV export: the number, amounts,
// counts, years, ratings, descriptor digits and scores as numbers (a value the field holds
// that is no number stays text; the vintage NV is the text "NV"), one- and two-digit years
// read as 1930-2029, dates as YYYY-MM-DD, an empty value as null (as "" for a text field).

#include <string>
#include <vector>

#include "store/wine_record.h"
#include "tools/report_data.h"

namespace corklore {

// The keys: "number" and the 42 field columns, as the CSV export names them.
std::vector<std::string> wine_keys();

// `wine` holds fields as stored (code page 437, trailing blanks and the empty mark removed).
Row wine_row(const WineRecord& wine);

// A stored year (vintage, year ready, drink by) as the wine's row writes it: its full year
// as a number, "NV" or other text as text, nothing for an empty text.
Cell year_cell(const std::string& stored);

}  // namespace corklore
