// Journals of any bytes beside a sound set: reading one never faults; rolling it back either
// refuses it (a JournalError, with every file and the journal left exactly as they were) or
// puts the set back and removes the journal. Inputs that begin with either version's magic get
// a valid header checksum and their records valid checksums, so the fuzzer reaches the
// rollback.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_set.h"
#include "base/little_endian.h"
#include "store/journal.h"

using namespace corklore;

namespace {

// Mends the checksums of a journal-shaped input, record by record, as far as its lengths allow.
std::string with_checksums(std::string j) {
  using namespace journal;
  if (j.size() < static_cast<std::size_t>(kHeaderSize) ||
      (j.compare(0, kMagic.size(), kMagic) != 0 && j.compare(0, kFirstMagic.size(), kFirstMagic) != 0))
    return j;
  little_endian::write(j, kHeaderChecksumOffset, crc32(std::string_view(j).substr(0, kHeaderChecksumOffset)), 4);
  const std::string salt = j.substr(kSaltOffset, 4);
  std::size_t at = kHeaderSize;
  while (j.size() - at >= static_cast<std::size_t>(kRecordHeadSize)) {
    auto length = static_cast<std::uint32_t>(little_endian::read(j, at + kLengthOffset, 4));
    length %= 4096;
    if (length > j.size() - at - kRecordHeadSize) length = static_cast<std::uint32_t>(j.size() - at - kRecordHeadSize);
    little_endian::write(j, at + kLengthOffset, length, 4);
    std::uint32_t crc = crc32(salt);
    crc = crc32(std::string_view(j).substr(at, kRecordChecksumOffset), crc);
    crc = crc32(std::string_view(j).substr(at + kRecordHeadSize, length), crc);
    little_endian::write(j, at + kRecordChecksumOffset, crc, 4);
    at += kRecordHeadSize + length;
  }
  return j;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = with_checksums(std::string(reinterpret_cast<const char*>(data), size));
  try {
    parse_journal(bytes);
  } catch (const JournalError&) {}

  test::CrashDisk disk;
  auto files = fuzz::control_only();
  files["FUZZ.W"] = std::string(600, '0');
  files["FUZZ.WA"] = std::string(300, ' ');
  files["FUZZ.WPO"] = std::string(826, '\0');
  files["FUZZ.WAV"] = std::string(4, '\0');
  files["FUZZ.WJ"] = bytes;
  disk.put_directory(fuzz::kDir, files);
  try {
    roll_back_journal(disk, fuzz::kDir, ResolvedSet::resolve(disk, fuzz::kDir, fuzz::kBase));
  } catch (const JournalError&) {
    if (disk.files(fuzz::kDir) != files) std::abort();  // refused: nothing touched
    return 0;
  }
  const auto after = disk.files(fuzz::kDir);
  if (after.count("FUZZ.WJ")) std::abort();
  // A rollback puts back what a journal saved; it never makes a file of bytes no journal held.
  for (const auto& [name, content] : after)
    if (!files.count(name) && !content.empty() && bytes.find(content) == std::string::npos) std::abort();
  return 0;
}
