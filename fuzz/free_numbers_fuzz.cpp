// Free-number stacks of any bytes: pushing a freed number either refuses a damaged stack with
// a DiskError or grows the file by one record at most, with the number on top.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/little_endian.h"
#include "fuzz/fuzz_set.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"

using namespace corklore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int freed = 1 + static_cast<int>(little_endian::read(input, 0, 2) % kMaxWineNumber);
  const std::string stack(input.substr(2));
  test::CrashDisk disk;
  auto files = fuzz::control_only();
  files["FUZZ.WAV"] = stack;
  disk.put_directory(fuzz::kDir, files);
  WineFileSet set(disk, fuzz::kDir, fuzz::kBase);
  set.open();
  ChainHeads heads;
  heads.entry[kWineCountEntry] = 10;
  heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(freed);
  try {
    set.push_freed_number(heads, freed);
  } catch (const DiskError&) { return 0; }
  set.close();
  const std::string after = disk.files(fuzz::kDir)["FUZZ.WAV"];
  const std::size_t grown_to = std::max(stack.size(), std::size_t{2}) + 2;
  if (after.size() > grown_to && after.size() > 4) std::abort();
  const int top = static_cast<int>(little_endian::read(after, 0, 2));
  const std::size_t at = 2 * static_cast<std::size_t>(top - 1);
  if (top < 2 || at + 1 >= after.size()) std::abort();
  if (static_cast<int>(little_endian::read(after, at, 2)) != freed) std::abort();
  if (heads.highest_number() != freed - 1 || heads.wine_count() != 9) std::abort();
  return 0;
}
