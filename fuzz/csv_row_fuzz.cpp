// CSV rows of any bytes turned into wines as winefile import does: the header is read, each
// row converted and checked as the forms check what is typed; a refused row is an error with
// a message, never a fault, and a wine that passes has every field within its width.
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
      WineRecord wine;
      try {
        wine = wine_from_row(row, columns);
      } catch (const CsvInputError& e) {
        if (std::string(e.what()).empty()) std::abort();
        return;
      }
      if (auto fault = check_wine(wine, control)) {
        if (fault->message.empty()) std::abort();
        return;
      }
      for (int f = 1; f <= kColourCodeField; ++f)
        if (static_cast<int>(wine[f].size()) > kFieldWidth[f]) std::abort();
      export_row(1, wine);
    });
  } catch (const csv::SyntaxError&) {
  } catch (const CsvInputError&) {
  }
  return 0;
}
