#pragma once
// The rollback journal BASE.WJ of one change to a wine file set: which files the change
// touches, and what each of them held before, so that a change cut short (a power cut, a kill,
// a failed write) can be undone when the set is next opened. Integers are unsigned, low byte
// first.
//
// Header, 16 bytes:
//   0   8  magic "CORKWJ2\n"
//   8   4  salt: a number chosen afresh for each change; every record's checksum covers it,
//          so records left over from an earlier journal of the same name never count
//   12  4  checksum (CRC-32) of bytes 0..11
// Records follow, each a 24-byte head and `length` bytes of data:
//   0   1  kind (below)
//   1   1  zero
//   2   2  file: its number in the journal's file table (the kFile records, counted from 0)
//   4   8  position (below)
//   12  4  length of the data
//   16  4  zero
//   20  4  checksum (CRC-32) of the salt, bytes 0..19 of the head and the data
// A record cut short or failing its checksum is a torn tail: its write never finished, so
// nothing it guards was overwritten yet; it and everything after it are ignored.
//
// The file table: one kFile record per file, before any record that names it. The first ones
// list every file of the set as the change found it, their lengths and modification times:
// the set's identity. A journal whose untouched files are no longer as it lists them belongs
// to another state of the set, and is never applied.
//
// Rolling back: every region is written back, every file with a kLength record is cut to its
// old length, every file saved whole is written back whole (made again if it was removed),
// every file with a kAbsent record is removed; then the journal is removed.
//
// The first version ("CORKWJ1\n") had no file table: its file byte (offset 1) named one of the
// five files below by suffix. It is still read, so a change broken off by an older program is
// undone as well.

#include <cstdint>
#include <string_view>

namespace corklore::journal {

inline constexpr std::string_view kMagic{"CORKWJ2\n", 8};
inline constexpr std::string_view kFirstMagic{"CORKWJ1\n", 8};
inline constexpr int kHeaderSize = 16;
inline constexpr int kSaltOffset = 8;
inline constexpr int kHeaderChecksumOffset = 12;

inline constexpr int kRecordHeadSize = 24;
inline constexpr int kKindOffset = 0;
inline constexpr int kFirstFileOffset = 1;  // the first version's file byte
inline constexpr int kFileOffset = 2;
inline constexpr int kPositionOffset = 4;
inline constexpr int kLengthOffset = 12;
inline constexpr int kRecordChecksumOffset = 20;

enum Kind : std::uint8_t {
  kLength = 1,  // position: the file's length before the change (it is written in place)
  kRegion = 2,  // position: where the data (old bytes) stood
  kAbsent = 3,  // the file did not exist before the change: the change makes it
  kFile = 4,    // a file of the table; position: its length when the change began, or
                // kNoFile; data: its modification time (8 bytes, nanoseconds), then its name
  kWhole = 5,   // data: all the file held before the change, which replaces or removes it
};

inline constexpr std::uint64_t kNoFile = ~std::uint64_t{0};
inline constexpr int kStampBytes = 8;
inline constexpr int kMaxTableFiles = 0xFFFF;

// The first version's files, by its file byte.
inline constexpr int kFirstFileCount = 5;
inline constexpr std::string_view kFirstSuffix[kFirstFileCount] = {".W", ".WA", ".WPO", ".WAV", ".WNA"};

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
