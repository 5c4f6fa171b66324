#pragma once
// The rollback journal BASE.WJ: the old bytes of every region a change overwrites, so that a
// change cut short (a power cut, a kill, a failed write) can be undone when the set is next
// opened. Integers are unsigned, low byte first.
//
// Header, 16 bytes:
//   0   8  magic "CORKWJ1\n"
//   8   4  salt: a number chosen afresh for each change; every record's checksum covers it,
//          so records left over from an earlier journal of the same name never count
//   12  4  checksum (CRC-32) of bytes 0..11
// Records follow, each a 24-byte head and `length` bytes of data:
//   0   1  kind (below)
//   1   1  file (below)
//   2   2  zero
//   4   8  offset in the file (kRegion), or the file's old length in bytes (kLength)
//   12  4  length of the data (kRegion), else 0
//   16  4  zero
//   20  4  checksum (CRC-32) of the salt, bytes 0..19 of the head and the data
// A record cut short or failing its checksum is a torn tail: its write never finished, so
// nothing it guards was overwritten yet; it and everything after it are ignored.
//
// Rolling back: every region is written back, every file with a kLength record is cut to its
// old length, every file with a kAbsent record is removed; then the journal is removed.

#include <cstdint>
#include <string_view>

namespace corklore::journal {

inline constexpr std::string_view kMagic{"CORKWJ1\n", 8};
inline constexpr int kHeaderSize = 16;
inline constexpr int kSaltOffset = 8;
inline constexpr int kHeaderChecksumOffset = 12;

inline constexpr int kRecordHeadSize = 24;
inline constexpr int kKindOffset = 0;
inline constexpr int kFileOffset = 1;
inline constexpr int kPositionOffset = 4;
inline constexpr int kLengthOffset = 12;
inline constexpr int kRecordChecksumOffset = 20;

enum Kind : std::uint8_t {
  kLength = 1,  // the file's length before the change
  kRegion = 2,  // the old bytes of one region
  kAbsent = 3,  // the file did not exist before the change
};

// The files of a set a journal can guard, by suffix.
enum File : std::uint8_t { kInventory = 0, kTasting = 1, kChainHeads = 2, kFreeNumbers = 3, kControl = 4 };
inline constexpr int kFileCount = 5;
inline constexpr std::string_view kSuffix[kFileCount] = {".W", ".WA", ".WPO", ".WAV", ".WNA"};

// A region is a run of whole records, as many as fit in kRegionSize bytes (one record if it is
// larger), counted from the start of the file: the first write of a change into a region saves
// the whole region's old bytes, as far as the file then reached. Bytes beyond a file's old
// length need no saving: cutting the file back undoes them.
inline constexpr std::int64_t kRegionSize = 4096;
inline constexpr std::int64_t region_bytes(int record_size) {
  return record_size >= kRegionSize ? record_size : (kRegionSize / record_size) * record_size;
}

// Beyond this a journal's length is taken as damage rather than a change.
inline constexpr std::int64_t kMaxJournalBytes = std::int64_t{1} << 30;

}  // namespace corklore::journal
