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

}  // namespace

Journal::Journal(Disk& disk, std::string directory, std::string journal_name, std::vector<std::string> set_files)
    : disk_(disk), directory_(std::move(directory)), journal_name_(std::move(journal_name)), salt_(fresh_salt()) {
  if (!is_plain_file_name(journal_name_)) throw ChangeRefused("no journal can be named \"" + journal_name_ + "\"");
  // The set's identity first: a disk that is gone fails here, as any access would.
  for (const std::string& name : set_files) entry(name);
  bool in_the_way = false;
  try {
    in_the_way = disk_.exists(directory_, journal_name_);
  } catch (const NotAPlainFile& e) {
    throw ChangeRefused("the journal " + journal_name_ + " cannot be made: " + e.what());
  }
  if (in_the_way) throw ChangeRefused("the journal " + journal_name_ + " of another change is in the way");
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
    const std::string old = read_whole_file(disk_, directory_, name);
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

namespace {

// How a file comes back, from the first record that names it: written in place (its old
// length, then old regions inside it), saved whole, or made by the change.
struct Plan {
  bool named = false;
  Kind how = kLength;
  std::int64_t length = 0;
  JournalReader::Record whole;  // kWhole: where its old bytes lie in the journal
};

// Old regions go back later ones first, so that the oldest bytes of a region are the ones
// left. The way back is found from a mark every this many records: the marks and one stretch
// between two of them are all that is held in memory, however long the journal is.
constexpr std::int64_t kRecordsPerMark = 256;

}  // namespace

Rollback roll_back_journal(Disk& disk, const std::string& directory, const ResolvedSet& set) {
  const std::string journal_name = set.journal_name();
  if (!disk.exists(directory, journal_name)) return Rollback::kNoJournal;
  const std::string where = "the journal " + journal_name + " of an interrupted change";
  auto journal = disk.open_record_file(directory, journal_name, 1, false);
  const std::int64_t size = journal->size_in_bytes();
  if (size > kMaxJournalBytes) throw JournalError(where + " cannot be read: it is too long to be one");
  const auto read = [&journal](std::int64_t offset, std::span<char> out) { journal->read(offset, out, '\0'); };

  // First every record is read and checked, and the way each file comes back planned; nothing
  // is written until the whole journal has proved sound.
  std::optional<JournalReader> reader;
  std::vector<Plan> plans;
  std::vector<std::int64_t> marks;
  std::int64_t records = 0;
  try {
    reader.emplace(read, size, journal_name.substr(0, journal_name.size() - 3));  // BASE of BASE.WJ
    JournalReader::Record r;
    while (reader->next(r)) {
      if (records++ % kRecordsPerMark == 0) marks.push_back(r.head_at);
      plans.resize(reader->files().size());
      Plan& p = plans[static_cast<std::size_t>(r.file)];
      const std::string& name = reader->files()[static_cast<std::size_t>(r.file)].name;
      if (!p.named) {
        if (r.kind == kRegion) throw JournalError("it holds old bytes of " + name + " before its old length");
        p.named = true;
        p.how = r.kind;
        p.length = r.kind == kAbsent ? 0 : r.position;
        if (r.kind == kWhole) p.whole = r;
        continue;
      }
      if (p.how == kLength && r.kind == kLength) continue;  // said once more: the first one counts
      if (p.how != kLength || r.kind != kRegion) throw JournalError("it holds a record this program never writes");
      if (r.position + r.length > p.length) throw JournalError("it holds old bytes beyond the file's old length");
    }
  } catch (const JournalError& e) { throw JournalError(where + " cannot be read: " + e.what()); }
  auto remove_journal = [&] {
    journal.reset();
    disk.remove(directory, journal_name);
    disk.sync_directory(directory);
  };
  if (reader->header_torn() || records == 0) {
    remove_journal();
    return Rollback::kNothingWritten;
  }
  const std::vector<JournalFileEntry>& files = reader->files();
  plans.resize(files.size());

  // Each name the journal holds stands for a file of this set, or the journal is none of its.
  std::vector<std::string> targets;
  for (const JournalFileEntry& file : files) {
    const std::optional<std::string> target = set.file_for(file.name);
    if (!target)
      throw JournalError(where + " cannot be applied: it names " + file.name + ", which is no file of the wine file " +
                         set.identity());
    if (std::find(targets.begin(), targets.end(), *target) != targets.end())
      throw JournalError(where + " cannot be applied: it names the file " + *target + " twice");
    targets.push_back(*target);
  }

  // A journal of this set as it is now: every file it never touched is as the change found it.
  if (!reader->first_version()) {
    for (std::size_t f = 0; f < files.size(); ++f) {
      if (plans[f].named) continue;
      if (disk.stamp(directory, targets[f]) != files[f].at_start)
        throw JournalError(where + " belongs to another state of the set (" + files[f].name +
                           " has changed since the change began); it is not applied");
    }
  }

  // Every file to be put back is opened before the first byte is written back.
  std::vector<std::unique_ptr<RecordFile>> handles(files.size());
  try {
    for (std::size_t f = 0; f < plans.size(); ++f) {
      const Plan& p = plans[f];
      if (!p.named || p.how == kAbsent) continue;
      if (p.how == kLength && !disk.exists(directory, targets[f]))
        throw JournalError(files[f].name + ", which the change wrote in place, is missing");
      handles[f] = disk.open_record_file(directory, targets[f], 1, p.how == kWhole);
      // Files written in place only grow while a change is under way.
      if (p.how == kLength && p.length > handles[f]->size_in_bytes())
        throw JournalError("it gives " + files[f].name + " an old length beyond its length now");
    }
  } catch (const DiskError& e) { throw JournalError(where + " cannot be applied: " + e.what()); }

  const auto put_back = [&](const JournalReader::Record& r, RecordFile& to, std::int64_t at) {
    reader->read_data(r, [&](std::string_view piece) {
      to.write(at, std::span<const char>(piece.data(), piece.size()));
      at += static_cast<std::int64_t>(piece.size());
    });
  };
  for (std::size_t m = marks.size(); m-- > 0;) {
    const std::int64_t stretch_end = m + 1 < marks.size() ? marks[m + 1] : reader->end();
    std::vector<JournalReader::Record> regions;
    for (std::int64_t at = marks[m]; at < stretch_end;) {
      const JournalReader::Record r = reader->record_at(at);
      at = r.data_at + r.length;
      if (r.kind != kRegion || r.length == 0 || r.file >= static_cast<int>(plans.size())) continue;
      const auto f = static_cast<std::size_t>(r.file);
      if (plans[f].how == kLength && handles[f]) regions.push_back(r);
    }
    for (auto r = regions.rbegin(); r != regions.rend(); ++r)
      put_back(*r, *handles[static_cast<std::size_t>(r->file)], r->position);
  }
  for (std::size_t f = 0; f < plans.size(); ++f) {
    if (!handles[f]) continue;
    if (plans[f].how == kWhole) put_back(plans[f].whole, *handles[f], 0);
    handles[f]->truncate(plans[f].length);
    handles[f]->sync();
    handles[f].reset();
  }
  bool removed = false;
  for (std::size_t f = 0; f < plans.size(); ++f)
    if (plans[f].named && plans[f].how == kAbsent) removed = disk.remove(directory, targets[f]) || removed;
  // The files put back are lasting before the journal that could put them back again goes.
  if (removed) disk.sync_directory(directory);
  remove_journal();
  return Rollback::kUndone;
}

}  // namespace corklore
