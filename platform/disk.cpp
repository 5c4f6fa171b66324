#include "platform/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "base/letters.h"
#include "platform/presence_watch.h"

namespace corklore {

bool is_plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

namespace {


bool wildcard_at(const std::string& name, std::size_t n, const std::string& pattern, std::size_t p) {
  // Iterative glob with one back-tracking point for the last "*" seen.
  std::size_t star = std::string::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || ascii_upper(pattern[p]) == ascii_upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string read_whole_file(Disk& disk, const std::string& dir, const std::string& name) {
  auto file = disk.open_record_file(dir, name, 1, false);
  const std::int64_t length = file->size_in_bytes();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (length > 0) file->read(0, bytes, '\0');
  return bytes;
}

std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

bool matches_wildcard(const std::string& name, const std::string& pattern) { return wildcard_at(name, 0, pattern, 0); }

void RecordFile::read_part(std::int64_t index, int record_size, int offset, std::span<char> out, char fill) {
  if (offset < 0 || offset + static_cast<std::int64_t>(out.size()) > record_size)
    throw std::out_of_range("a part beyond its record");
  std::string record(static_cast<std::size_t>(record_size), fill);
  read(index, record, fill);
  std::memcpy(out.data(), record.data() + offset, out.size());
}

std::string text_file_bytes(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::int64_t RecordFile::size_in_bytes() { throw DiskError("this disk cannot tell a file's length"); }
void RecordFile::truncate(std::int64_t) { throw DiskError("this disk cannot shorten a file"); }
bool Disk::remove(const std::string&, const std::string&) { throw DiskError("this disk cannot remove a file"); }
void Disk::sync_directory(const std::string&) { throw DiskError("this disk cannot flush a directory"); }

std::int64_t Disk::clock_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
std::vector<LinkLeftOut> Disk::links_left_out(const std::string&, const std::string&) { return {}; }
std::optional<FileStamp> Disk::stamp(const std::string& dir, const std::string& name) {
  if (!exists(dir, name)) return std::nullopt;
  return FileStamp{open_record_file(dir, name, 1, false)->size_in_bytes(), 0};
}
std::optional<SymbolicLink> Disk::symbolic_link(const std::string&, const std::string&) { return std::nullopt; }
bool Disk::writable(const std::string&, const std::string&) { return true; }
void Disk::rename(const std::string&, const std::string&, const std::string&) {
  throw DiskError("this disk cannot rename a file");
}
std::unique_ptr<FileLock> Disk::try_lock(const std::string&, const std::string&, LockKind, bool) {
  return std::make_unique<FileLock>();
}

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& dir, const std::string& name, int err) {
  std::string where = name.empty() ? dir : dir + "/" + name;
  throw DiskError(what + " " + where + ": " + std::strerror(err));
}

void refuse_unless_plain(const std::string& dir, const std::string& name) {
  if (!is_plain_file_name(name)) fail("cannot open", dir, name, ENOENT);
}

// Every open of a file takes these: a named pipe or a device put under a file's name does not
// hold the open up (nor becomes the program's terminal), and the status of what was opened is
// looked at before a byte is read. On a plain file O_NONBLOCK changes nothing.
constexpr int kOpenFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

[[noreturn]] void refuse_not_plain(const std::string& dir, const std::string& name, mode_t mode) {
  throw NotAPlainFile((dir.empty() ? name : dir + "/" + name) + " is " + kind_of(mode) + ", not a plain file", name);
}

// Refuses an open file that is no plain file.
void check_plain(int fd, const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("cannot examine", dir, name, errno);
  if (!S_ISREG(st.st_mode)) refuse_not_plain(dir, name, st.st_mode);
}

// A file descriptor closed on every way out.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

Fd open_directory(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail("cannot open directory", dir, "", errno);
  return Fd(fd);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies out of a file mapping. A mapped file that another program cuts short raises SIGBUS on
// the pages past its new end; while a copy runs, the handler turns that into a return of false
// instead of the end of the program. Anything else that raises SIGBUS meets the handler that
// was there before.
struct MappedCopyGuard {
  sigjmp_buf* volatile jump = nullptr;
  const char* volatile from = nullptr;
  volatile std::size_t length = 0;
  struct sigaction previous {};
  bool installed = false;
};
MappedCopyGuard mapped_copy_guard;

extern "C" void on_bus_error(int, siginfo_t* info, void*) {
  MappedCopyGuard& g = mapped_copy_guard;
  const char* address = static_cast<const char*>(info->si_addr);
  if (g.jump && address >= g.from && address < g.from + g.length) siglongjmp(*g.jump, 1);
  // Not a copy of ours: back to the previous disposition; the fault strikes again under it.
  ::sigaction(SIGBUS, &g.previous, nullptr);
}

void install_mapped_copy_guard() {
  MappedCopyGuard& g = mapped_copy_guard;
  if (g.installed) return;
  struct sigaction bus {};
  bus.sa_sigaction = on_bus_error;
  // SA_NODEFER: the jump out of the handler leaves SIGBUS unblocked without saving and restoring
  // the signal mask around every copy (a system call each time).
  bus.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&bus.sa_mask);
  g.installed = ::sigaction(SIGBUS, &bus, &g.previous) == 0;
}

bool copy_from_mapping(char* to, const char* from, std::size_t length) {
  MappedCopyGuard& g = mapped_copy_guard;
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    g.jump = nullptr;
    return false;
  }
  g.from = from;
  g.length = length;
  g.jump = &here;
  std::memcpy(to, from, length);
  g.jump = nullptr;
  return true;
}

// Files cut short by any record file of this process: a file mapped at a greater length maps
// itself anew. (Growth needs no notice: records past the mapping are read with pread.)
std::uint64_t record_files_cut_short = 0;

// A record file opened relative to its directory. Before an access it makes sure the file is
// still the one named in a directory that still exists: a file deleted or replaced, or a
// directory removed or moved away, fails like a removed disk instead of taking writes that
// would be lost with the ghost. Under a presence hold that check is made when the hold begins
// and where an access fails.
//
// A file that has been held once is watched along its path from then on: while the kernel has
// given no notice since its last check passed, nothing along the path has changed, and the
// check is not made again (an operation in the record view then costs no system call here).
// Where the path cannot be watched (a symbolic link along it, a network file system that another
// machine changes without a notice here, watches refused) every check is made, as before.
//
// Reads come from a read-only shared mapping of the file, made when an operation first checks
// the file: a walk costs
// no system call per record, the mapped pages are the page cache's own (no private copy), and
// every write through this file or any other is seen at once. Records past the end mapped (the
// file grew since) are read with pread.
class RealRecordFile : public RecordFile {
 public:
  RealRecordFile(std::string dir, std::string name, int record_size, Fd dir_fd, Fd fd, bool created)
      : dir_(std::move(dir)),
        name_(std::move(name)),
        record_size_(record_size),
        dir_fd_(std::move(dir_fd)),
        fd_(std::move(fd)),
        created_(created),
        path_(dir_.empty() ? name_ : dir_ + "/" + name_) {
    file_id_ = examine();
    if (::fstat(dir_fd_.get(), &dir_id_) != 0) fail("cannot examine directory", dir_, "", errno);
  }
  ~RealRecordFile() override { unmap(); }

