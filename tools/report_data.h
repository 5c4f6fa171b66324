#pragma once
// A report as data for scripts and spreadsheets: named tables of rows whose cells are text,
// numbers, truth values or nothing. The keys are the column names the CSV form writes.

#include <string>
#include <utility>
#include <vector>

namespace corklore {

struct Cell {
  enum class Kind { kNull, kText, kNumber, kBool };
  Kind kind = Kind::kNull;
  std::string text;  // UTF-8 for text; the number's digits ("12", "24.50"); "true"/"false"

  static Cell none() { return {}; }
  static Cell of_text(std::string t) { return {Kind::kText, std::move(t)}; }
  static Cell of_number(std::string digits) { return {Kind::kNumber, std::move(digits)}; }
  static Cell of_int(long long n) { return {Kind::kNumber, std::to_string(n)}; }
  static Cell of_bool(bool b) { return {Kind::kBool, b ? "true" : "false"}; }
};

using Row = std::vector<Cell>;  // one cell per key of its table

struct Table {
  std::string name;               // the table's key in JSON, its "table" in NDJSON
  std::vector<std::string> keys;  // column names
  std::vector<Row> rows;
  bool single = false;  // one row, written in JSON as an object rather than a list
};

struct StructuredReport {
  std::string report;                              // "ready", "value"
  std::vector<std::pair<std::string, Cell>> meta;  // title, year, counts...
  std::vector<Table> tables;
  // The tables whose rows the CSV form writes, one after another (they share their keys).
  std::vector<std::string> csv_tables;
};

}  // namespace corklore
