#pragma once
// A wine file set in memory for the fuzz targets: the control file of a set with every index
// on, and the record files as the input gives them.

#include <string>

#include "base/little_endian.h"
#include "store/control_file.h"
#include "store/control_settings.h"
#include "testing/crash_disk.h"

namespace corklore::fuzz {

inline constexpr const char* kDir = "/F";
inline constexpr const char* kBase = "FUZZ";

inline test::CrashDisk::Files control_only() {
  ControlSettings control;
  control.title = "FUZZ";
  std::string text;
  for (const std::string& line : format_control_lines(control)) text += line + "\r\n";
  return {{"FUZZ.WNA", text}};
}

// Splits `data` at the first two bytes' worth of length, so one input feeds two files.
inline std::pair<std::string, std::string> split(const std::string& data) {
  if (data.size() < 2) return {data, ""};
  const std::size_t at = little_endian::read(data, 0, 2) % (data.size() - 1);
  return {data.substr(2, at), data.substr(2 + at)};
}

}  // namespace corklore::fuzz
