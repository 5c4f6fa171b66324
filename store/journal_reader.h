#pragma once
// Reading a rollback journal (byte layout in journal_format.h) record by record, from
// wherever its bytes are: a record's data is checked in pieces as it goes by and read again
// only where it is put back, so a journal of any length is read in the memory of a few pieces.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "store/journal_format.h"

namespace corklore {

// A journal that cannot be read or applied.
struct JournalError : DiskError {
  using DiskError::DiskError;
};

// CRC-32 (the common reflected polynomial 0xEDB88320), continuing from `crc`.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

struct JournalFileEntry {
  std::string name;
  std::optional<FileStamp> at_start;  // nullopt: no such file when the change began
};

class JournalReader {
 public:
  // Reads `out.size()` bytes at `offset` (all of them lie within the journal's length).
  using ReadAt = std::function<void(std::int64_t offset, std::span<char> out)>;

  // A record but the file table's: where its data lies in the journal, not the data itself.
  struct Record {
    journal::Kind kind = journal::kLength;
    int file = 0;               // in the file table
    std::int64_t position = 0;  // region offset, or old length
    std::int64_t head_at = 0;   // where the record begins in the journal
    std::int64_t data_at = 0;
    std::int64_t length = 0;
  };

  // The header is read here: a header with the wrong magic or checksum is a JournalError.
  // `base_name` names the files of a first-version journal (BASE.W ...).
  JournalReader(ReadAt read, std::int64_t size, std::string_view base_name);

  // Shorter than a header, or a header of zeros: nothing was written under it.
  bool header_torn() const { return header_torn_; }
  // No file table: no identity to compare.
  bool first_version() const { return first_version_; }
  // The file table as far as it has been read.
  const std::vector<JournalFileEntry>& files() const { return files_; }

  // The next whole record but the file table's, checked; false at the end or at a torn tail
  // (a record cut short or failing its checksum), which is ignored with everything after it.
  // A whole record that names no file or kind this program writes is a JournalError.
  bool next(Record& record);
  // Where the whole records end: the bytes after it are a torn tail.
  std::int64_t end() const { return at_; }

  // The record whose head is at `head_at` (one next() returned), looked at again: its kind,
  // file and place as its head gives them, unchecked. For a second way through the journal.
  Record record_at(std::int64_t head_at) const;
  // A record's data, in pieces of at most journal::kRegionSize bytes, in order.
  void read_data(const Record& record, const std::function<void(std::string_view piece)>& take) const;

 private:
  ReadAt read_;
  std::int64_t size_;
  std::string base_name_;
  bool header_torn_ = false;
  bool first_version_ = false;
  std::string salt_;
  std::vector<JournalFileEntry> files_;
  std::int64_t at_ = 0;
  bool ended_ = false;
};

// A journal read whole, for tests and fuzzing of the reader.
struct JournalRecord {
  journal::Kind kind;
  int file;               // in the file table
  std::int64_t position;  // region offset, or old length
  std::string data;
};
struct ParsedJournal {
  bool header_torn = false;
  bool first_version = false;
  std::vector<JournalFileEntry> files;
  std::vector<JournalRecord> records;  // every record but the file table's
  std::int64_t torn_bytes = 0;         // bytes after the last whole record, ignored
};
ParsedJournal parse_journal(std::string_view bytes, std::string_view base_name = "");

}  // namespace corklore
