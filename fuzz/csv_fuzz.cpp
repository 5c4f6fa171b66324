// Any text that parses as CSV, written back field by field, parses to the same fields.
//
// The records are walked one at a time (csv::for_each_record) and their fields kept in one
// flat list: a text of thousands of empty rows, which the fuzzer favours, then costs a few
// allocations in all rather than one record vector per row twice over, which is what held
// this target to a small fraction of the speed of the others and filled the sanitizer's
// quarantine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;  // every field of every record, in order
  std::vector<std::size_t> widths;  // fields per record
  std::string written;
  try {
    corklore::csv::for_each_record(text, [&](const corklore::csv::Record& r) {
      widths.push_back(r.fields.size());
      fields.insert(fields.end(), r.fields.begin(), r.fields.end());
      written += corklore::csv::format_record(r.fields);
    });
  } catch (const corklore::csv::SyntaxError&) { return 0; }
  std::size_t record = 0, field = 0;
  corklore::csv::for_each_record(written, [&](const corklore::csv::Record& r) {
    if (record >= widths.size() || r.fields.size() != widths[record]) std::abort();
    for (const std::string& f : r.fields)
      if (f != fields[field++]) std::abort();
    ++record;
  });
  if (record != widths.size()) std::abort();
  return 0;
}
