/*
 * Simulates a disk in memory and keeps two versions of its files: the one the running code sees,
 * and the one on the device. Writes, renames and removals change the first, and the syncs copy it
 * to the second. Changes and flushes pass through numbered write points, and a fault armed for one
 * of them throws before that step takes effect. After a simulated kill or power cut the disk
 * operations throw Stopped until restart() settles which version survives. Open files and locks
 * share state with the disk by pointer, and restart() makes files opened before it unusable.
 */
#include "testing/crash_disk.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "base/letters.h"

namespace corklore::test {

namespace {

// Directory entries and open files share an inode by pointer, so a write through an open file
// shows at once under its name. Until a flush, data and durable may differ.
struct Inode {
  std::string data;     // as written
  std::string durable;  // as on the device
  long modified = 0;    // the disk's clock at the last change of data, as written and as on the device
  long durable_modified = 0;
};
using InodePtr = std::shared_ptr<Inode>;

// The same name can lead to different inodes in the two maps, or be in just one of them, between a
// create, rename or removal and the flush that makes it durable.
struct Directory {
  std::map<std::string, InodePtr> names;
  std::map<std::string, InodePtr> durable_names;
};

// The sizes are compared first because this form of std::equal takes no end for b and would read
// past a shorter one.
bool same_folded(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

}  // namespace

// Holders of each locked name: a count of shared locks, or -1 for the one exclusive lock.
using LockTable = std::map<std::string, int>;

struct CrashDisk::State {
  std::shared_ptr<LockTable> locks = std::make_shared<LockTable>();
  std::map<std::string, Directory> dirs;
  long points = 0;
  long armed_at = 0;
  Fault fault = Fault::power_cut;
  // While this is set, check_running() throws; restart() reads it to choose the surviving version
  // and then clears it.
  std::optional<Fault> stopped_by;
  long generation = 0;
  long clock = 0;  // ticks at every change of a file's bytes: the files' modification times
  std::map<std::string, std::set<std::string>> protected_names;  // by directory

  void check_running() const {
    if (stopped_by) throw Stopped();
  }

  // Checks for a stopped disk first, so operations that look up their directory here need no check
  // of their own. An unknown name throws rather than making a directory.
  Directory& dir(const std::string& name) {
    check_running();
    auto it = dirs.find(name);
    if (it == dirs.end()) throw DiskError("no directory " + name);
    return it->second;
  }

  // One write point: counted, and failed or stopped when it is the armed one.
  void point() {
    check_running();
    ++points;
    if (armed_at == 0 || points != armed_at) return;
    // Disarmed before throwing, so the fault strikes once: after an eio or enospc the caller can
    // go on, and a retry passes.
    armed_at = 0;
    switch (fault) {
      case Fault::power_cut:
      case Fault::kill: stopped_by = fault; throw Stopped();
      case Fault::eio: throw DiskError("Input/output error");
      case Fault::enospc: throw DiskError("No space left on device");
    }
  }
};

namespace {

class CrashRecordFile : public RecordFile {
 public:
  CrashRecordFile(std::shared_ptr<CrashDisk::State> state, std::string dir, std::string name, int record_size,
                  InodePtr inode, bool created)
      : state_(std::move(state)),
        dir_(std::move(dir)),
        name_(std::move(name)),
        record_size_(record_size),
        inode_(std::move(inode)),
        created_(created),
        generation_(state_->generation) {}

