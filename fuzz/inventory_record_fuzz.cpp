// Inventory records of any bytes: every record reads (whole, header only, prepared for
// showing) without fault, and a header written back from what was read reads back the same
// status and links, with the wine's fields untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_set.h"
#include "search/display_preparation.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"

using namespace corklore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  test::CrashDisk disk;
  auto files = fuzz::control_only();
  files["FUZZ.W"] = bytes;
  disk.put_directory(fuzz::kDir, files);
  WineFileSet set(disk, fuzz::kDir, fuzz::kBase);
  set.open();
  const int records = set.inventory_record_count();
  for (int n = 1; n <= records + 1; ++n) {
    WineRecord wine, shown;
    set.read_wine(n, wine);
    prepare_wine(set, n, shown);
    const std::string body = set.inventory_bytes().substr(kHeaderSize);
    if (wine.status < 0 || wine.status > 9) std::abort();
    set.write_header(n, wine);
    WineRecord again;
    set.read_wine(n, again);
    if (again.status != wine.status || again.next != wine.next || again.prev != wine.prev) std::abort();
    for (int f = 1; f <= kInventoryFields; ++f)
      if (again[f] != wine[f]) std::abort();
    if (set.inventory_bytes().substr(kHeaderSize) != body) std::abort();
  }
  set.close();
  return 0;
}
