/*
 * Turns tables of cells into CSV, JSON or NDJSON text on a stream. A row goes through json_object
 * and json_value, or through csv_row and csv_value to the CSV formatter, so a null cell is the
 * word null in one and an empty field in the other. write_report handles several named tables,
 * write_rows one list of rows under one set of keys. Nothing is kept between calls.
 */
#include "tools/structured_output.h"

#include <cstdio>

#include "tools/csv.h"

namespace corklore {

namespace {

std::string json_value(const Cell& c) {
  switch (c.kind) {
    case Cell::Kind::kNull: return "null";
    case Cell::Kind::kText: return json_string(c.text);
    // Numbers and truth values go out unquoted as they stand, so the cell's text must already be a
    // valid JSON token such as 24.5 or true.
    case Cell::Kind::kNumber:
    case Cell::Kind::kBool: return c.text;
  }
  return "null";
}

std::string csv_value(const Cell& c) { return c.kind == Cell::Kind::kNull ? std::string() : c.text; }

// {"key": value, ...} on one line, `first` (a key and value) ahead of the row's own.
std::string json_object(const std::vector<std::string>& keys, const Row& row, const std::string& first = "") {
  std::string out = "{" + first;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0 || !first.empty()) out += ", ";
    // A row shorter than its keys is filled up with null, so the objects of one table share the
    // same keys; cells beyond the last key are left out.
    out += json_string(keys[k]) + ": " + json_value(k < row.size() ? row[k] : Cell::none());
  }
  return out + "}";
}

std::vector<std::string> csv_row(const Row& row) {
  std::vector<std::string> fields;
  for (const Cell& c : row) fields.push_back(csv_value(c));
  return fields;
}

const Table* find_table(const StructuredReport& r, const std::string& name) {
  for (const Table& t : r.tables)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace

bool parse_output_form(const std::string& name, OutputForm& form) {
  if (name == "text") form = OutputForm::kText;
  else if (name == "csv") form = OutputForm::kCsv;
  else if (name == "json") form = OutputForm::kJson;
  else if (name == "ndjson") form = OutputForm::kNdjson;
  else return false;
  return true;
}

std::string json_string(const std::string& utf8) {
  std::string out = "\"";
  // The bytes of a multi-byte UTF-8 character are 0x80 or more and pass through unchanged; without
  // the cast to unsigned they could be negative and count as below 0x20.
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

void write_report(const StructuredReport& report, OutputForm form, std::ostream& out) {
  if (form == OutputForm::kCsv) {
    // The header comes from the first listed table that exists and later tables add rows under it,
    // so tables listed together need the same keys in the same order.
    bool header = false;
    for (const std::string& name : report.csv_tables) {
      const Table* t = find_table(report, name);
      if (!t) continue;
      if (!header) out << csv::format_record(t->keys), header = true;
      for (const Row& row : t->rows) out << csv::format_record(csv_row(row));
    }
    return;
  }
  if (form == OutputForm::kNdjson) {
    for (const Table& t : report.tables)
      for (const Row& row : t.rows) out << json_object(t.keys, row, "\"table\": " + json_string(t.name)) << "\n";
    return;
  }
  out << "{\n  \"report\": " << json_string(report.report);
  for (const auto& [key, value] : report.meta) out << ",\n  " << json_string(key) << ": " << json_value(value);
  for (const Table& t : report.tables) {
    out << ",\n  " << json_string(t.name) << ": ";
    // A single table is a bare object instead of an array: its first row, or null when it has
    // none.
    if (t.single) {
      out << (t.rows.empty() ? std::string("null") : json_object(t.keys, t.rows.front()));
      continue;
    }
    out << "[";
    for (std::size_t r = 0; r < t.rows.size(); ++r) out << (r ? ",\n    " : "\n    ") << json_object(t.keys, t.rows[r]);
    out << (t.rows.empty() ? "]" : "\n  ]");
  }
  out << "\n}\n";
}

void write_rows(const std::vector<std::string>& keys, const std::vector<Row>& rows, OutputForm form,
                std::ostream& out) {
  if (form == OutputForm::kCsv) {
    out << csv::kByteOrderMark << csv::format_record(keys);
    for (const Row& row : rows) out << csv::format_record(csv_row(row));
  } else if (form == OutputForm::kNdjson) {
    for (const Row& row : rows) out << json_object(keys, row) << "\n";
  } else {
    out << "[";
    for (std::size_t r = 0; r < rows.size(); ++r) out << (r ? ",\n  " : "\n  ") << json_object(keys, rows[r]);
    out << (rows.empty() ? "]\n" : "\n]\n");
  }
}

}  // namespace corklore