  void read(std::int64_t index, std::span<char> out, char fill) override {
    check_unless_held();
    check_index(index);
    const std::int64_t offset = index * record_size_;
    if (map_ && offset + static_cast<std::int64_t>(out.size()) <= mapped_size_) {
      if (copy_from_mapping(out.data(), map_ + offset, out.size())) return;
      unmap();
      check_present();
      fail("file was cut short:", dir_, name_, EIO);
    }
    read_at(offset, out, fill);
  }

  void read_part(std::int64_t index, int record_size, int offset, std::span<char> out, char fill) override {
    if (record_size != record_size_ || offset < 0 || offset + static_cast<std::int64_t>(out.size()) > record_size)
      throw std::out_of_range("a part beyond its record");
    check_unless_held();
    check_index(index);
    const std::int64_t at = index * record_size_ + offset;
    if (map_ && at + static_cast<std::int64_t>(out.size()) <= mapped_size_) {
      if (copy_from_mapping(out.data(), map_ + at, out.size())) return;
      unmap();
      check_present();
      fail("file was cut short:", dir_, name_, EIO);
    }
    read_at(at, out, fill);
  }

  void prefetch(std::int64_t offset, std::int64_t length) override {
    // Only bytes mapped already: a hint never faults, and never checks the disk.
    if (!map_ || offset < 0 || length <= 0 || offset + length > mapped_size_) return;
    constexpr std::int64_t kLine = 64;
    for (std::int64_t at = offset & ~(kLine - 1); at < offset + length; at += kLine) __builtin_prefetch(map_ + at);
  }

