#pragma once
// Reports and wine lists written for scripts and spreadsheets:
// - csv: a header row of the keys, then one row per line of the main table, UTF-8, CR LF;
// - json: one object (a report) or one array (wines), indented, UTF-8;
// - ndjson: one object per line; a report's lines carry the name of their table first.
// Numbers are written as numbers, nothing as null (empty in CSV).

#include <ostream>
#include <string>
#include <vector>

#include "tools/report_data.h"

namespace corklore {

enum class OutputForm { kText, kCsv, kJson, kNdjson };

// "text", "csv", "json", "ndjson"; false for any other name.
bool parse_output_form(const std::string& name, OutputForm& form);

// A JSON string literal for UTF-8 text.
std::string json_string(const std::string& utf8);

void write_report(const StructuredReport& report, OutputForm form, std::ostream& out);

// Rows of one kind (wines) with the same keys: CSV with a byte-order mark as export writes
// it, a JSON array of objects, or NDJSON objects.
void write_rows(const std::vector<std::string>& keys, const std::vector<Row>& rows, OutputForm form, std::ostream& out);

}  // namespace corklore