  void read(std::int64_t index, std::span<char> out, char fill) override {
    check();
    const auto offset = static_cast<std::size_t>(index * record_size_);
    const std::string& data = inode_->data;
    // A read past the end is no error: the missing part is filled. With records of 128 bytes and
    // 300 bytes of data, index 2 starts at 256, so 44 bytes are copied and the other 84 get the
    // fill character.
    std::size_t got = offset < data.size() ? std::min(out.size(), data.size() - offset) : 0;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(std::min(offset, data.size())), got, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), fill);
  }
  void write(std::int64_t index, std::span<const char> bytes) override {
    check();
    // The point comes before the change, so a write that fails here leaves the data and its time
    // as they were.
    state_->point();
    const auto offset = static_cast<std::size_t>(index * record_size_);
    std::string& data = inode_->data;
    // A write beyond the end fills the gap with zero bytes.
    if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    inode_->modified = ++state_->clock;
  }
  std::int64_t record_count() override {
    check();
    // The division drops a partial last record: 300 bytes in records of 128 count as 2.
    return static_cast<std::int64_t>(inode_->data.size()) / record_size_;
  }
  void sync() override {
    check();
    state_->point();
    inode_->durable = inode_->data;
    inode_->durable_modified = inode_->modified;
    // The first sync of a file this object created also makes its name durable, and no other name
    // in the directory. A power cut before that loses the whole file.
    if (created_) {
      state_->dir(dir_).durable_names[name_] = inode_;
      created_ = false;
    }
  }
  std::int64_t size_in_bytes() override {
    check();
    return static_cast<std::int64_t>(inode_->data.size());
  }
  void truncate(std::int64_t bytes) override {
    check();
    state_->point();
    inode_->data.resize(static_cast<std::size_t>(bytes), '\0');
    inode_->modified = ++state_->clock;
  }

 private:
  void check() {
    state_->check_running();
    // Each restart raises the generation, so a file object left from before it can't touch the
    // disk that came back.
    if (generation_ != state_->generation) throw DiskError("the program that opened " + name_ + " has gone");
    auto& names = state_->dir(dir_).names;
    auto it = names.find(name_);
    // Comparing inodes, not just names, catches a file that was replaced under the same name, as
    // write_lines() and rename() do.
    if (it == names.end() || it->second != inode_) throw DiskError("file was replaced or removed: " + name_);
  }

  std::shared_ptr<CrashDisk::State> state_;
  std::string dir_, name_;
  int record_size_;
  InodePtr inode_;
  bool created_;
  long generation_;
};

}  // namespace

CrashDisk::CrashDisk() : state_(std::make_shared<State>()) {}
CrashDisk::~CrashDisk() = default;

void CrashDisk::put_directory(const std::string& dir, const Files& files) {
  Directory& d = state_->dirs[dir];
  for (const auto& [name, bytes] : files) {
    // The bytes go in as both written and durable, so these files survive a power cut without a
    // sync.
    auto inode = std::make_shared<Inode>(Inode{bytes, bytes});
    d.names[name] = inode;
    d.durable_names[name] = inode;
  }
}

std::unique_ptr<CrashDisk> CrashDisk::clone() const {
  // The copy starts with its own empty lock table, no armed fault, no stop and its point count at
  // zero.
  auto copy = std::make_unique<CrashDisk>();
  State& to = *copy->state_;
  to.clock = state_->clock;
  to.protected_names = state_->protected_names;
  // Maps each source inode to its one copy. An inode that is in both names and durable_names must
  // stay a single object, or a sync in the copy would not reach the durable side.
  std::map<const Inode*, InodePtr> copied;
  auto inode_of = [&](const InodePtr& inode) {
    InodePtr& made = copied[inode.get()];
    if (!made) made = std::make_shared<Inode>(*inode);
    return made;
  };
  for (const auto& [name, dir] : state_->dirs) {
    Directory& d = to.dirs[name];
    for (const auto& [file, inode] : dir.names) d.names[file] = inode_of(inode);
    for (const auto& [file, inode] : dir.durable_names) d.durable_names[file] = inode_of(inode);
  }
  return copy;
}

std::vector<std::string> CrashDisk::directories() const {
  std::vector<std::string> out;
  for (const auto& [name, dir] : state_->dirs) out.push_back(name);
  return out;
}

// Marks the disk as stopped by a power cut without needing an armed point, so that restart() drops
// what was not flushed.
void CrashDisk::cut_power() {
  state_->stopped_by = Fault::power_cut;
  restart();
}

// Doesn't check for a stop, so the files can be looked at while the disk is stopped. An unknown
// directory gives an empty result.
CrashDisk::Files CrashDisk::files(const std::string& dir) const {
  Files out;
  auto it = state_->dirs.find(dir);
  if (it == state_->dirs.end()) return out;
  for (const auto& [name, inode] : it->second.names) out[name] = inode->data;
  return out;
}

