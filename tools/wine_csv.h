#pragma once
// Wines as rows of a CSV file: one column per field, named as below, UTF-8 text, values as
// the record stores them (descriptors and scores as their digits, dates MM/DD/YY).

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/control_settings.h"
#include "store/wine_record.h"
#include "tools/csv.h"

namespace corklore {

// Column names, indexed by field number 1..42; entry 0 is the wine number column, which
// export writes first and import ignores.
inline constexpr std::array<std::string_view, 43> kColumnNames = {"number",
                                                                  "appellation",
                                                                  "producer",
                                                                  "vintage",
                                                                  "type",
                                                                  "country",
                                                                  "region",
                                                                  "vendor",
                                                                  "purchase_date",
                                                                  "price",
                                                                  "value",
                                                                  "quantity",
                                                                  "bin",
                                                                  "occasion",
                                                                  "food",
                                                                  "year_ready",
                                                                  "breathe_time",
                                                                  "drink_by",
                                                                  "rating",
                                                                  "sweetness",
                                                                  "tasting_date",
                                                                  "tasting_breathe_time",
                                                                  "color",
                                                                  "intensity",
                                                                  "clarity",
                                                                  "aroma",
                                                                  "aroma_intensity",
                                                                  "taste_sweetness",
                                                                  "body",
                                                                  "softness",
                                                                  "acidity",
                                                                  "flavor",
                                                                  "balance",
                                                                  "finish",
                                                                  "aftertaste",
                                                                  "comment1",
                                                                  "comment2",
                                                                  "comment3",
                                                                  "score1",
                                                                  "score2",
                                                                  "score3",
                                                                  "score4",
                                                                  "color_code"};

// Input that cannot be taken, at a place in the CSV text.
struct CsvInputError : std::runtime_error {
  CsvInputError(int line, int column, std::string column_name, const std::string& what)
      : std::runtime_error(what), line(line), column(column), column_name(std::move(column_name)) {}
  int line;                 // from 1
  int column;               // position of the column in its row, from 1; 0 when none
  std::string column_name;  // empty when none
};

// Which field each column of the file holds (0 for the number column).
struct ColumnMap {
  std::vector<int> field_of_column;
  std::array<int, 43> column_of_field{};  // position from 1; 0 = column absent

  bool has(int field) const { return column_of_field[field] != 0; }
};

// A value of the input as a message quotes it: bytes that are no UTF-8 and control characters
// become "?", and a value longer than 40 characters is cut there and ends in "...".
std::string shown_in_message(std::string_view utf8);

// Reads the header row. Names are matched without regard to case or surrounding blanks, and
// a blank or a hyphen stands for an underscore ("Purchase date").
// An unknown or repeated name, or a missing key-field column (appellation .. region), is a
// CsvInputError.
ColumnMap read_header(const csv::Record& header);

// Columns of a file that the import leaves out, and what it is told to.
struct HeaderOptions {
  std::vector<std::string> ignored{};  // names matched as column names are; each must be there
  bool ignore_unknown = false;         // every column that is none of ours
};

// The same with columns left out: their field is -1 and each is named in `left_out` (as the
// header writes it). A name of `ignored` the header lacks is a CsvInputError.
ColumnMap read_header(const csv::Record& header, const HeaderOptions& options, std::vector<std::string>& left_out);

// A column name as headers are matched: lower case, blanks around it dropped, a blank or a
// hyphen inside as an underscore.
std::string header_key(std::string_view name);

// A value the row gives that cannot be stored, at its place.
struct RowProblem {
  int line = 0;             // from 1
  int column = 0;           // position of the column in its row, from 1; 0 when none
  int field = 0;            // 1..42, 0 when none
  std::string column_name;  // empty when none
  std::string message;      // e.g. "\"85\" must be a four-digit year or NV"
};

// What kind of change a value went through, for a report grouped by kind.
enum class ChangeKind {
  kLetters,   // capitals and accents
  kDate,      // a date rewritten as MM/DD/YY
  kAmount,    // an amount as a plain number, or rounded to whole units
  kWord,      // a word of another program stored as one of our codes
  kSentinel,  // a value that stands for "none" (an app's 1001, 9999, 0, "Unknown")
  kCut,       // a value cut to fit its field
};
inline constexpr int kChangeKinds = 6;

// A value stored otherwise than it was given (capitals, a date or an amount rewritten).
struct ValueChange {
  int line = 0;
  int field = 0;
  std::string given, stored;  // UTF-8
  ChangeKind kind = ChangeKind::kLetters;
  int column = 0;           // position in the row of the file, 0 when none
  std::string column_name;  // as the file's header names it
};

struct RowResult {
  WineRecord wine;
  std::vector<RowProblem> problems;  // every value of the row that cannot be stored
  std::vector<ValueChange> changes;
};

// A wine from one row, as the forms would store it: UTF-8 turned into code page 437, each
// character in its stored form (stored_text: plain capitals in the key fields 1-6, capitals
// in 7-18), blanks around a value dropped (a free-text field keeps blanks in front), then
// each value in its stored form (stored_value) and checked as the forms check it
// (check_wine). A colour code left out is taken from the type RED, WHITE or ROSE. A row of
// the wrong length, text that is not UTF-8, a character no field can hold (a control
// character, one code page 437 lacks) or a double quote are problems too.
RowResult wine_from_row(const csv::Record& row, const ColumnMap& columns, const ControlSettings& control);

// True for a row with nothing in it (a blank line, or only commas).
bool is_blank_row(const csv::Record& row);

// The export header: "number" and the 42 field columns.
std::vector<std::string> export_header();

// A wine's row for export: its number, then fields 1..42 as stored, trailing blanks and the
// empty-field mark removed, in UTF-8.
std::vector<std::string> export_row(int number, const WineRecord& wine);

}  // namespace corklore
