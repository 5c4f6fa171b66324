#include "tools/import.h"

#include <algorithm>
#include <sstream>

#include "index/chain_check.h"
#include "store/journal.h"
#include "store/record_layout.h"
#include "store/change_history.h"
#include "store/wine_file_set.h"
#include "tools/bulk_link.h"
#include "tools/csv.h"
#include "tools/free_numbers.h"
#include "tools/packed_wines.h"
#include "tools/text_input.h"

namespace corklore {
namespace {

void add_problem(ImportReport& report, const ImportOptions& options, RowProblem problem) {
  ++report.problem_count;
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

}  // namespace

ImportReport import_wines(Disk& disk, const std::string& directory, const std::string& base_name, std::istream& in,
                          const ImportOptions& options) {
  WineFileSet files(disk, directory, base_name);
  if (!WineFileSet::is_valid_base_name(base_name) || !disk.exists(directory, files.file_name(".WNA")))
    throw DiskError("there is no wine file " + base_name + " in " + directory);
  const ControlSettings control = files.read_control();
  if (const auto problems = check_wine_file(disk, directory, base_name); !problems.empty())
    throw ImportError("the wine file " + base_name + " is damaged (" + problems.front().message + "; " +
                      std::to_string(problems.size()) +
                      " problems in all, which \"winefile check\" lists); wines are never linked into it");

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
  TextInput text(in);
  report.encoding = std::string(encoding_name(text.encoding()));
  csv::Reader reader([&](std::string& out) { return text.read(out); }, 0);
  report.separator = reader.separator();

  PackedWines packed;
  std::vector<int> given_numbers;   // --keep-numbers: each wine's number, in file order
  std::vector<int> line_of_number;  // --keep-numbers: the line that gave a number
  if (options.keep_numbers) line_of_number.assign(kMaxWineNumber + 1, 0);
  int rows = 0;
  try {
    csv::Record record;
    if (!reader.next(record)) {
      add_problem(report, options, {1, 0, 0, "", "the file is empty; it needs a header row naming the columns"});
      return report;
    }
    ColumnMap columns;
    try {
      columns = read_header(record);
    } catch (const CsvInputError& e) {
      add_problem(report, options, {e.line, e.column, 0, e.column_name, e.what()});
      return report;
    }
    int number_column = 0;
    for (std::size_t k = 0; k < columns.field_of_column.size(); ++k)
      if (columns.field_of_column[k] == 0) number_column = static_cast<int>(k) + 1;
    if (options.keep_numbers && number_column == 0) {
      add_problem(report, options,
                  {record.line, 0, 0, "number", "the header has no column number, which --keep-numbers needs"});
      return report;
    }
    packed.reserve(std::min(room, 1024));
    while (reader.next(record)) {
      if (is_blank_row(record)) continue;
      ++rows;
      RowResult row = wine_from_row(record, columns, control);
      if (options.keep_numbers && row.problems.empty()) {
        const int n = number_of(record.fields[number_column - 1]);
        RowProblem p{record.line, number_column, 0, "number", ""};
        if (n < 1) {
          p.message =
              "\"" + shown_in_message(record.fields[number_column - 1]) + "\" must be a wine number from 1 to 9999";
        } else if (line_of_number[n] != 0) {
          p.message = "wine number " + std::to_string(n) + " is given on line " + std::to_string(line_of_number[n]) +
                      " already";
        } else {
          line_of_number[n] = record.line;
          given_numbers.push_back(n);
        }
        if (!p.message.empty()) row.problems.push_back(std::move(p));
      }
      for (auto& p : row.problems) add_problem(report, options, std::move(p));
      for (auto& c : row.changes) {
        ++report.change_count;
        if (static_cast<int>(report.changes.size()) < options.change_limit) report.changes.push_back(std::move(c));
      }
      // Once a row has failed nothing will be written; only the checking goes on.
      if (report.problem_count == 0 && rows <= room) packed.add(row.wine);
    }
  } catch (const csv::SyntaxError& e) {
    report.unreadable = true;
    add_problem(report, options, {e.line, e.column, 0, "", e.what()});
  }
  if (report.refused()) return report;
  if (rows > room) {
    if (options.keep_numbers)
      throw ImportError("the file holds " + wines(rows) + "; a wine file holds at most " + wines(kMaxWineNumber));
    throw ImportError("the file holds " + wines(rows) + "; the wine file has room for " +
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