  void write(std::int64_t index, std::span<const char> bytes) override {
    check_unless_held();
    check_index(index);
    std::int64_t offset = index * record_size_;
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put =
          ::pwrite(fd_.get(), bytes.data() + done, bytes.size() - done, offset + static_cast<std::int64_t>(done));
      if (put < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        check_present();
        fail("cannot write", dir_, name_, err);
      }
      done += static_cast<std::size_t>(put);
    }
    // What this file wrote past the length its check found is there to be mapped next time.
    checked_size_ = std::max(checked_size_, offset + static_cast<std::int64_t>(bytes.size()));
  }

  std::int64_t record_count() override {
    check_unless_held();
    return examine().st_size / record_size_;
  }

  std::int64_t size_in_bytes() override {
    check_unless_held();
    return examine().st_size;
  }

  void truncate(std::int64_t bytes) override {
    check_unless_held();
    if (bytes < 0) fail("no length below zero for", dir_, name_, EINVAL);
    unmap();                   // the pages past the new end are gone with it
    checked_in_hold_ = false;  // the next access maps the file at its new length
    check_passed_ = false;     // which it looks up
    ++record_files_cut_short;  // as does every other handle on the file
    while (::ftruncate(fd_.get(), bytes) != 0)
      if (errno != EINTR) fail("cannot shorten", dir_, name_, errno);
  }

  void sync() override {
    check_unless_held();
    if (::fsync(fd_.get()) != 0) fail("cannot flush", dir_, name_, errno);
    if (created_) {
      // A file made by this open is durable only once its directory entry is.
      if (::fsync(dir_fd_.get()) != 0) fail("cannot flush directory", dir_, "", errno);
      created_ = false;
    }
  }

  void hold_presence() override { ++holds_; }
  std::int64_t presence_checks() const override { return presence_checks_; }

  void release_presence() override {
    if (holds_ > 0 && --holds_ == 0) checked_in_hold_ = false;
  }

 private:
  void check_index(std::int64_t index) const {
    if (index < 0) fail("no record before the first in", dir_, name_, EINVAL);
  }

