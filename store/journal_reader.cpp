/*
 * Decodes a rollback journal through a caller-supplied read function, yielding the whole records
 * and stopping at a torn tail. The constructor checks the header and keeps its salt, which starts
 * the checksum of each record. next() then walks forward, absorbing file table entries into files_
 * and handing out the other records as places in the journal. Data is therefore read twice: once
 * in next() for the checksum, and again when the caller passes the record to read_data(). files()
 * and end() reflect only what next() has passed so far, so they are complete once it has returned
 * false.
 */
#include "store/journal_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/little_endian.h"

namespace corklore {

using namespace journal;

namespace {

// The longest name a file can have on the systems we run on; a table entry naming a longer
// one was never written by this program.
constexpr std::int64_t kLongestName = 255;

// A first version's control file was saved as its length and one region from byte 0.
constexpr int kFirstControl = 4;

JournalError never_written() { return JournalError("it holds a record this program never writes"); }

}  // namespace

// Complementing on entry and again on exit lets calls be chained: crc32(b, crc32(a)) equals the
// checksum of a followed by b, and a start of 0 begins afresh. next() relies on this to sum salt,
// head and data without joining them.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (char ch : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

JournalReader::JournalReader(ReadAt read, std::int64_t size, std::string_view base_name)
    : read_(std::move(read)), size_(size), base_name_(base_name) {
  std::array<char, kHeaderSize> header{};
  if (size_ >= kHeaderSize) read_(0, header);
  // A header that never reached the disk (short, or an extent of zeros) guards nothing: the
  // journal is flushed before the first byte it guards is overwritten.
  if (size_ < kHeaderSize || std::all_of(header.begin(), header.end(), [](char c) { return c == '\0'; })) {
    // With ended_ set, next() returns false without reading, and files() stays empty.
    header_torn_ = ended_ = true;
    return;
  }
  const std::string_view bytes(header.data(), header.size());
  const std::string_view magic = bytes.substr(0, kMagic.size());
  first_version_ = magic == kFirstMagic;
  if (magic != kMagic && !first_version_) throw JournalError("it is not a journal of this program");
  // The sum covers bytes 0..11, so the salt is verified here before any record is checked against
  // it.
  if (crc32(bytes.substr(0, kHeaderChecksumOffset)) != little_endian::read(bytes, kHeaderChecksumOffset, 4))
    throw JournalError("its header is damaged");
  salt_ = std::string(bytes.substr(kSaltOffset, 4));
  // Filling the table up front lets next() check a first version's file byte against
  // files_.size(), just as it checks a file number of the later layout.
  if (first_version_)
    for (std::string_view suffix : kFirstSuffix) files_.push_back({base_name_ + std::string(suffix), {}});
  at_ = kHeaderSize;
}

bool JournalReader::next(Record& record) {
  while (!ended_) {
    if (size_ - at_ < kRecordHeadSize) break;
    std::array<char, kRecordHeadSize> head_bytes{};
    read_(at_, head_bytes);
    const std::string_view head(head_bytes.data(), head_bytes.size());
    const auto length = static_cast<std::int64_t>(little_endian::read(head, kLengthOffset, 4));
    // The test above leaves at least a head's worth of bytes, so the right side cannot be
    // negative. With size_ 100 and at_ 16, 60 bytes remain for data, and a length of 61 ends the
    // reading.
    if (length > size_ - at_ - kRecordHeadSize) break;  // cut short
    const auto kind = static_cast<std::uint8_t>(head[kKindOffset]);
    const bool table_entry = kind == kFile && !first_version_;

    Record r;
    r.head_at = at_;
    r.data_at = at_ + kRecordHeadSize;
    r.length = length;
    std::uint32_t crc = crc32(salt_);
    crc = crc32(head.substr(0, kRecordChecksumOffset), crc);
    std::string kept;  // a table entry's stamp and name
    read_data(r, [&](std::string_view piece) {
      crc = crc32(piece, crc);
      // The data may be far longer than an entry can be, so at most 8 + 255 bytes are kept while
      // the checksum still runs over all of it; the length check below rejects the excess.
      if (table_entry && static_cast<std::int64_t>(kept.size()) < kStampBytes + kLongestName)
        kept.append(piece.substr(0, static_cast<std::size_t>(kStampBytes + kLongestName) - kept.size()));
    });
    // Leaving before at_ moves makes end() the start of the torn record. From here on the record
    // is known to be whole, so bad contents throw instead of counting as a torn tail.
    if (crc != little_endian::read(head, kRecordChecksumOffset, 4)) break;  // torn: never finished
    at_ += kRecordHeadSize + length;

    const std::uint64_t position = little_endian::read(head, kPositionOffset, 8);
    const int file = first_version_ ? static_cast<std::uint8_t>(head[kFirstFileOffset])
                                    : static_cast<int>(little_endian::read(head, kFileOffset, 2));
    if (table_entry) {
      // Entries must arrive numbered 0, 1, 2 and so on, so each number is also its index in
      // files_.
      if (file != static_cast<int>(files_.size()) || length < kStampBytes || length > kStampBytes + kLongestName)
        throw never_written();
      JournalFileEntry entry{kept.substr(kStampBytes), std::nullopt};
      if (!is_plain_file_name(entry.name)) throw JournalError("it names a file outside its directory");
      for (const JournalFileEntry& other : files_)
        if (other.name == entry.name) throw never_written();
      if (position != kNoFile) {
        // The limit is 2^30 * 1024 = 2^40 bytes, well inside the signed range the position is cast
        // to.
        if (position > static_cast<std::uint64_t>(kMaxJournalBytes) * 1024) throw never_written();
        entry.at_start = FileStamp{static_cast<std::int64_t>(position),
                                   static_cast<std::int64_t>(little_endian::read(kept, 0, kStampBytes))};
      }
      files_.push_back(std::move(entry));
      continue;
    }
    const bool known = kind == kLength || kind == kRegion || kind == kAbsent || (kind == kWhole && !first_version_);
    if (!known || file >= static_cast<int>(files_.size()) ||
        position > static_cast<std::uint64_t>(kMaxJournalBytes) * 1024 ||
        (kind != kRegion && kind != kWhole && length != 0) ||
        (kind == kWhole && position != static_cast<std::uint64_t>(length)))
      throw never_written();
    r.kind = static_cast<Kind>(kind);
    r.file = file;
    r.position = static_cast<std::int64_t>(position);
    if (first_version_ && file == kFirstControl && kind != kAbsent) {
      if (kind == kLength) continue;  // the region that follows holds all of it
      if (position != 0) throw JournalError("it holds a control file it cannot have saved");
      // Reshaped to match a later version's kWhole record, whose position equals its data length,
      // so callers need no separate case.
      r.kind = kWhole;
      r.position = length;
    }
    // Assigned only on success: when next() returns false, the caller's record keeps its former
    // value.
    record = r;
    return true;
  }
  ended_ = true;
  return false;
}

JournalReader::Record JournalReader::record_at(std::int64_t head_at) const {
  std::array<char, kRecordHeadSize> head_bytes{};
  read_(head_at, head_bytes);
  const std::string_view head(head_bytes.data(), head_bytes.size());
  Record r;
  r.kind = static_cast<Kind>(static_cast<std::uint8_t>(head[kKindOffset]));
  r.file = first_version_ ? static_cast<std::uint8_t>(head[kFirstFileOffset])
                          : static_cast<int>(little_endian::read(head, kFileOffset, 2));
  r.position = static_cast<std::int64_t>(little_endian::read(head, kPositionOffset, 8));
  r.head_at = head_at;
  r.data_at = head_at + kRecordHeadSize;
  r.length = static_cast<std::int64_t>(little_endian::read(head, kLengthOffset, 4));
  // Only the kind is adapted; position stays the head's own 0, whereas next() reports the length
  // there.
  if (first_version_ && r.file == kFirstControl && r.kind == kRegion) r.kind = kWhole;  // as next() gives it
  return r;
}

// A length of 10000 arrives as pieces of 4096, 4096 and 1808 bytes, and an empty record never
// calls `take`. The buffer is reused, so a piece is valid only during its call and must be copied
// to be kept.
void JournalReader::read_data(const Record& record, const std::function<void(std::string_view piece)>& take) const {
  std::string piece;
  for (std::int64_t done = 0; done < record.length;) {
    const std::int64_t n = std::min<std::int64_t>(kRegionSize, record.length - done);
    piece.resize(static_cast<std::size_t>(n));
    read_(record.data_at + done, piece);
    take(piece);
    done += n;
  }
}

ParsedJournal parse_journal(std::string_view bytes, std::string_view base_name) {
  const auto read = [bytes](std::int64_t offset, std::span<char> out) {
    std::memcpy(out.data(), bytes.data() + offset, out.size());
  };
  JournalReader reader(read, static_cast<std::int64_t>(bytes.size()), base_name);
  ParsedJournal parsed;
  parsed.header_torn = reader.header_torn();
  parsed.first_version = reader.first_version();
  JournalReader::Record r;
  while (reader.next(r)) {
    JournalRecord whole{r.kind, r.file, r.position, {}};
    reader.read_data(r, [&](std::string_view piece) { whole.data.append(piece); });
    parsed.records.push_back(std::move(whole));
  }
  // Taken after the loop, because next() adds table entries as it passes them.
  parsed.files = reader.files();
  // For a 50-byte journal holding the header and one record without data, end() is 40 and 10 bytes
  // are torn.
  parsed.torn_bytes = parsed.header_torn ? static_cast<std::int64_t>(bytes.size())
                                         : static_cast<std::int64_t>(bytes.size()) - reader.end();
  return parsed;
}

}  // namespace corklore
