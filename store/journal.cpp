#include "store/journal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <stdexcept>

#include "base/little_endian.h"

namespace corklore {

using namespace journal;

namespace {

std::string salt_bytes(std::uint32_t salt) {
  std::string s;
  little_endian::append(s, salt, 4);
  return s;
}

std::string record(std::uint32_t salt, Kind kind, int file, std::uint64_t position, std::string_view data) {
  std::string head;
  head += static_cast<char>(kind);
  head += '\0';
  little_endian::append(head, static_cast<std::uint64_t>(file), 2);
  little_endian::append(head, position, 8);
  little_endian::append(head, data.size(), 4);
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

// All the bytes of a file (empty when it has none).
std::string whole_file(Disk& disk, const std::string& directory, const std::string& name) {
  auto handle = disk.open_record_file(directory, name, 1, false);
  const std::int64_t length = handle->size_in_bytes();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (length > 0) handle->read(0, bytes, '\0');
  return bytes;
}

// BASE of BASE.WJ, which names the files of a first-version journal.
std::string base_of(std::string_view journal_name) {
  const std::size_t dot = journal_name.rfind('.');
  return std::string(journal_name.substr(0, dot == std::string_view::npos ? journal_name.size() : dot));
}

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

ParsedJournal parse_journal(std::string_view bytes, std::string_view base_name) {
  ParsedJournal parsed;
  const std::string_view header = bytes.substr(0, std::min<std::size_t>(bytes.size(), kHeaderSize));
  // A header that never reached the disk (short, or an extent of zeros) guards nothing: the
  // journal is flushed before the first byte it guards is overwritten.
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize) ||
      std::all_of(header.begin(), header.end(), [](char c) { return c == '\0'; })) {
    parsed.header_torn = true;
    parsed.torn_bytes = static_cast<std::int64_t>(bytes.size());
    return parsed;
  }
  const std::string_view magic = bytes.substr(0, kMagic.size());
  parsed.first_version = magic == kFirstMagic;
  if (magic != kMagic && !parsed.first_version) throw JournalError("it is not a journal of this program");
  if (crc32(bytes.substr(0, kHeaderChecksumOffset)) != little_endian::read(bytes, kHeaderChecksumOffset, 4))
    throw JournalError("its header is damaged");
  const auto salt = static_cast<std::uint32_t>(little_endian::read(bytes, kSaltOffset, 4));
  const std::string salted = salt_bytes(salt);
  if (parsed.first_version)
    for (std::string_view suffix : kFirstSuffix)
      parsed.files.push_back({std::string(base_name) + std::string(suffix), {}});
  const auto never_written = [] { return JournalError("it holds a record this program never writes"); };
  // A first version's control file was saved as its length and one region from byte 0.
  constexpr int kFirstControl = 4;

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
    at += kRecordHeadSize + length;
    const auto kind = static_cast<std::uint8_t>(head[kKindOffset]);
    const std::uint64_t position = little_endian::read(head, kPositionOffset, 8);
    const int file = parsed.first_version ? static_cast<std::uint8_t>(head[kFirstFileOffset])
                                          : static_cast<int>(little_endian::read(head, kFileOffset, 2));
    if (kind == kFile && !parsed.first_version) {
      if (file != static_cast<int>(parsed.files.size()) || data.size() < static_cast<std::size_t>(kStampBytes))
        throw never_written();
      JournalFileEntry entry{std::string(data.substr(kStampBytes)), std::nullopt};
      if (!is_plain_file_name(entry.name)) throw JournalError("it names a file outside its directory");
      for (const JournalFileEntry& other : parsed.files)
        if (other.name == entry.name) throw never_written();
      if (position != kNoFile) {
        if (position > static_cast<std::uint64_t>(kMaxJournalBytes) * 1024) throw never_written();
        entry.at_start = FileStamp{static_cast<std::int64_t>(position),
                                   static_cast<std::int64_t>(little_endian::read(data, 0, kStampBytes))};
      }
      parsed.files.push_back(std::move(entry));
      continue;
    }
    const bool known = kind == kLength || kind == kRegion || kind == kAbsent ||
                       (kind == kWhole && !parsed.first_version);
    if (!known || file >= static_cast<int>(parsed.files.size()) ||
        position > static_cast<std::uint64_t>(kMaxJournalBytes) * 1024 ||
        (kind != kRegion && kind != kWhole && length != 0) || (kind == kWhole && position != length))
      throw never_written();
    JournalRecord r{static_cast<Kind>(kind), file, static_cast<std::int64_t>(position), std::string(data)};
    if (parsed.first_version && file == kFirstControl && kind != kAbsent) {
      if (kind == kLength) continue;  // the region that follows holds all of it
      if (position != 0) throw JournalError("it holds a control file it cannot have saved");
      r.kind = kWhole;
      r.position = static_cast<std::int64_t>(r.data.size());
    }
    parsed.records.push_back(std::move(r));
  }
  parsed.torn_bytes = static_cast<std::int64_t>(bytes.size() - at);
  return parsed;
}