  // Bytes from `offset` of the file by pread; past its end, `fill`.
  void read_at(std::int64_t offset, std::span<char> out, char fill) {
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t got = ::pread(fd_.get(), out.data() + done, out.size() - done, offset + static_cast<std::int64_t>(done));
      if (got < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        check_present();
        fail("cannot read", dir_, name_, err);
      }
      if (got == 0) break;  // end of file: the rest is fill
      done += static_cast<std::size_t>(got);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), fill);
  }

  struct stat examine() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) fail("cannot examine", dir_, name_, errno);
    return st;
  }

  // Every access outside a hold; under a hold, the first access only (a file the operation
  // never touches costs nothing). That first check also brings the mapping up to the file's
  // size: an operation of many reads is worth a mapping, single accesses (a tool appending
  // record after record) are not. A watched file skips the look-up while nothing changed.
  void check_unless_held() {
    if (holds_ == 0) {
      if (!unchanged_since_check()) check_and_watch(false);
      return;
    }
    if (checked_in_hold_) return;
    map(unchanged_since_check() ? checked_size_ : check_and_watch(!watch_refused_).st_size);
    checked_in_hold_ = true;
  }

  // True while the kernel has said nothing about the path since the last check passed, and no
  // file was cut short since: the file is still the one named there, at least as long as
  // checked_size_ (what another program cuts off a mapped file fails its read as cut short).
  bool unchanged_since_check() const {
    return watched_ && check_passed_ && presence_watch::generation() == checked_at_ &&
           record_files_cut_short == cuts_at_check_ && presence_watch::available();
  }

  // The check, with the watch along the path made (`start`, the first time a hold checks) or
  // made anew where it stands: the directories the path leads through now are the ones
  // watched. The generation is read before the watch and the check, so that a notice that
  // comes during either leads to another check next time.
  struct stat check_and_watch(bool start) {
    if (!start && !watched_) return check_present();
    const std::uint64_t seen = presence_watch::generation();
    cuts_at_check_ = record_files_cut_short;
    check_passed_ = false;
    presence_watch::take_notices(seen);
    const bool watching = presence_watch::watch(dir_, path_, seen);
    watched_ = false;
    // A watch that failed because the path is gone is tried again when the file is back; one
    // that failed on a path that is there (a symbolic link, limits) is given up for good.
    const struct stat named_file = check_present();
    watched_ = watching;
    watch_refused_ = !watching;
    checked_at_ = seen;
    checked_size_ = named_file.st_size;
    check_passed_ = true;
    return named_file;
  }

  // The file's status, once it is known to be the open file and named in its directory: the
  // directory's path and the name lead to the open file (so it was neither removed nor
  // replaced, nor its directory moved away). One system call while all is well: the identity
  // of the open file is taken once, when it is opened, as an open file's cannot change; where
  // the path leads elsewhere, two more say what went.
  struct stat check_present() const {
    ++presence_checks_;
    struct stat named_file {};
    if (::fstatat(AT_FDCWD, path_.c_str(), &named_file, AT_SYMLINK_NOFOLLOW) == 0 && same_file(file_id_, named_file))
      return named_file;
    return why_not_present();
  }

  // What became of a file whose path no longer leads to it: the name in the directory opened,
  // then the directory's path. The file's status when both are as they were after all.
  struct stat why_not_present() const {
    struct stat named_file {
    }, dir_now{};
    if (::fstatat(dir_fd_.get(), name_.c_str(), &named_file, AT_SYMLINK_NOFOLLOW) != 0) {
      const int err = errno;
      if (examine().st_nlink == 0) fail("file was removed:", dir_, name_, ENOENT);
      fail("file is gone:", dir_, name_, err);
    }
    if (!same_file(file_id_, named_file)) fail("file was replaced:", dir_, name_, ESTALE);
    if (::stat(dir_.empty() ? "." : dir_.c_str(), &dir_now) != 0) fail("directory is gone:", dir_, "", errno);
    if (!same_file(dir_id_, dir_now)) fail("directory was replaced:", dir_, "", ESTALE);
    return named_file;
  }

  // Maps the file's first `size` bytes (again, when its size changed since the last mapping).
  // Where the file cannot be mapped, every read takes pread.
  void map(std::int64_t size) {
    if (map_ && size == mapped_size_) return;
    unmap();
    if (size <= 0) return;
    install_mapped_copy_guard();
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd_.get(), 0);
    if (at == MAP_FAILED) return;
    map_ = static_cast<const char*>(at);
    mapped_size_ = size;
  }

  void unmap() {
    if (map_) ::munmap(const_cast<char*>(map_), static_cast<std::size_t>(mapped_size_));
    map_ = nullptr;
    mapped_size_ = 0;
  }

  std::string dir_;
  std::string name_;
  int record_size_;
  Fd dir_fd_;
  Fd fd_;
  bool created_;
  std::string path_;  // the directory's path and the name: what the presence check looks up
  struct stat file_id_ {
  }, dir_id_{};  // device and inode of the open file and its directory
  int holds_ = 0;
  bool checked_in_hold_ = false;
  bool watched_ = false;        // the kernel gives notice of changes along path_
  bool watch_refused_ = false;  // it could not: every access checks
  bool check_passed_ = false;
  std::uint64_t checked_at_ = 0;   // the notice generation read before the last check
  std::int64_t checked_size_ = 0;  // and grown by this file's own writes since
  std::uint64_t cuts_at_check_ = 0;
  mutable std::int64_t presence_checks_ = 0;
  const char* map_ = nullptr;
  std::int64_t mapped_size_ = 0;
};

