#include "store/journal.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <tuple>

#include "base/little_endian.h"

namespace corklore {

using namespace journal;

namespace {

// The journals whose changes this program is still making. Opening a set whose journal is one
// of them (a second handle on the same set, as the chain checker makes) must not roll back a
// change that is under way; between programs the set's lock keeps writers apart.
using LiveKey = std::tuple<const Disk*, std::string, std::string>;
std::mutex live_mutex;
std::set<LiveKey>& live_journals() {
  static std::set<LiveKey> live;
  return live;
}
LiveKey key_of(const Disk& disk, const JournalFiles& files) {
  return {&disk, files.directory, files.journal_name};
}
bool is_live(const Disk& disk, const JournalFiles& files) {
  std::lock_guard lock(live_mutex);
  return live_journals().count(key_of(disk, files)) != 0;
}

std::string salt_bytes(std::uint32_t salt) {
  std::string s;
  little_endian::append(s, salt, 4);
  return s;
}

std::string record(std::uint32_t salt, Kind kind, File file, std::uint64_t position, std::string_view data) {
  std::string head;
  head += static_cast<char>(kind);
  head += static_cast<char>(file);
  little_endian::append(head, 0, 2);
  little_endian::append(head, position, 8);
  little_endian::append(head, static_cast<std::uint32_t>(data.size()), 4);
  little_endian::append(head, 0, 4);
  std::uint32_t crc = crc32(salt_bytes(salt));
  crc = crc32(head, crc);
  crc = crc32(data, crc);
  little_endian::append(head, crc, 4);
  head.append(data);
  return head;
}

std::uint32_t fresh_salt() {
  std::random_device device;
  auto ticks = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return device() ^ ticks;
}

bool valid_kind(std::uint8_t k) { return k == kLength || k == kRegion || k == kAbsent; }

}  // namespace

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

ParsedJournal parse_journal(std::string_view bytes) {
  ParsedJournal parsed;
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) {
    parsed.header_torn = true;
    parsed.torn_bytes = static_cast<std::int64_t>(bytes.size());
    return parsed;
  }
  if (bytes.substr(0, kMagic.size()) != kMagic) throw JournalError("it is not a journal of this program");
  if (crc32(bytes.substr(0, kHeaderChecksumOffset)) != little_endian::read(bytes, kHeaderChecksumOffset, 4))
    throw JournalError("its header is damaged");
  const auto salt = static_cast<std::uint32_t>(little_endian::read(bytes, kSaltOffset, 4));
  const std::string salted = salt_bytes(salt);

  std::size_t at = kHeaderSize;
  while (bytes.size() - at >= static_cast<std::size_t>(kRecordHeadSize)) {
    const std::string_view head = bytes.substr(at, kRecordHeadSize);
    const std::uint64_t length = little_endian::read(head, kLengthOffset, 4);
    if (length > bytes.size() - at - kRecordHeadSize) break;  // cut short
    const std::string_view data = bytes.substr(at + kRecordHeadSize, length);
    std::uint32_t crc = crc32(salted);
    crc = crc32(head.substr(0, kRecordChecksumOffset), crc);
    crc = crc32(data, crc);
    if (crc != little_endian::read(head, kRecordChecksumOffset, 4)) break;  // torn: never finished
    const auto kind = static_cast<std::uint8_t>(head[kKindOffset]);
    const auto file = static_cast<std::uint8_t>(head[kFileOffset]);
    const std::uint64_t position = little_endian::read(head, kPositionOffset, 8);
    if (!valid_kind(kind) || file >= kFileCount || position > static_cast<std::uint64_t>(kMaxJournalBytes) * 1024 ||
        (kind != kRegion && length != 0))
      throw JournalError("it holds a record this program never writes");
    parsed.records.push_back(
        {static_cast<Kind>(kind), static_cast<File>(file), static_cast<std::int64_t>(position), std::string(data)});
    at += kRecordHeadSize + length;
  }
  parsed.torn_bytes = static_cast<std::int64_t>(bytes.size() - at);
  return parsed;
}

Journal::Journal(Disk& disk, JournalFiles files) : disk_(disk), files_(std::move(files)), salt_(fresh_salt()) {
  {
    std::lock_guard lock(live_mutex);
    if (!live_journals().insert(key_of(disk_, files_)).second)
      throw DiskError("another change to " + files_.journal_name + " is under way");
  }
  try {
    if (disk_.exists(files_.directory, files_.journal_name))
      throw JournalError("the journal " + files_.journal_name + " of an interrupted change is still there");
  } catch (...) {
    std::lock_guard lock(live_mutex);
    live_journals().erase(key_of(disk_, files_));
    throw;
  }
}

Journal::~Journal() {
  std::lock_guard lock(live_mutex);
  live_journals().erase(key_of(disk_, files_));
}

void Journal::append(std::string_view records) {
  if (!journal_) {
    journal_ = disk_.open_record_file(files_.directory, files_.journal_name, 1, true);
    std::string header(kMagic);
    little_endian::append(header, salt_, 4);
    little_endian::append(header, crc32(header), 4);
    std::string first = header + std::string(records);
    journal_->write(0, first);
    end_ = static_cast<std::int64_t>(first.size());
  } else {
    journal_->write(end_, records);
    end_ += static_cast<std::int64_t>(records.size());
  }
  journal_->sync();  // the old bytes are safe before the first of them is overwritten
}

