// Tasting records of any bytes: each reads into fields 20..42 at their widths, assembling
// those fields again gives back the very bytes read, and preparing them for the tasting form
// never faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_set.h"
#include "search/display_preparation.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "testing/wine_file_set_probe.h"

using namespace corklore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  test::CrashDisk disk;
  auto files = fuzz::control_only();
  files["FUZZ.WA"] = bytes;
  disk.put_directory(fuzz::kDir, files);
  WineFileSet set(disk, fuzz::kDir, fuzz::kBase);
  set.open();
  const int records = static_cast<int>(size / kTastingRecordSize) + 1;
  for (int n = 1; n <= records; ++n) {
    WineRecord wine;
    wine.number = n;
    set.read_tasting(n, wine);
    const std::string read = test::WineFileSetProbe::tasting_bytes(set);
    for (int f = kInventoryFields + 1; f <= kColourCodeField; ++f)
      if (static_cast<int>(wine[f].size()) != kFieldWidth[f]) std::abort();
    set.assemble_tasting(wine);
    if (test::WineFileSetProbe::tasting_bytes(set) != read) std::abort();
    read_prepared_tasting(set, wine);
  }
  return 0;
}
