// Histories of changes of any bytes: reading one never faults; every entry read is whole (its
// bytes, encoded again, are the bytes it was read from) and the entries and the damage passed
// over tile the file; check's problems, the states rebuilt and the fields compared are made
// without fault; and a change appended after it is read back as the last entry, numbered on
// from the entry that ends the file.
// Inputs that begin with the file's magic get valid checksums for every entry their markers
// and lengths outline, so the fuzzer reaches the readers behind the checksum.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/little_endian.h"
#include "store/change_history.h"
#include "store/control_file.h"
#include "store/journal.h"
#include "testing/crash_disk.h"
#include "tools/change_story.h"
#include "tools/history_check.h"

using namespace corklore;

namespace {

std::string with_checksums(std::string h) {
  using namespace history;
  if (h.size() < static_cast<std::size_t>(kHeaderSize) || h.compare(0, kMagic.size(), kMagic) != 0) return h;
  little_endian::write(h, kHeaderChecksumOffset, crc32(std::string_view(h).substr(0, kHeaderChecksumOffset)), 4);
  std::size_t at = kHeaderSize;
  while (h.size() - at >= static_cast<std::size_t>(kHeadSize + kTrailerSize)) {
    if (h.compare(at, kMarker.size(), kMarker) != 0) break;
    auto length = static_cast<std::size_t>(little_endian::read(h, at + kLengthOffset, 4)) % (kMaxEntrySize + 1);
    if (length < static_cast<std::size_t>(kHeadSize + kTrailerSize) || length > h.size() - at) break;
    little_endian::write(h, at + kLengthOffset, length, 4);
    little_endian::write(h, at + length - kTrailerSize, length, 4);
    little_endian::write(h, at + kChecksumOffset,
                         crc32(std::string_view(h).substr(at + kSequenceOffset, length - kSequenceOffset)), 4);
    at += length;
  }
  return h;
}

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = with_checksums(std::string(reinterpret_cast<const char*>(data), size));
  const ParsedHistory parsed = parse_history(bytes);

  // Entries and damage tile the file from the end of the header on.
  std::map<std::int64_t, std::int64_t> spans;
  for (const ChangeEntry& e : parsed.entries) {
    const std::string again = encode_history_entry(e);
    if (bytes.compare(static_cast<std::size_t>(e.offset), again.size(), again) != 0)
      fail("an entry read is not its bytes");
    spans[e.offset] = static_cast<std::int64_t>(again.size());
  }
  const bool header_whole = parsed.damage.empty() || parsed.damage.front().offset != 0;
  for (const HistoryDamage& d : parsed.damage)
    if (d.bytes > 0) spans[d.offset] = d.bytes;
  std::int64_t at = header_whole ? history::kHeaderSize : 0;
  if (bytes.empty()) at = 0;
  for (const auto& [offset, length] : spans) {
    if (offset != at) fail("a gap or an overlap between entries and damage");
    at += length;
  }
  if (at != static_cast<std::int64_t>(bytes.size())) fail("the tiles stop short of the end");

  (void)history_problems(parsed, "CELLAR.WH", 100);
  std::map<int, WineState> now;
  for (const ChangeEntry& e : parsed.entries) now[e.wine].present = true;
  const std::vector<StoryStep> steps = story_steps(parsed.entries, now);
  for (const StoryStep& s : steps) (void)field_changes(s.before, s.after);

  // A change appended after these bytes comes back last, numbered after every whole entry.
  test::CrashDisk disk;
  disk.put_directory("/B", {{"CELLAR.WH", bytes}});
  ControlSettings control;
  control.title = "CELLAR";
  disk.write_lines("/B", "CELLAR.WNA", format_control_lines(control));
  WineFileSet files(disk, "/B", "CELLAR");
  files.open();
  ChangeEntry drink = change_entry(history::Kind::kDrink, history::Program::kWinefile, "drink", 1);
  drink.inventory = std::string(history::kInventoryImageSize, ' ');
  drink.bottles = 1;
  append_history(files, {drink});
  files.close();
  const ParsedHistory after = read_history(disk, "/B", "CELLAR");
  if (after.entries.empty() || after.entries.back().kind != history::Kind::kDrink) fail("the appended entry is lost");
  // Numbered on from the entry that ends the file, found from its end.
  const bool ends_whole =
      !parsed.entries.empty() &&
      parsed.entries.back().offset + static_cast<std::int64_t>(encode_history_entry(parsed.entries.back()).size()) ==
          static_cast<std::int64_t>(bytes.size());
  if (ends_whole && after.entries.back().sequence != parsed.entries.back().sequence + 1)
    fail("the appended entry is not numbered on");
  return 0;
}
