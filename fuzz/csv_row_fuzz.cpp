// CSV rows of any bytes turned into wines as winefile import does: the header is read, each
// row converted and checked as the forms check what is typed. A row the forms would refuse
// comes back with its problems, each with a message; a row without problems gives a wine that
// passes the checks, with every field within its stored width, that exports without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/record_layout.h"
#include "tools/csv.h"
#include "tools/wine_checks.h"
#include "tools/wine_csv.h"

using namespace corklore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ControlSettings control;
  bool header_read = false;
  ColumnMap columns;
  try {
    csv::for_each_record(text, [&](const csv::Record& row) {
      if (!header_read) {
        header_read = true;
        columns = read_header(row);
        return;
      }
      if (is_blank_row(row)) return;
      const RowResult result = wine_from_row(row, columns, control);
      for (const RowProblem& problem : result.problems)
        if (problem.message.empty()) std::abort();
      if (!result.problems.empty()) return;
      if (!check_wine(result.wine, control).empty()) std::abort();  // passed, yet refused
      for (int f = 1; f <= kColourCodeField; ++f)
        if (static_cast<int>(result.wine[f].size()) > kFieldWidth[f]) std::abort();
      export_row(1, result.wine);
    });
  } catch (const csv::SyntaxError&) {
  } catch (const CsvInputError&) {}
  return 0;
}