Fd open_in(const Fd& dir_fd, const std::string& dir, const std::string& name, int flags, mode_t mode = 0) {
  int fd = ::openat(dir_fd.get(), name.c_str(), flags | kOpenFlags, mode);
  if (fd < 0) fail("cannot open", dir, name, errno);
  Fd result(fd);
  check_plain(result.get(), dir, name);
  return result;
}

std::string read_all(const Fd& fd, const std::string& dir, const std::string& name) {
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", dir, name, errno);
    }
    if (got == 0) break;
    text.append(buf, static_cast<std::size_t>(got));
  }
  return text;
}

void write_all(const Fd& fd, const std::string& text, const std::string& dir, const std::string& name) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(fd.get(), text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", dir, name, errno);
    }
    done += static_cast<std::size_t>(put);
  }
}

// What a name in a directory stands for: a plain file (itself, or the one a symbolic link
// leads to in the same directory), a link left out, something that is no plain file, or
// nothing.
struct Entry {
  enum class Kind { kNothing, kFile, kLeftOut, kNotAPlainFile } kind = Kind::kNothing;
  std::string file;                     // kFile: the plain file's own name in the directory
  LinkFault why = LinkFault::kMissing;  // kLeftOut
  mode_t mode = 0;                      // kNotAPlainFile: what it is
};

std::string real_path(const std::string& path, int& err) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) {
    err = errno;
    return "";
  }
  std::string out(real);
  std::free(real);
  return out;
}

