// Control files of any content are either refused with a DiskError or read; what is read and
// written back reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "store/control_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  corklore::ControlSettings first;
  try {
    first = corklore::parse_control_lines(lines);
  } catch (const corklore::DiskError&) { return 0; }
  const auto written = corklore::format_control_lines(first);
  corklore::ControlSettings second;
  try {
    second = corklore::parse_control_lines(written);
  } catch (const corklore::DiskError&) {
    std::abort();  // what we write we must be able to read
  }
  if (corklore::format_control_lines(second) != written) std::abort();
  return 0;
}
