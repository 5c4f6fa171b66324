// Chain-head files of any bytes over a small sound inventory: the table loads, and every walk
// of every order ends without showing a wine twice.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/damaged_walk.h"
#include "fuzz/fuzz_set.h"
#include "index/chains.h"
#include "testing/wine_file_fixture.h"

using namespace corklore;

namespace {

// Eight wines linked as the forms leave them: the inventory file the heads are put over.
const std::string& sound_inventory() {
  static const std::string bytes = [] {
    test::CrashDisk disk;
    disk.put_directory(fuzz::kDir, fuzz::control_only());
    WineFileSet set(disk, fuzz::kDir, fuzz::kBase);
    set.open();
    ChainHeads heads;
    const ControlSettings control = set.read_control();
    const char* names[] = {"BORDEAUX", "BURGUNDY", "BAROLO", "CHABLIS", "BORDEAUX", "RIOJA", "BEAUNE", "CAVA"};
    for (int n = 1; n <= 8; ++n) {
      WineRecord w = test::make_wine(names[n - 1], "CHATEAU " + std::to_string(n % 3), std::to_string(1980 + n));
      set.write_whole_wine(n, w, true);
      link_wine(set, heads, control, n, w);
    }
    set.close();
    return disk.files(fuzz::kDir)["FUZZ.W"];
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::CrashDisk disk;
  auto files = fuzz::control_only();
  files["FUZZ.W"] = sound_inventory();
  files["FUZZ.WPO"] = std::string(reinterpret_cast<const char*>(data), size);
  disk.put_directory(fuzz::kDir, files);
  WineFileSet set(disk, fuzz::kDir, fuzz::kBase);
  set.open();
  ChainHeads heads;
  set.load_chain_heads(heads);
  fuzz::walk_every_order(set, heads);
  return 0;
}
