#pragma once
// The rollback journal of one change to a wine file set (byte layout in journal_format.h).
//
// Writing: before the first write of a change into a region of a file, the region's old bytes
// (and, the first time the file is touched, its old length) go into BASE.WJ, and the journal
// is flushed before the region is overwritten. Once every write of the change has been flushed
// the journal is removed and the directory flushed: from then on the change stands.
//
// Opening: a journal found beside a set is the trace of a change cut short. Rolling it back
// writes every saved region back, restores every length, flushes, and removes the journal;
// a torn last record is ignored, since the write it guards never started. A journal that
// cannot be read or applied is a JournalError and is left where it is, with every file as
// it was.

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "store/journal_format.h"

namespace corklore {

struct JournalError : DiskError {
  using DiskError::DiskError;
};

// The names of the files of one set, by journal::File, and of its journal.
struct JournalFiles {
  std::string directory;
  std::string journal_name;                                  // BASE.WJ
  std::array<std::string, journal::kFileCount> names;        // BASE.W, BASE.WA, ...
};

class Journal {
 public:
  // Starts the journal of a change. An old journal of the set still on disk is refused: it has
  // to be rolled back first.
  Journal(Disk& disk, JournalFiles files);
  ~Journal();  // leaves the journal on disk unless finish() ran: the change is undone at the next open
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Before `size` bytes at byte `offset` of `file` are written through `handle` (whose records
  // are `record_size` bytes): saves the old bytes of each region not yet saved and flushes.
  void before_write(journal::File file, RecordFile& handle, int record_size, std::int64_t offset,
                    std::int64_t size);
  // Before `file` is replaced whole (the control file): saves all of it, or that it was absent.
  void before_replace(journal::File file);
  // True when the change has written to `file`.
  bool touches(journal::File file) const { return guarded_[file].known; }
  // Every write of the change is flushed: the journal goes, and the change stands.
  void finish();

 private:
  struct Guarded {
    bool known = false;
    std::int64_t old_length = 0;
    std::set<std::int64_t> saved_regions;
  };
  void append(std::string_view records);

  Disk& disk_;
  JournalFiles files_;
  std::uint32_t salt_ = 0;
  std::unique_ptr<RecordFile> journal_;
  std::int64_t end_ = 0;
  std::array<Guarded, journal::kFileCount> guarded_{};
  bool finished_ = false;
};

// Rolls back the journal of `files`, if there is one and no change of this program is still
// writing it. True when a change was undone; false when there was no journal (or only a torn
// header, which guards nothing and is removed).
bool roll_back_journal(Disk& disk, const JournalFiles& files);

// CRC-32 (the common reflected polynomial 0xEDB88320), continuing from `crc`.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

// Parsed journal contents, for the rollback and for tests and fuzzing of the reader.
struct JournalRecord {
  journal::Kind kind;
  journal::File file;
  std::int64_t position;  // region offset, or old length
  std::string data;
};
struct ParsedJournal {
  bool header_torn = false;   // shorter than a header: nothing was written under it
  std::vector<JournalRecord> records;
  std::int64_t torn_bytes = 0;  // bytes after the last whole record, ignored
};
// Reads a journal's bytes. A header with the wrong magic or checksum, or a whole record that
// names no file or kind this program writes, is a JournalError.
ParsedJournal parse_journal(std::string_view bytes);

}  // namespace corklore