Entry link_target(const Fd& dir_fd, const std::string& dir, const std::string& name) {
  const std::string base = dir.empty() ? "." : dir;
  int err = 0;
  const std::string real_dir = real_path(base, err);
  if (real_dir.empty()) fail("cannot examine directory", dir, "", err);
  const std::string real = real_path(base + "/" + name, err);
  if (real.empty()) {
    if (err == ENOENT || err == ENOTDIR) return {Entry::Kind::kLeftOut, "", LinkFault::kMissing};
    if (err == ELOOP) return {Entry::Kind::kLeftOut, "", LinkFault::kLoop};
    fail("cannot examine", dir, name, err);
  }
  const std::size_t slash = real.rfind('/');
  const std::string parent = slash == 0 ? "/" : real.substr(0, slash);
  const std::string leaf = real.substr(slash + 1);
  if (parent != real_dir || !is_plain_file_name(leaf)) return {Entry::Kind::kLeftOut, "", LinkFault::kOutside};
  // The leaf is looked at again from the directory itself, links not followed, so a link put
  // in its place meanwhile leads nowhere.
  struct stat st {};
  if (::fstatat(dir_fd.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {Entry::Kind::kLeftOut, "", LinkFault::kMissing};
    fail("cannot examine", dir, leaf, errno);
  }
  if (!S_ISREG(st.st_mode)) return {Entry::Kind::kLeftOut, "", LinkFault::kNotAFile};
  return {Entry::Kind::kFile, leaf, LinkFault::kMissing};
}

std::string link_text(const Fd& dir_fd, const std::string& dir, const std::string& name) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(dir_fd.get(), name.c_str(), text.data(), text.size());
    if (got < 0) fail("cannot read the link", dir, name, errno);
    if (static_cast<std::size_t>(got) < text.size()) {
      text.resize(static_cast<std::size_t>(got));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// One step along the link `name`: the directory the name it leads to stands in must be the
// link's own (the same directory, however the link spells it), and that name is looked at
// without following it further.
SymbolicLink one_step(const Fd& dir_fd, const std::string& dir, const std::string& name) {
  using Leads = SymbolicLink::Leads;
  SymbolicLink link;
  link.target = link_text(dir_fd, dir, name);
  if (link.target.empty()) return link;
  const std::string base = dir.empty() ? "." : dir;
  const std::string path = link.target.front() == '/' ? link.target : base + "/" + link.target;
  const std::size_t slash = path.rfind('/');
  const std::string leaf = path.substr(slash + 1);
  int err = 0;
  if (!is_plain_file_name(leaf)) {
    // "sub/", "..", ".": whatever they name has no name of its own in the directory.
    struct stat st {};
    link.leads = ::stat(path.c_str(), &st) != 0 ? Leads::kNothing
                 : S_ISDIR(st.st_mode)          ? Leads::kNotAFile
                                                : Leads::kOutside;
    return link;
  }
  const std::string real_dir = real_path(base, err);
  if (real_dir.empty()) fail("cannot examine directory", dir, "", err);
  const std::string parent = real_path(slash == 0 ? "/" : path.substr(0, slash), err);
  if (parent.empty()) {
    link.leads = Leads::kNothing;  // through a directory that is not there
    return link;
  }
  if (parent != real_dir) {
    link.leads = Leads::kOutside;
    return link;
  }
  struct stat st {};
  if (::fstatat(dir_fd.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) fail("cannot examine", dir, leaf, errno);
    link.leads = Leads::kNothing;
    return link;
  }
  link.file = leaf;
  link.leads = S_ISREG(st.st_mode) ? Leads::kPlainFile : S_ISLNK(st.st_mode) ? Leads::kLink : Leads::kNotAFile;
  if (link.leads == Leads::kNotAFile) link.file.clear();
  return link;
}

Entry look_up(const Fd& dir_fd, const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    // A directory that can be listed but not searched lands here: its files cannot be read.
    fail("cannot examine", dir, name, errno);
  }
  if (S_ISREG(st.st_mode)) return {Entry::Kind::kFile, name, LinkFault::kMissing};
  if (S_ISLNK(st.st_mode)) return link_target(dir_fd, dir, name);
  return {Entry::Kind::kNotAPlainFile, "", LinkFault::kNotAPlainFile, st.st_mode};
}

// The name to open for `name`: the plain file it stands for, or the name itself when there is
// nothing by that name (to be created, or to fail as missing). A link left out fails here.
std::string file_to_open(const Fd& dir_fd, const std::string& dir, const std::string& name) {
  const Entry e = look_up(dir_fd, dir, name);
  if (e.kind == Entry::Kind::kFile) return e.file;
  if (e.kind == Entry::Kind::kNotAPlainFile) refuse_not_plain(dir, name, e.mode);
  if (e.kind == Entry::Kind::kLeftOut)
    throw DiskError(
        "cannot open " + dir + "/" + name +
        (e.why == LinkFault::kOutside ? ": the link leads out of its directory" : ": the link leads to no file"));
  return name;
}

// The entries of a directory: the names of its plain files (links that lead to one included)
// and the links left out.
struct DirectoryScan {
  std::vector<std::string> files;
  std::vector<LinkLeftOut> left_out;
};

DirectoryScan scan_directory(const std::string& dir) {
  Fd dir_fd = open_directory(dir);
  int scan_fd = ::dup(dir_fd.get());
  if (scan_fd < 0) fail("cannot list", dir, "", errno);
  DIR* d = ::fdopendir(scan_fd);
  if (!d) {
    int err = errno;
    ::close(scan_fd);
    fail("cannot list", dir, "", err);
  }
  DirectoryScan scan;
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    names.emplace_back(e->d_name);
    errno = 0;
  }
  int err = errno;
  ::closedir(d);
  if (err != 0) fail("cannot list", dir, "", err);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!is_plain_file_name(name)) continue;
    const Entry entry = look_up(dir_fd, dir, name);
    if (entry.kind == Entry::Kind::kFile) scan.files.push_back(name);
    if (entry.kind == Entry::Kind::kLeftOut || entry.kind == Entry::Kind::kNotAPlainFile)
      scan.left_out.push_back({name, entry.why});
  }
  return scan;
}

std::vector<std::string> plain_files(const std::string& dir) { return scan_directory(dir).files; }

// flock(2) locks belong to the open file, not to the process: closing another descriptor of
// the same file (as reopening a set does) leaves them standing.
class RealFileLock : public FileLock {
 public:
  explicit RealFileLock(Fd fd) : fd_(std::move(fd)) {}
  ~RealFileLock() override { ::flock(fd_.get(), LOCK_UN); }

 private:
  Fd fd_;
};

class RealDisk : public Disk {
 public:
  std::unique_ptr<RecordFile> open_record_file(const std::string& dir, const std::string& name, int record_size,
                                               bool create) override {
    refuse_unless_plain(dir, name);
    if (record_size <= 0) fail("bad record size for", dir, name, EINVAL);
    Fd dir_fd = open_directory(dir);
    const std::string file = file_to_open(dir_fd, dir, name);
    return open_record_file_in(std::move(dir_fd), dir, file, record_size, create);
  }