Journal::Journal(Disk& disk, std::string directory, std::string journal_name, std::vector<std::string> set_files)
    : disk_(disk), directory_(std::move(directory)), journal_name_(std::move(journal_name)), salt_(fresh_salt()) {
  if (!is_plain_file_name(journal_name_)) throw ChangeRefused("no journal can be named \"" + journal_name_ + "\"");
  // The set's identity first: a disk that is gone fails here, as any access would.
  for (const std::string& name : set_files) entry(name);
  if (disk_.exists(directory_, journal_name_))
    throw ChangeRefused("the journal " + journal_name_ + " of another change is in the way");
  for (const std::string& name : set_files)
    if (!disk_.writable(directory_, name)) throw ChangeRefused(name + " is write-protected");
  try {
    journal_ = disk_.open_record_file(directory_, journal_name_, 1, true);
  } catch (const DiskError& e) { throw ChangeRefused("the journal " + journal_name_ + " cannot be made: " + e.what()); }
  if (journal_->size_in_bytes() != 0) {
    journal_.reset();
    throw ChangeRefused("the journal " + journal_name_ + " of another change is in the way");
  }
}

Journal::~Journal() {
  if (finished_ || !journal_) return;
  journal_.reset();
  // A journal under which nothing was written guards nothing: it goes now, if the disk allows.
  if (end_ == 0) {
    try {
      disk_.remove(directory_, journal_name_);
    } catch (...) {
      // Left for the next opener, which removes a journal that guards nothing.
    }
  }
}

Journal::Guarded& Journal::entry(const std::string& name) {
  auto it = guarded_.find(name);
  if (it != guarded_.end()) return it->second;
  if (!is_plain_file_name(name)) throw DiskError("no file of a set is named \"" + name + "\"");
  if (guarded_.size() >= static_cast<std::size_t>(kMaxTableFiles)) throw DiskError("a change touches too many files");
  const int number = static_cast<int>(guarded_.size());
  const std::optional<FileStamp> stamp = disk_.stamp(directory_, name);
  std::string data;
  little_endian::append(data, stamp ? static_cast<std::uint64_t>(stamp->modified_ns) : 0, kStampBytes);
  data += name;
  table_ += record(salt_, kFile, number, stamp ? static_cast<std::uint64_t>(stamp->size) : kNoFile, data);
  Guarded g;
  g.number = number;
  return guarded_.emplace(name, std::move(g)).first->second;
}

void Journal::append(std::string_view records) {
  if (finished_) throw DiskError("the change to " + journal_name_ + " is committed already");
  std::string bytes;
  if (end_ == 0) {
    bytes.assign(kMagic);
    little_endian::append(bytes, salt_, 4);
    little_endian::append(bytes, crc32(bytes), 4);
  }
  // Table entries not yet on disk go before the first record that names them.
  bytes += table_;
  bytes += records;
  journal_->write(end_, bytes);
  journal_->sync();  // the old bytes are safe before the first of them is overwritten
  end_ += static_cast<std::int64_t>(bytes.size());
  table_.clear();
}