long CrashDisk::points() const { return state_->points; }

void CrashDisk::arm(Fault fault, long nth) {
  state_->fault = fault;
  // Counts from now: with 10 points passed and nth 3, the point numbered 13 fails. Zero or less
  // disarms.
  state_->armed_at = nth > 0 ? state_->points + nth : 0;
}

void CrashDisk::disarm() { state_->armed_at = 0; }

bool CrashDisk::stopped() const { return state_->stopped_by.has_value(); }

// If neither a kill nor a power cut stopped the disk, both versions stay as they are, but open
// files still become unusable.
void CrashDisk::restart() {
  if (state_->stopped_by == Fault::kill) {
    // The operating system writes out what the killed program gave it.
    for (auto& [name, dir] : state_->dirs) {
      dir.durable_names = dir.names;
      for (auto& [file, inode] : dir.names) {
        inode->durable = inode->data;
        inode->durable_modified = inode->modified;
      }
    }
  }
  if (state_->stopped_by == Fault::power_cut) {
    for (auto& [name, dir] : state_->dirs) {
      // Files created or renamed without a flush lose their new names, and removed ones whose
      // removal was not flushed come back.
      dir.names = dir.durable_names;
      for (auto& [file, inode] : dir.names) {
        inode->data = inode->durable;
        inode->modified = inode->durable_modified;
      }
    }
  }
  state_->stopped_by.reset();
  state_->armed_at = 0;
  ++state_->generation;
}

std::unique_ptr<RecordFile> CrashDisk::open_record_file(const std::string& dir, const std::string& name,
                                                        int record_size, bool create) {
  if (!is_plain_file_name(name)) throw DiskError("cannot open " + name);
  Directory& d = state_->dir(dir);
  bool created = false;
  auto it = d.names.find(name);
  if (it == d.names.end()) {
    if (!create) throw DiskError("cannot open " + dir + "/" + name + ": No such file or directory");
    // Only making a new file spends a write point; opening an existing one does not.
    state_->point();
    it = d.names.emplace(name, std::make_shared<Inode>()).first;
    created = true;
  }
  return std::make_unique<CrashRecordFile>(state_, dir, name, record_size, it->second, created);
}

std::vector<std::string> CrashDisk::read_lines(const std::string& dir, const std::string& name) {
  Directory& d = state_->dir(dir);
  auto it = d.names.find(name);
  if (it == d.names.end()) throw DiskError("cannot open " + dir + "/" + name + ": No such file or directory");
  return text_lines(it->second->data);
}

// Replaces the file through a temporary one with four write points. The contents are durable
// before the rename, and the rename before the last point is not, so a power cut at any of the
// four leaves the old file after restart.
void CrashDisk::write_lines(const std::string& dir, const std::string& name, const std::vector<std::string>& lines) {
  if (!is_plain_file_name(name)) throw DiskError("cannot open " + name);
  Directory& d = state_->dir(dir);
  const std::string temp = "." + name + ".new";
  const std::string text = text_file_bytes(lines);
  try {
    state_->point();  // a fresh copy written
    const long now = ++state_->clock;
    auto inode = std::make_shared<Inode>(Inode{text, "", now, 0});
    d.names[temp] = inode;
    state_->point();  // flushed
    inode->durable = text;
    inode->durable_modified = now;
  } catch (const DiskError&) {
    d.names.erase(temp);
    throw;
  }
  state_->point();  // renamed over the old one
  d.names[name] = d.names[temp];
  d.names.erase(temp);
  state_->point();  // the directory flushed
  // Flushes the whole directory, so other pending creations, renames and removals in it become
  // durable too.
  d.durable_names = d.names;
}

std::vector<std::string> CrashDisk::list(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> out;
  for (const auto& [name, inode] : state_->dir(dir).names)
    if (matches_wildcard(name, pattern)) out.push_back(name);
  return out;
}

bool CrashDisk::exists(const std::string& dir, const std::string& name) {
  return is_plain_file_name(name) && state_->dir(dir).names.count(name) != 0;
}