  std::unique_ptr<RecordFile> open_record_file_in(Fd dir_fd, const std::string& dir, const std::string& name,
                                                  int record_size, bool create) {
    bool created = false;
    int fd = ::openat(dir_fd.get(), name.c_str(), O_RDWR | kOpenFlags);
    // A write-protected file (or a read-only file system) still reads, as a write-protected
    // disk does: reading works and the first write fails with a DiskError.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
      fd = ::openat(dir_fd.get(), name.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0 && errno == ENOENT && create) {
      fd = ::openat(dir_fd.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
      created = fd >= 0;
    }
    if (fd < 0) fail("cannot open", dir, name, errno);
    Fd file(fd);
    check_plain(file.get(), dir, name);
    return std::make_unique<RealRecordFile>(dir, name, record_size, std::move(dir_fd), std::move(file), created);
  }

  std::vector<std::string> read_lines(const std::string& dir, const std::string& name) override {
    refuse_unless_plain(dir, name);
    Fd dir_fd = open_directory(dir);
    Fd fd = open_in(dir_fd, dir, file_to_open(dir_fd, dir, name), O_RDONLY);
    return text_lines(read_all(fd, dir, name));
  }

  // Written to a fresh file beside the old one and renamed over it, so a failure part-way
  // leaves the old file whole. Through a link, the file it leads to is replaced and the link
  // stays.
  void write_lines(const std::string& dir, const std::string& named, const std::vector<std::string>& lines) override {
    refuse_unless_plain(dir, named);
    Fd dir_fd = open_directory(dir);
    const std::string name = file_to_open(dir_fd, dir, named);
    struct stat old {};
    mode_t mode = 0644;
    if (::fstatat(dir_fd.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(old.st_mode)) refuse_not_plain(dir, name, old.st_mode);
      mode = old.st_mode & 07777;
    }
    std::string temp = "." + name + ".new";
    const std::string text = text_file_bytes(lines);
    {
      Fd fd = open_in(dir_fd, dir, temp, O_WRONLY | O_CREAT | O_TRUNC, mode);
      try {
        write_all(fd, text, dir, temp);
        if (::fsync(fd.get()) != 0) fail("cannot flush", dir, temp, errno);
      } catch (...) {
        ::unlinkat(dir_fd.get(), temp.c_str(), 0);
        throw;
      }
    }
    if (::renameat(dir_fd.get(), temp.c_str(), dir_fd.get(), name.c_str()) != 0) {
      int err = errno;
      ::unlinkat(dir_fd.get(), temp.c_str(), 0);
      fail("cannot replace", dir, name, err);
    }
    if (::fsync(dir_fd.get()) != 0) fail("cannot flush directory", dir, "", errno);
  }

  std::vector<std::string> list(const std::string& dir, const std::string& pattern) override {
    std::vector<std::string> names = plain_files(dir);
    std::erase_if(names, [&](const std::string& n) { return !matches_wildcard(n, pattern); });
    return names;
  }

  std::vector<LinkLeftOut> links_left_out(const std::string& dir, const std::string& pattern) override {
    std::vector<LinkLeftOut> links = scan_directory(dir).left_out;
    std::erase_if(links, [&](const LinkLeftOut& l) { return !matches_wildcard(l.name, pattern); });
    return links;
  }

  bool exists(const std::string& dir, const std::string& name) override {
    if (!is_plain_file_name(name)) return false;
    Fd dir_fd = open_directory(dir);
    const Entry e = look_up(dir_fd, dir, name);
    if (e.kind == Entry::Kind::kNotAPlainFile) refuse_not_plain(dir, name, e.mode);
    return e.kind == Entry::Kind::kFile;
  }

  bool remove(const std::string& dir, const std::string& name) override {
    refuse_unless_plain(dir, name);
    Fd dir_fd = open_directory(dir);
    struct stat st {};
    if (::fstatat(dir_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return false;
      fail("cannot examine", dir, name, errno);
    }
    if (!S_ISREG(st.st_mode)) refuse_not_plain(dir, name, st.st_mode);
    if (::unlinkat(dir_fd.get(), name.c_str(), 0) != 0) {
      if (errno == ENOENT) return false;
      fail("cannot remove", dir, name, errno);
    }
    return true;
  }

  std::optional<FileStamp> stamp(const std::string& dir, const std::string& name) override {
    if (!is_plain_file_name(name)) return std::nullopt;
    Fd dir_fd = open_directory(dir);
    const Entry e = look_up(dir_fd, dir, name);
    if (e.kind != Entry::Kind::kFile) return std::nullopt;
    struct stat st {};
    if (::fstatat(dir_fd.get(), e.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return std::nullopt;
      fail("cannot examine", dir, e.file, errno);
    }
    return FileStamp{st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }

  std::optional<SymbolicLink> symbolic_link(const std::string& dir, const std::string& name) override {
    if (!is_plain_file_name(name)) return std::nullopt;
    Fd dir_fd = open_directory(dir);
    struct stat st {};
    if (::fstatat(dir_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return std::nullopt;
      fail("cannot examine", dir, name, errno);
    }
    if (!S_ISLNK(st.st_mode)) return std::nullopt;
    return one_step(dir_fd, dir, name);
  }

  bool writable(const std::string& dir, const std::string& name) override {
    if (!is_plain_file_name(name)) return true;
    Fd dir_fd = open_directory(dir);
    const Entry e = look_up(dir_fd, dir, name);
    if (e.kind != Entry::Kind::kFile) return true;
    struct stat st {};
    if (::fstatat(dir_fd.get(), e.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if ((st.st_mode & 0222) == 0) return false;
    return ::faccessat(dir_fd.get(), e.file.c_str(), W_OK, AT_EACCESS) == 0;
  }

  void rename(const std::string& dir, const std::string& from, const std::string& to) override {
    refuse_unless_plain(dir, from);
    refuse_unless_plain(dir, to);
    Fd dir_fd = open_directory(dir);
    if (::renameat(dir_fd.get(), from.c_str(), dir_fd.get(), to.c_str()) != 0)
      fail("cannot rename " + from + " to", dir, to, errno);
  }

  void sync_directory(const std::string& dir) override {
    Fd dir_fd = open_directory(dir);
    if (::fsync(dir_fd.get()) != 0) fail("cannot flush directory", dir, "", errno);
  }

  std::string resolve_case(const std::string& dir, const std::string& name) override {
    if (!is_plain_file_name(name) || exists(dir, name)) return name;
    for (const auto& candidate : plain_files(dir)) {
      if (candidate.size() == name.size() &&
          std::equal(candidate.begin(), candidate.end(), name.begin(),
                     [](char a, char b) { return ascii_upper(a) == ascii_upper(b); }))
        return candidate;
    }
    return name;
  }

  std::unique_ptr<FileLock> try_lock(const std::string& dir, const std::string& named, LockKind kind,
                                     bool create) override {
    refuse_unless_plain(dir, named);
    Fd dir_fd = open_directory(dir);
    const std::string name = file_to_open(dir_fd, dir, named);
    int fd = ::openat(dir_fd.get(), name.c_str(), O_RDONLY | kOpenFlags);
    bool created = false;
    if (fd < 0 && errno == ENOENT && create) {
      fd = ::openat(dir_fd.get(), name.c_str(), O_RDONLY | O_CREAT | O_EXCL | kOpenFlags, 0644);
      created = fd >= 0;
    }
    if (fd < 0) fail("cannot open", dir, name, errno);
    Fd file(fd);
    check_plain(file.get(), dir, name);
    if (created && ::fsync(dir_fd.get()) != 0) fail("cannot flush directory", dir, "", errno);
    for (;;) {
      if (::flock(file.get(), (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
        return std::make_unique<RealFileLock>(std::move(file));
      if (errno == EWOULDBLOCK) return nullptr;
      if (errno != EINTR) fail("cannot lock", dir, name, errno);
    }
  }
};

}  // namespace

std::unique_ptr<Disk> make_real_disk() { return std::make_unique<RealDisk>(); }

}  // namespace corklore