void Journal::before_write(File file, RecordFile& handle, int record_size, std::int64_t offset, std::int64_t size) {
  if (size <= 0) return;
  Guarded& g = guarded_[file];
  std::string pending;
  if (!g.known) {
    g.old_length = handle.size_in_bytes();
    pending += record(salt_, kLength, file, static_cast<std::uint64_t>(g.old_length), {});
  }
  const std::int64_t region = region_bytes(record_size);
  for (std::int64_t r = offset / region; r <= (offset + size - 1) / region; ++r) {
    const std::int64_t start = r * region;
    if (start >= g.old_length) break;
    if (g.saved_regions.count(r)) continue;
    std::string old(static_cast<std::size_t>(std::min(region, g.old_length - start)), '\0');
    handle.read(start / record_size, old, '\0');
    pending += record(salt_, kRegion, file, static_cast<std::uint64_t>(start), old);
  }
  if (pending.empty()) return;
  append(pending);
  g.known = true;
  for (std::int64_t r = offset / region; r <= (offset + size - 1) / region && r * region < g.old_length; ++r)
    g.saved_regions.insert(r);
}

void Journal::before_replace(File file) {
  Guarded& g = guarded_[file];
  if (g.known) return;
  const std::string& name = files_.names[file];
  std::string pending;
  if (!disk_.exists(files_.directory, name)) {
    pending = record(salt_, kAbsent, file, 0, {});
  } else {
    auto handle = disk_.open_record_file(files_.directory, name, 1, false);
    const std::int64_t length = handle->size_in_bytes();
    std::string old(static_cast<std::size_t>(length), '\0');
    if (length > 0) handle->read(0, old, '\0');
    pending = record(salt_, kLength, file, static_cast<std::uint64_t>(length), {});
    pending += record(salt_, kRegion, file, 0, old);
    g.old_length = length;
  }
  append(pending);
  g.known = true;
}

void Journal::finish() {
  if (finished_) return;
  if (journal_) {
    journal_.reset();
    disk_.remove(files_.directory, files_.journal_name);
    disk_.sync_directory(files_.directory);
  }
  finished_ = true;
}

bool roll_back_journal(Disk& disk, const JournalFiles& files) {
  if (!disk.exists(files.directory, files.journal_name) || is_live(disk, files)) return false;
  const std::string where = "the journal " + files.journal_name + " of an interrupted change";
  ParsedJournal parsed;
  std::size_t parsed_size = 0;
  {
    auto handle = disk.open_record_file(files.directory, files.journal_name, 1, false);
    const std::int64_t size = handle->size_in_bytes();
    parsed_size = static_cast<std::size_t>(std::max<std::int64_t>(size, 0));
    if (size > kMaxJournalBytes) throw JournalError(where + " cannot be read: it is too long to be one");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0) handle->read(0, bytes, '\0');
    try {
      parsed = parse_journal(bytes);
    } catch (const JournalError& e) {
      throw JournalError(where + " cannot be read: " + e.what());
    }
  }

  // Only what this program writes is applied: a region inside the file's old length (given
  // before it), and an old length of a record file no longer than the file is now (record
  // files only grow while a change is under way).
  std::array<std::int64_t, kFileCount> stated{};
  std::array<bool, kFileCount> stated_known{};
  for (const JournalRecord& r : parsed.records) {
    if (r.kind == kLength && !stated_known[r.file]) {
      stated_known[r.file] = true;
      stated[r.file] = r.position;
    }
    if (r.kind == kRegion && (!stated_known[r.file] || r.position + static_cast<std::int64_t>(r.data.size()) > stated[r.file]))
      throw JournalError(where + " cannot be read: it holds old bytes beyond the file's old length");
    // The control file is saved whole, from its first byte, so all of it is in the journal.
    if (r.file == kControl && ((r.kind == kRegion && r.position != 0) ||
                               (r.kind == kLength && r.position > static_cast<std::int64_t>(parsed_size))))
      throw JournalError(where + " cannot be read: it holds a control file it cannot have saved");
  }

  // Every file to be put back is opened before the first byte is written back.
  std::array<std::unique_ptr<RecordFile>, kFileCount> handles;
  std::array<bool, kFileCount> absent{}, has_length{};
  std::array<std::int64_t, kFileCount> length{};
  for (const JournalRecord& r : parsed.records) {
    if (r.kind == kAbsent) absent[r.file] = true;
    if (r.kind == kLength && !has_length[r.file]) {
      has_length[r.file] = true;
      length[r.file] = r.position;
    }
  }
  try {
    for (int f = 0; f < kFileCount; ++f) {
      if (!has_length[f] || absent[f]) continue;
      handles[f] = disk.open_record_file(files.directory, files.names[f], 1, true);
      // (The control file is replaced whole, so it may have become shorter.)
      if (f != kControl && length[f] > handles[f]->size_in_bytes())
        throw JournalError("it gives " + files.names[f] + " an old length beyond its length now");
    }
  } catch (const DiskError& e) {
    throw JournalError(where + " cannot be applied: " + e.what());
  }

  // Later records go back first, so that the oldest bytes of a region are the ones left.
  for (auto r = parsed.records.rbegin(); r != parsed.records.rend(); ++r)
    if (r->kind == kRegion && handles[r->file] && !r->data.empty()) handles[r->file]->write(r->position, r->data);
  for (int f = 0; f < kFileCount; ++f) {
    if (!handles[f]) continue;
    handles[f]->truncate(length[f]);
    handles[f]->sync();
    handles[f].reset();
  }
  for (int f = 0; f < kFileCount; ++f)
    if (absent[f]) disk.remove(files.directory, files.names[f]);
  disk.remove(files.directory, files.journal_name);
  disk.sync_directory(files.directory);
  return !parsed.records.empty();
}

}  // namespace corklore
