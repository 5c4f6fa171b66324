// Any text that parses as CSV, written back field by field, parses to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<corklore::csv::Record> records;
  try {
    records = corklore::csv::parse(text);
  } catch (const corklore::csv::SyntaxError&) {
    return 0;
  }
  std::string written;
  for (const auto& r : records) written += corklore::csv::format_record(r.fields);
  const auto again = corklore::csv::parse(written);
  if (again.size() != records.size()) std::abort();
  for (std::size_t i = 0; i < records.size(); ++i)
    if (again[i].fields != records[i].fields) std::abort();
  return 0;
}