void Journal::before_write(const std::string& name, RecordFile& handle, int record_size, std::int64_t offset,
                           std::int64_t size) {
  if (size <= 0) return;
  Guarded& g = entry(name);
  if (g.whole) return;  // saved whole already (or made by the change)
  std::string pending;
  std::int64_t old_length = g.old_length;
  if (!g.touched) {
    old_length = handle.size_in_bytes();
    pending += record(salt_, kLength, g.number, static_cast<std::uint64_t>(old_length), {});
  }
  const std::int64_t region = region_bytes(record_size);
  std::vector<std::int64_t> saved;
  for (std::int64_t r = offset / region; r <= (offset + size - 1) / region; ++r) {
    const std::int64_t start = r * region;
    if (start >= old_length) break;
    if (g.saved_regions.count(r)) continue;
    std::string old(static_cast<std::size_t>(std::min(region, old_length - start)), '\0');
    handle.read(start / record_size, old, '\0');
    pending += record(salt_, kRegion, g.number, static_cast<std::uint64_t>(start), old);
    saved.push_back(r);
  }
  if (pending.empty()) return;
  append(pending);
  g.touched = true;
  g.old_length = old_length;
  g.saved_regions.insert(saved.begin(), saved.end());
}

void Journal::before_append(const std::string& name, RecordFile& handle) {
  Guarded& g = entry(name);
  if (g.whole || g.touched) return;  // its old length is saved already
  const std::int64_t old_length = handle.size_in_bytes();
  append(record(salt_, kLength, g.number, static_cast<std::uint64_t>(old_length), {}));
  g.touched = true;
  g.old_length = old_length;
}

void Journal::before_replace(const std::string& name) {
  Guarded& g = entry(name);
  if (g.whole) return;
  // Its regions were saved as they were first written; a whole replacement would need the rest.
  if (g.touched) throw std::logic_error("a file written in place is not replaced in the same change: " + name);
  std::string pending;
  const std::optional<FileStamp> stamp = disk_.stamp(directory_, name);
  if (!stamp) {
    pending = record(salt_, kAbsent, g.number, 0, {});
  } else {
    const std::string old = whole_file(disk_, directory_, name);
    pending = record(salt_, kWhole, g.number, old.size(), old);
  }
  append(pending);
  g.touched = g.whole = true;
}

void Journal::before_create(const std::string& name) {
  Guarded& g = entry(name);
  if (g.touched) return;
  const std::optional<FileStamp> stamp = disk_.stamp(directory_, name);
  if (stamp && stamp->size > 0) {
    before_replace(name);  // a file with bytes in it is kept whole, whoever made it
    return;
  }
  append(record(salt_, kAbsent, g.number, 0, {}));
  g.touched = g.whole = true;
}

bool Journal::touches(const std::string& name) const {
  auto it = guarded_.find(name);
  return it != guarded_.end() && it->second.touched;
}

void Journal::finish() {
  if (finished_) return;
  journal_.reset();
  disk_.remove(directory_, journal_name_);  // the commit point: from here on the change stands
  finished_ = true;
  try {
    disk_.sync_directory(directory_);
  } catch (const DiskError& e) {
    throw ChangeStands(std::string("the change stands, but the directory could not be flushed: ") + e.what());
  }
}

