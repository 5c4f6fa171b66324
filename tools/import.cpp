#include "tools/import.h"

#include <vector>

#include "index/chain_check.h"
#include "base/cp437.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/bulk_link.h"
#include "tools/csv.h"
#include "tools/wine_checks.h"
#include "tools/wine_csv.h"

namespace corklore {
namespace {

ImportError at(const CsvInputError& e) { return ImportError(e.line, e.column, e.column_name, e.what()); }

// The fault of a wine as the row shows it: the column, and the value the form refused.
ImportError row_fault(const csv::Record& row, const ColumnMap& columns, const WineRecord& wine,
                      const FieldFault& fault) {
  int f = fault.field;
  std::string message = fault.message;
  if (f == kColourCodeField) {
    const std::string type = shown_in_message(cp437::to_utf8(wine[field::kType]));
    if (!columns.has(f)) {
      f = field::kType;
      message = "the type \"" + type + "\" does not tell the colour; add a color_code column: 1 (red), 2 (white) "
                "or 3 (rose)";
    } else if (wine[f].empty()) {
      message += "; the type \"" + type + "\" does not tell the colour";
    }
  }
  const std::string value = cp437::to_utf8(wine[f]);
  if (f != fault.field || value.empty()) return ImportError(row.line, columns.column_of_field[f],
                                                             std::string(kColumnNames[f]), message);
  return ImportError(row.line, columns.column_of_field[f], std::string(kColumnNames[f]),
                     "\"" + shown_in_message(value) + "\" " + message);
}

}  // namespace

ImportSummary import_wines(Disk& disk, const std::string& directory, const std::string& base_name,
                           std::string_view csv_text) {
  WineFileSet files(disk, directory, base_name);
  if (!WineFileSet::is_valid_base_name(base_name) || !disk.exists(directory, files.file_name(".WNA")))
    throw DiskError("there is no wine file " + base_name + " in " + directory);
  const ControlSettings control = files.read_control();

  // Every row is read and checked before anything is written.
  const std::vector<csv::Record> records = csv::parse(csv_text);
  if (records.empty()) throw ImportError(1, 0, "", "the file is empty; it needs a header row naming the columns");
  ColumnMap columns;
  try {
    columns = read_header(records.front());
  } catch (const CsvInputError& e) {
    throw at(e);
  }
  std::vector<WineRecord> wines;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const csv::Record& row = records[r];
    if (is_blank_row(row)) continue;
    WineRecord wine;
    try {
      wine = wine_from_row(row, columns);
    } catch (const CsvInputError& e) {
      throw at(e);
    }
    if (auto fault = check_wine(wine, control)) throw row_fault(row, columns, wine, *fault);
    wines.push_back(std::move(wine));
  }

  if (const auto problems = check_wine_file(disk, directory, base_name); !problems.empty())
    throw ImportError(0, 0, "",
                      "the wine file " + base_name + " is damaged (" + problems.front().message + "; " +
                          std::to_string(problems.size()) +
                          " problems in all, which \"winefile check\" lists); wines are never linked into it");

  files.open();
  const int first = files.inventory_record_count() + 1;
  const int count = static_cast<int>(wines.size());
  if (first - 1 + count > kMaxWineNumber)
    throw ImportError(0, 0, "",
                      "the wine file's records run to " + std::to_string(first - 1) + "; " + std::to_string(count) +
                          (count == 1 ? " more wine would need a number beyond " : " more wines would need numbers beyond ") +
                          std::to_string(kMaxWineNumber));
  if (count == 0) return {};

  ChainHeads heads;
  files.load_chain_heads(heads);
  link_new_wines(files, heads, control, first, wines);
  heads.entry[kWineCountEntry] = static_cast<std::int16_t>(heads.wine_count() + count);
  heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(first + count - 1);
  files.write_counters(heads);
  files.reopen();  // flushes every record to the device
  files.close();
  return {first, count};
}

}  // namespace corklore
