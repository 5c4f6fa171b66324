#pragma once
// Test fixtures of the shell's tests: temporary drive directories and small wine file sets
// written through the disk and the control-file format, with a chosen number of wines in
// the chain-head file.

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "platform/disk.h"
#include "testing/temp_dir.h"
#include "platform/screen.h"
#include "store/chain_heads.h"
#include "store/control_file.h"
#include "store/control_settings.h"

namespace corklore::test {

struct WineFileShape {
  std::string file_base = "CELLAR";  // as stored on disk: "cellar" gives cellar.wna ...
  std::string title = "CELLAR";
  char line_feed_flag = 'Y';
  std::string notice_holder = "";
  std::string notice_year = "";
  int wines = 0;
  int control_lines = 14;  // fewer than 11 make a control file that cannot be read
};

inline std::string with_extension(const std::string& base, const std::string& extension) {
  bool lower = !base.empty() && base[0] >= 'a' && base[0] <= 'z';
  std::string ext = extension;
  if (lower)
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return base + ext;
}

// The control file and the chain-head file of a wine file set (the other record files are
// created empty when the set is opened).
inline void write_wine_file(Disk& disk, const std::string& dir, const WineFileShape& file) {
  ControlSettings settings;
  settings.title = file.title;
  settings.line_feed_flag = file.line_feed_flag;
  settings.notice_line[0] = file.notice_holder;
  settings.notice_line[1] = file.notice_year;
  for (int k = 1; k <= 4; ++k)
    settings.score_label[k] = settings.score_label[k] + " (0 - " + std::to_string(settings.score_max[k]) + "):";
  std::vector<std::string> lines = format_control_lines(settings);
  lines.resize(static_cast<std::size_t>(file.control_lines));
  disk.write_lines(dir, with_extension(file.file_base, ".WNA"), lines);

  auto heads = disk.open_record_file(dir, with_extension(file.file_base, ".WPO"), 2, true);
  for (int entry = 1; entry <= kChainHeadRecords; ++entry) heads->write(entry - 1, little_endian::int16_bytes(0));
  auto write_entry = [&](int entry, int value) { heads->write(entry - 1, little_endian::int16_bytes(value)); };
  write_entry(kWineCountEntry, file.wines);
  write_entry(kHighestNumberEntry, file.wines);
  heads->sync();
}

// A screen row as UTF-8 with its trailing blanks removed.
inline std::string row_of(const Screen& screen, int row) {
  std::string text = screen.row_utf8(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace corklore::test