Rollback roll_back_journal(Disk& disk, const std::string& directory, const std::string& journal_name) {
  if (!disk.exists(directory, journal_name)) return Rollback::kNoJournal;
  const std::string where = "the journal " + journal_name + " of an interrupted change";
  ParsedJournal parsed;
  {
    auto handle = disk.open_record_file(directory, journal_name, 1, false);
    const std::int64_t size = handle->size_in_bytes();
    if (size > kMaxJournalBytes) throw JournalError(where + " cannot be read: it is too long to be one");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0) handle->read(0, bytes, '\0');
    try {
      parsed = parse_journal(bytes, base_of(journal_name));
    } catch (const JournalError& e) { throw JournalError(where + " cannot be read: " + e.what()); }
  }
  auto remove_journal = [&] {
    disk.remove(directory, journal_name);
    disk.sync_directory(directory);
  };
  if (parsed.header_torn || parsed.records.empty()) {
    remove_journal();
    return Rollback::kNothingWritten;
  }

  // How each file comes back, from the first record that names it: written in place (its old
  // length, then old regions inside it), saved whole, or made by the change.
  struct Plan {
    bool named = false;
    Kind how = kLength;
    std::int64_t length = 0;
    std::string whole;
  };
  std::vector<Plan> plans(parsed.files.size());
  for (const JournalRecord& r : parsed.records) {
    Plan& p = plans[static_cast<std::size_t>(r.file)];
    const std::string& name = parsed.files[static_cast<std::size_t>(r.file)].name;
    if (!p.named) {
      if (r.kind == kRegion)
        throw JournalError(where + " cannot be read: it holds old bytes of " + name + " before its old length");
      p.named = true;
      p.how = r.kind;
      p.length = r.kind == kAbsent ? 0 : r.position;
      if (r.kind == kWhole) p.whole = r.data;
      continue;
    }
    if (p.how == kLength && r.kind == kLength) continue;  // said once more: the first one counts
    if (p.how != kLength || r.kind != kRegion)
      throw JournalError(where + " cannot be read: it holds a record this program never writes");
    if (r.position + static_cast<std::int64_t>(r.data.size()) > p.length)
      throw JournalError(where + " cannot be read: it holds old bytes beyond the file's old length");
  }

  // A journal of this set as it is now: every file it never touched is as the change found it.
  if (!parsed.first_version) {
    for (std::size_t f = 0; f < parsed.files.size(); ++f) {
      if (plans[f].named) continue;
      const JournalFileEntry& file = parsed.files[f];
      if (disk.stamp(directory, file.name) != file.at_start)
        throw JournalError(where + " belongs to another state of the set (" + file.name +
                           " has changed since the change began); it is not applied");
    }
  }

  // Every file to be put back is opened before the first byte is written back.
  std::vector<std::unique_ptr<RecordFile>> handles(parsed.files.size());
  try {
    for (std::size_t f = 0; f < plans.size(); ++f) {
      const Plan& p = plans[f];
      const std::string& name = parsed.files[f].name;
      if (!p.named || p.how == kAbsent) continue;
      if (p.how == kLength && !disk.exists(directory, name))
        throw JournalError(name + ", which the change wrote in place, is missing");
      handles[f] = disk.open_record_file(directory, name, 1, p.how == kWhole);
      // Files written in place only grow while a change is under way.
      if (p.how == kLength && p.length > handles[f]->size_in_bytes())
        throw JournalError("it gives " + name + " an old length beyond its length now");
    }
  } catch (const DiskError& e) { throw JournalError(where + " cannot be applied: " + e.what()); }

  // Later records go back first, so that the oldest bytes of a region are the ones left.
  for (auto r = parsed.records.rbegin(); r != parsed.records.rend(); ++r) {
    auto& handle = handles[static_cast<std::size_t>(r->file)];
    if (r->kind == kRegion && handle && !r->data.empty()) handle->write(r->position, r->data);
  }
  for (std::size_t f = 0; f < plans.size(); ++f) {
    if (!handles[f]) continue;
    if (plans[f].how == kWhole && !plans[f].whole.empty()) handles[f]->write(0, plans[f].whole);
    handles[f]->truncate(plans[f].length);
    handles[f]->sync();
    handles[f].reset();
  }
  bool removed = false;
  for (std::size_t f = 0; f < plans.size(); ++f)
    if (plans[f].named && plans[f].how == kAbsent) removed = disk.remove(directory, parsed.files[f].name) || removed;
  // The files put back are lasting before the journal that could put them back again goes.
  if (removed) disk.sync_directory(directory);
  remove_journal();
  return Rollback::kUndone;
}

}  // namespace corklore