std::string CrashDisk::resolve_case(const std::string& dir, const std::string& name) {
  if (exists(dir, name)) return name;
  // Reached only without an exact match. The first name in map order that differs just in ASCII
  // case wins; with none, the name comes back unchanged.
  for (const auto& [candidate, inode] : state_->dir(dir).names)
    if (same_folded(candidate, name)) return candidate;
  return name;
}

bool CrashDisk::remove(const std::string& dir, const std::string& name) {
  Directory& d = state_->dir(dir);
  // A missing file returns false and spends no write point.
  if (!d.names.count(name)) return false;
  state_->point();
  // Only the visible name goes. Until sync_directory() or another flush of the directory, a power
  // cut brings the file back.
  d.names.erase(name);
  return true;
}

void CrashDisk::sync_directory(const std::string& dir) {
  Directory& d = state_->dir(dir);
  state_->point();
  d.durable_names = d.names;
}

namespace {

class MemoryLock : public FileLock {
 public:
  MemoryLock(std::shared_ptr<LockTable> table, std::string key) : table_(std::move(table)), key_(std::move(key)) {}
  ~MemoryLock() override {
    // An exclusive hold of -1 goes back to 0, and a shared count drops by one, as from 2 to 1.
    int& holders = (*table_)[key_];
    holders = holders < 0 ? 0 : holders - 1;
  }

 private:
  std::shared_ptr<LockTable> table_;
  std::string key_;
};

}  // namespace

std::unique_ptr<FileLock> CrashDisk::try_lock(const std::string& dir, const std::string& name, LockKind kind,
                                              bool create) {
  if (!exists(dir, name)) {
    if (!create) throw DiskError(name + ": no such file");
    // As the real disk does: the empty file made, then the directory flushed.
    Directory& d = state_->dir(dir);
    state_->point();
    auto inode = std::make_shared<Inode>();
    d.names[name] = inode;
    state_->point();
    d.durable_names[name] = inode;
  }
  const std::shared_ptr<LockTable>& table = state_->locks;
  const std::string key = dir + "/" + name;
  int& holders = (*table)[key];
  // Exclusive needs no holder at all, shared only needs no exclusive one. With two shared holders,
  // another shared lock makes 3 and an exclusive request gets null.
  if (kind == LockKind::kExclusive ? holders != 0 : holders < 0) return nullptr;
  holders = kind == LockKind::kExclusive ? -1 : holders + 1;
  return std::make_unique<MemoryLock>(table, key);
}

std::optional<FileStamp> CrashDisk::stamp(const std::string& dir, const std::string& name) {
  if (!exists(dir, name)) return std::nullopt;
  const Inode& inode = *state_->dir(dir).names.at(name);
  return FileStamp{static_cast<std::int64_t>(inode.data.size()), inode.modified};
}

bool CrashDisk::writable(const std::string& dir, const std::string& name) {
  // Checked here directly because this method doesn't go through dir(); so an unknown directory
  // counts as writable instead of throwing.
  state_->check_running();
  auto it = state_->protected_names.find(dir);
  return it == state_->protected_names.end() || !it->second.count(name);
}

void CrashDisk::set_write_protected(const std::string& dir, const std::string& name, bool on) {
  // The mark belongs to the name, not the inode: it stays when the file is replaced and doesn't
  // follow a rename.
  if (on) state_->protected_names[dir].insert(name);
  else state_->protected_names[dir].erase(name);
}

void CrashDisk::rename(const std::string& dir, const std::string& from, const std::string& to) {
  if (!is_plain_file_name(from) || !is_plain_file_name(to)) throw DiskError("cannot rename " + from);
  Directory& d = state_->dir(dir);
  auto it = d.names.find(from);
  if (it == d.names.end()) throw DiskError("cannot rename " + from + ": No such file or directory");
  state_->point();
  // The pointer is copied out before the erase, which invalidates the iterator. An existing file
  // under the new name is replaced, and the change is not durable until the directory is flushed.
  InodePtr inode = it->second;
  d.names.erase(it);
  d.names[to] = inode;
}

}  // namespace corklore::test
