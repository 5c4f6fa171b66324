#include "tools/import.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "base/cp437.h"
#include "index/chain_check.h"
#include "store/journal.h"
#include "store/record_layout.h"
#include "store/change_history.h"
#include "store/wine_file_set.h"
#include "tools/bulk_link.h"
#include "tools/cellar_wines.h"
#include "tools/csv.h"
#include "tools/formula_guard.h"
#include "tools/free_numbers.h"
#include "tools/packed_wines.h"
#include "tools/text_input.h"
#include "tools/value_conventions.h"

namespace corklore {
namespace {

void add_problem(ImportReport& report, const ImportOptions& options, RowProblem problem) {
  ++report.problem_count;
  if (options.every_problem) options.every_problem(problem);
  if (static_cast<int>(report.problems.size()) < options.problem_limit) report.problems.push_back(std::move(problem));
}

// The wine number a row gives for --keep-numbers: 1..9999 in digits.
int number_of(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 4) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string wines(int count) { return std::to_string(count) + (count == 1 ? " wine" : " wines"); }

void add_change(ImportReport& report, const ImportOptions& options, ValueChange change) {
  ChangeGroup& group = report.groups[static_cast<std::size_t>(change.kind)];
  ++group.count;
  if (change.kind == ChangeKind::kCut || group.first.size() < kChangesShownPerKind) group.first.push_back(change);
  ++report.change_count;
  if (static_cast<int>(report.changes.size()) < options.change_limit) report.changes.push_back(std::move(change));
}

// The columns of a row of our own columns in field order, as an app's rows are handed on.
ColumnMap columns_in_field_order() {
  ColumnMap map;
  for (int f = 0; f <= kColourCodeField; ++f) {
    map.field_of_column.push_back(f);
    if (f > 0) map.column_of_field[f] = f + 1;
  }
  return map;
}

// Dates and amounts as the file writes them, read into the forms the fields check; the value
// as given is kept in `original` wherever it was rewritten.
void apply_conventions(csv::Record& row, const ColumnMap& columns, const Conventions& conventions,
                       std::array<std::string, 43>& original, std::array<bool, 43>& rounded,
                       std::vector<RowProblem>& problems) {
  for (int f : {field::kPurchaseDate, field::kTastingDate, field::kPrice, field::kValue}) {
    const int at = columns.column_of_field[f];
    if (at == 0 || static_cast<std::size_t>(at) > row.fields.size()) continue;
    std::string& value = row.fields[at - 1];
    std::string_view v = value;
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    if (v.empty()) continue;
    std::string problem, rewritten;
    if (f == field::kPurchaseDate || f == field::kTastingDate) {
      if (auto date = date_in_file(v, conventions, problem)) rewritten = *date;
    } else if (auto amount = amount_in_file(v, conventions, static_cast<std::size_t>(kFieldWidth[f]), problem)) {
      rewritten = amount->plain;
      rounded[f] = amount->rounded;
    }
    if (!problem.empty()) {
      problems.push_back({row.line, at, f, std::string(kColumnNames[f]), "\"" + shown_in_message(v) + "\" " + problem});
      value.clear();
      continue;
    }
    if (rewritten.empty() || rewritten == v) continue;
    original[f] = std::string(v);
    value = rewritten;
  }
}

// What makes a wine the same wine for the duplicates: appellation, producer, vintage and bin.
std::string duplicate_key(const WineRecord& wine) {
  std::string key;
  for (int f : {field::kAppellation, field::kProducer, field::kVintage, field::kBin}) {
    std::string v = wine[f];
    while (!v.empty() && v.back() == ' ') v.pop_back();
    if (v == "\\") v.clear();
    key += v + '\t';
  }
  return key;
}

std::string wine_words(const WineRecord& wine) {
  auto text = [&](int f) {
    std::string v = wine[f];
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return cp437::to_utf8(v);
  };
  std::string words = text(field::kAppellation) + " / " + text(field::kProducer) + " / " + text(field::kVintage);
  const std::string bin = text(field::kBin);
  return words + (bin.empty() || bin == "\\" ? ", no bin" : ", bin " + bin);
}

}  // namespace

ImportReport import_wines(Disk& disk, const std::string& directory, const std::string& base_name, std::istream& in,
                          const ImportOptions& options) {
  WineFileSet files(disk, directory, base_name);
  if (!WineFileSet::is_valid_base_name(base_name) || !disk.exists(directory, files.file_name(".WNA")))
    throw DiskError("there is no wine file " + base_name + " in " + directory);
  const ControlSettings control = files.read_control();
  if (const auto problems = check_wine_file(disk, directory, base_name); !problems.empty())
    throw ImportError("the wine file " + base_name + " is damaged (" + cp437::to_utf8(problems.front().message) + "; " +
                      std::to_string(problems.size()) +
                      " problems in all, which \"winefile check\" lists); wines are never linked into it");

  // The wines of the set by what makes a wine the same.
  std::map<std::string, int> stored_or_earlier;  // key: stored wine's number, or -line of an earlier row
  for (const WineRecord& w : read_cellar_wines(disk, directory, base_name).wines)
    stored_or_earlier.emplace(duplicate_key(w), w.number);

  files.open();
  const WineFileSet::Operation operation(files);  // the disk's presence checked once, not per record
  ChainHeads heads;
  files.load_chain_heads(heads);
  const int records = files.inventory_record_count();
  FreeNumbers free_numbers(files);
  if (options.keep_numbers && heads.wine_count() != 0)
    throw ImportError(
        "--keep-numbers gives the wines the numbers of the file, so it needs a wine file that holds no "
        "wines; " +
        base_name + " holds " + wines(heads.wine_count()));
  const int room = options.keep_numbers
                       ? kMaxWineNumber
                       : static_cast<int>(free_numbers.top_first().size()) + std::max(0, kMaxWineNumber - records);

  ImportReport report;
  TextInput text(in, options.encoding);
  report.encoding = std::string(encoding_name(text.encoding()));
  csv::Reader reader([&](std::string& out) { return text.read(out); }, 0);
  report.separator = reader.separator();
  AppOptions app = options.app;
  if (report.separator == ';') app.conventions.decimal_comma = true;  // 12,50;...: the comma is the decimal mark


  PackedWines packed;
  std::vector<int> given_numbers;   // --keep-numbers: each wine's number, in file order
  std::vector<int> line_of_number;  // --keep-numbers: the line that gave a number
  if (options.keep_numbers) line_of_number.assign(kMaxWineNumber + 1, 0);
  int rows = 0;
  int beyond_room = 0;  // the line of the first wine the set has no room for
  ColumnMap columns;
  int number_column = 0;
  // One row in the columns `columns` describe; `mapped` tells where an app's row came from.
  auto take_row = [&](csv::Record& record, const MappedRow* mapped) {
    // Reading stops here: a text without end (standard input from a program that never
    // stops) ends as soon as it holds one wine more than the set takes.
    if (++rows > room) {
      beyond_room = record.line;
      return;
    }
    std::array<std::string, 43> original;
    std::array<bool, 43> rounded{};
    std::vector<RowProblem> early;
    apply_conventions(record, columns, app.conventions, original, rounded, early);
    RowResult row = wine_from_row(record, columns, control);
    // A problem quotes the value as the file gives it, not as it was read.
    for (RowProblem& p : row.problems) {
      if (p.field <= 0 || original[p.field].empty()) continue;
      const std::string quoted = "\"" + shown_in_message(record.fields[columns.column_of_field[p.field] - 1]) + "\"";
      if (p.message.starts_with(quoted))
        p.message.replace(0, quoted.size(), "\"" + shown_in_message(original[p.field]) + "\"");
    }
    row.problems.insert(row.problems.begin(), early.begin(), early.end());
    if (options.keep_numbers && row.problems.empty()) {
      const int n = number_of(record.fields[number_column - 1]);
      RowProblem p{record.line, number_column, 0, "number", ""};
      if (n < 1) {
        p.message =
            "\"" + shown_in_message(record.fields[number_column - 1]) + "\" must be a wine number from 1 to 9999";
      } else if (line_of_number[n] != 0) {
        p.message =
            "wine number " + std::to_string(n) + " is given on line " + std::to_string(line_of_number[n]) + " already";
      } else {
        line_of_number[n] = record.line;
        given_numbers.push_back(n);
      }
      if (!p.message.empty()) row.problems.push_back(std::move(p));
    }
    if (row.problems.empty()) {
      const auto [at, added] = stored_or_earlier.try_emplace(duplicate_key(row.wine), -record.line);
      {
        if (!added) {
          Duplicate d{record.line, wine_words(row.wine), std::max(0, at->second), std::max(0, -at->second)};
          ++report.duplicate_count;
          if (static_cast<int>(report.duplicates.size()) < options.problem_limit) report.duplicates.push_back(d);
          // An export given back with its numbers is a set's own wines: every one of them returns.
          if (!options.allow_duplicates && !options.keep_numbers)
            row.problems.push_back(
                {record.line, 0, 0, "",
                 d.wine + " is " +
                     (d.number ? "in the wine file already as wine " + std::to_string(d.number)
                               : "on line " + std::to_string(d.earlier_line) + " already") +
                     " (the same appellation, producer, vintage and bin); --allow-duplicates imports it all the same"});
        }
      }
    }
    // Where the file has an app's columns, its own column names say where a value stood.
    if (mapped) {
      for (auto& p : row.problems)
        if (p.field > 0) p.column = mapped->column[p.field], p.column_name = mapped->column_name[p.field];
      for (auto& c : row.changes) c.column = mapped->column[c.field], c.column_name = mapped->column_name[c.field];
    }
    for (auto& p : row.problems) add_problem(report, options, std::move(p));
    // A date or an amount rewritten here: the change runs from the value as the file gave it.
    for (int f = 1; f <= kColourCodeField; ++f) {
      if (original[f].empty()) continue;
      std::erase_if(row.changes, [f](const ValueChange& c) { return c.field == f; });
      std::string stored = cp437::to_utf8(row.wine[f]);
      if (rounded[f]) stored += " (rounded to whole units)";
      const int at = columns.column_of_field[f];
      row.changes.push_back({record.line, f, original[f], stored,
                             f == field::kPrice || f == field::kValue ? ChangeKind::kAmount : ChangeKind::kDate,
                             mapped ? mapped->column[f] : at,
                             mapped ? mapped->column_name[f] : std::string(kColumnNames[f])});
    }
    if (mapped)
      for (const auto& c : mapped->changes) add_change(report, options, c);
    for (auto& c : row.changes) add_change(report, options, std::move(c));
    // Once a row has failed nothing will be written; only the checking goes on.
    if (report.problem_count == 0) packed.add(row.wine);
  };
  try {
    csv::Record record;
    if (!reader.next(record)) {
      add_problem(report, options, {1, 0, 0, "", "the file is empty; it needs a header row naming the columns"});
      return report;
    }
    std::unique_ptr<AppMapping> mapping;
    try {
      mapping = app_mapping_for(record, options.from, app);
      if (mapping) {
        report.format = mapping->name();
        report.left_out = mapping->left_out();
        report.format_notes = mapping->notes();
        columns = columns_in_field_order();
      } else {
        columns = read_header(record, options.header, report.left_out);
      }
      if (app.notes && !report.format.starts_with("CellarTracker"))
        throw CsvInputError(record.line, 0, "",
                            "--notes takes the Notes export of CellarTracker, beside one of "
                            "its lists of wines; this file is no CellarTracker export");
      if (mapping && options.keep_numbers)
        throw CsvInputError(record.line, 0, "",
                            "--keep-numbers takes the numbers of winefile's own export; an "
                            "app's export has none");
    } catch (const CsvInputError& e) {
      add_problem(report, options, {e.line, e.column, 0, e.column_name, e.what()});
      return report;
    }
    for (std::size_t k = 0; k < columns.field_of_column.size() && !mapping; ++k)
      if (columns.field_of_column[k] == 0) number_column = static_cast<int>(k) + 1;
    if (options.keep_numbers && number_column == 0) {
      add_problem(report, options,
                  {record.line, 0, 0, "number", "the header has no column number, which --keep-numbers needs"});
      return report;
    }
    packed.reserve(std::min(room, 1024));
    std::vector<MappedRow> mapped;
    auto take_mapped = [&] {
      for (MappedRow& m : mapped) {
        if (beyond_room != 0) break;
        if (m.problems.empty()) {
          take_row(m.row, &m);
        } else if (++rows > room) {
          beyond_room = m.row.line;
        } else {
          for (auto& p : m.problems) add_problem(report, options, std::move(p));
        }
      }
      mapped.clear();
    };
    while (reader.next(record)) {
      if (!options.raw && !mapping) {  // the guard is winefile's own export's
        const std::size_t cells = std::min(record.fields.size(), columns.field_of_column.size());
        for (std::size_t k = 0; k < cells; ++k)
          if (columns.field_of_column[k] != 0) take_off_guard(record.fields[k]);
      }
      if (is_blank_row(record)) continue;
      if (!mapping) take_row(record, nullptr);
      else mapping->take(record, mapped), take_mapped();
      // Bottles held back to be counted are wines too: an endless file stops as soon.
      if (mapping && beyond_room == 0 && rows + static_cast<int>(mapping->held()) > room) {
        rows += static_cast<int>(mapping->held());
        beyond_room = record.line;
      }
      if (beyond_room != 0) break;
    }
    if (mapping && beyond_room == 0) {
      mapping->finish(mapped);
      take_mapped();
    }
  } catch (const csv::SyntaxError& e) {
    report.unreadable = true;
    add_problem(report, options, {e.line, e.column, 0, "", e.what()});
  }
  if (report.refused()) return report;
  if (beyond_room != 0) {
    const std::string where =
        "line " + std::to_string(beyond_room) + " holds wine " + std::to_string(rows) + " of the file; ";
    if (options.keep_numbers) throw ImportError(where + "a wine file holds at most " + wines(kMaxWineNumber));
    throw ImportError(where + "the wine file has room for " +
                      (room == 0 ? std::string("no more") : std::to_string(room) + " more") +
                      " (wine numbers stop at " + std::to_string(kMaxWineNumber) + ")");
  }

  const int count = packed.size();
  std::vector<int> free_after;  // --keep-numbers: the new free-number stack
  if (options.keep_numbers) {
    report.numbers = given_numbers;
    const int last = std::max(records, count ? *std::max_element(given_numbers.begin(), given_numbers.end()) : 0);
    for (int n = 1; n <= last; ++n)
      if (line_of_number[n] == 0) free_after.push_back(n);
  } else {
    const auto& spare = free_numbers.top_first();
    for (int i = 0; i < count; ++i)
      report.numbers.push_back(i < static_cast<int>(spare.size()) ? spare[i]
                                                                  : records + i - static_cast<int>(spare.size()) + 1);
  }
  if (options.dry_run || (count == 0 && !options.keep_numbers)) {
    files.close();
    return report;
  }

  link_new_wines(files, heads, control, report.numbers, packed);
  int highest = heads.highest_number();
  for (int n : report.numbers) highest = std::max(highest, n);
  if (options.keep_numbers) {
    // Numbers between the wines (and beyond the old end of the file) are free and erased.
    WineRecord erased;
    for (int n : free_after)
      if (n > records) files.write_whole_wine(n, erased, true);
    free_numbers.replace(free_after);
  } else {
    const int taken = std::min<int>(count, static_cast<int>(free_numbers.top_first().size()));
    free_numbers.take(taken);
  }
  heads.entry[kWineCountEntry] = static_cast<std::int16_t>(heads.wine_count() + count);
  heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(highest);
  files.write_counters(heads);
  // Each new wine's entry in the history: it had no record before.
  std::vector<ChangeEntry> entries;
  for (int n : report.numbers) {
    ChangeEntry entry = options.adding ? change_entry(history::Kind::kAdd, history::Program::kWinefile, "add", n)
                                       : change_entry(history::Kind::kImport, history::Program::kWinefile, "import", n);
    entry.existed = false;
    entries.push_back(std::move(entry));
  }
  append_history(files, std::move(entries));
  try {
    files.reopen();  // flushes every record to the device, then commits
  } catch (const ChangeStands& e) { report.failed_after_commit = e.what(); }
  files.close();
  report.written = true;
  return report;
}

ImportReport import_wines(Disk& disk, const std::string& directory, const std::string& base_name, std::string_view text,
                          const ImportOptions& options) {
  std::istringstream in{std::string(text)};
  return import_wines(disk, directory, base_name, in, options);
}

}  // namespace corklore
