// Damaged sets of any bytes (inventory, chain heads, free numbers): the chain checker reports
// without fault or hang, and every walk ends without showing a wine twice.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/damaged_walk.h"
#include "fuzz/fuzz_set.h"
#include "index/chain_check.h"

using namespace corklore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [inventory, rest] = fuzz::split(std::string(reinterpret_cast<const char*>(data), size));
  const auto [heads_file, free_file] = fuzz::split(rest);
  test::CrashDisk disk;
  auto files = fuzz::control_only();
  files["FUZZ.W"] = inventory;
  files["FUZZ.WPO"] = heads_file;
  files["FUZZ.WAV"] = free_file;
  disk.put_directory(fuzz::kDir, files);
  check_wine_file(disk, fuzz::kDir, fuzz::kBase);
  WineFileSet set(disk, fuzz::kDir, fuzz::kBase);
  set.open();
  ChainHeads heads;
  set.load_chain_heads(heads);
  fuzz::walk_every_order(set, heads);
  return 0;
}
