// Backups of any bytes restored over a sound set: the restore either refuses (the target and
// the backup exactly as they were) or makes the target an exact copy of the backup, which is
// never written to. The first byte chooses which files the backup holds (a file missing, a
// second spelling of one, a journal beside it); the rest feeds the record files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "fuzz/fuzz_set.h"
#include "store/chain_heads.h"
#include "tools/create.h"
#include "tools/set_copy.h"

using namespace corklore;

namespace {

constexpr const char* kTarget = "/T";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const auto [inventory, rest] = fuzz::split(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const auto [tasting, rest2] = fuzz::split(rest);
  const auto [heads, free_numbers] = fuzz::split(rest2);

  test::CrashDisk disk;
  auto backup = fuzz::control_only();
  backup["FUZZ.W"] = inventory;
  backup["FUZZ.WA"] = tasting;
  // Mostly a whole chain-head table, so that the checks past it are reached.
  const std::size_t table = kChainHeadRecords * 2;
  backup["FUZZ.WPO"] = (choice & 0x10) || heads.size() >= table ? heads
                                                                : heads + std::string(table - heads.size(), '\0');
  backup["FUZZ.WAV"] = free_numbers;
  static const char* const kDroppable[] = {"FUZZ.W", "FUZZ.WA", "FUZZ.WPO", "FUZZ.WAV"};
  if (choice & 0x01) backup.erase(kDroppable[(choice >> 5) & 3]);
  if (choice & 0x02) backup["fuzz.wna"] = backup["FUZZ.WNA"];
  if (choice & 0x04) backup["FUZZ.WJ"] = inventory;
  if (choice & 0x08) backup["FUZZ.W1"] = tasting;
  disk.put_directory(fuzz::kDir, backup);
  disk.put_directory(kTarget);
  create_wine_file(disk, kTarget, fuzz::kBase, NewSetOptions{.title = "TARGET"});
  const auto target = disk.files(kTarget);

  bool restored = false;
  try {
    copy_wine_file(disk, fuzz::kDir, fuzz::kBase, kTarget, fuzz::kBase, true, nullptr, CopySource::kBackup);
    restored = true;
  } catch (const std::exception&) {}
  if (disk.files(fuzz::kDir) != backup) std::abort();  // the backup is only ever read
  if (!restored) {
    if (disk.files(kTarget) != target) std::abort();  // refused: the target as it was
    return 0;
  }
  if (choice & 0x07) std::abort();  // a missing file, a second spelling or a journal is never restored
  auto copied = backup;
  if (disk.files(kTarget) != copied) std::abort();  // an exact copy
  return 0;
}
