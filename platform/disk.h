#pragma once
// Drives and files: the stand-in for the PC's disks. Every failure is a DiskError; the
// program's recovery catches it. Files are always named by a directory and a plain name:
// nothing outside the directory is ever opened (names with a path separator, NUL, "." or
// ".." are refused like a missing file). A symbolic link stands for the file it leads to
// when that is a plain file in the same directory (through any number of links); any other
// link is left out of listings and opens like a missing file. A name held by something that
// is no plain file (a directory, a named pipe, a device) is refused by every access, at once:
// nothing waits on a pipe or a device that was put in a file's place.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corklore {

struct DiskError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A name in a directory held by something other than a plain file: a directory, a named pipe,
// a device or a socket. `name` is the name as it stands in its directory.
struct NotAPlainFile : DiskError {
  NotAPlainFile(const std::string& what, std::string name) : DiskError(what), name(std::move(name)) {}
  std::string name;
};

// An advisory lock on one file, held until this object is destroyed. The system drops it
// when the process ends, however it ends, so a program that dies leaves nothing behind.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// Readers share a lock; a writer's lock stands alone.
enum class LockKind { kShared, kExclusive };

// Why a symbolic link that a listing matched was left out of it.
enum class LinkFault {
  kOutside,        // it leads out of the directory (a sub-directory counts as out)
  kMissing,        // it leads to nothing
  kNotAFile,       // it leads to a directory or a device
  kLoop,           // its links go round in a circle
  kNotAPlainFile,  // no link: the name itself is a directory, a named pipe or a device
};

struct LinkLeftOut {
  std::string name;
  LinkFault why;
};

// A symbolic link looked at one step deep: what it says, and what stands under the name it
// leads to.
struct SymbolicLink {
  enum class Leads {
    kPlainFile,  // a plain file in the link's own directory
    kLink,       // another link in the link's own directory
    kNothing,    // nothing by that name
    kNotAFile,   // a directory, a named pipe, a device
    kOutside,    // somewhere outside the link's own directory (a sub-directory counts as out)
  };
  std::string target;  // the link's text, as it stands
  Leads leads = Leads::kNothing;
  std::string file;  // kPlainFile, kLink: the name it leads to in the directory
};

// A file's length and its last modification, as far as the disk tells it: what a set's journal
// records of each file, to know the set again when it rolls a change back.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // nanoseconds since the epoch
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A file of fixed-size records, read and written one record at a time at its offset.
//
// Every access first makes sure the file is still there: the one named in its directory, on a
// disk still in the drive. While a presence hold is on, that check is made once, at the first
// access, and again only where an access fails; an operation of many accesses (a walk, a save)
// holds it from its start to its end. The real disk, told by the kernel of every change along
// a held file's path, looks again only after such a change.
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // Record `index` (0-based) and those after it into `out` (out.size() is a whole number of
  // records). Bytes beyond the end of the file read as `fill` (blanks for text records, zeros
  // for integer records).
  virtual void read(std::int64_t index, std::span<char> out, char fill) = 0;
  virtual void write(std::int64_t index, std::span<const char> bytes) = 0;
  // Part of record `index` of `record_size` bytes: the `out.size()` bytes from `offset` within
  // it, past the end of the file as `fill`. A walk that tests a few fields of each record
  // takes only those. By default the whole record is read and the part copied out.
  virtual void read_part(std::int64_t index, int record_size, int offset, std::span<char> out, char fill);
  // A hint that bytes [offset, offset + length) of the file are about to be read: a walk that
  // knows its next wines asks for them while it tests this one. Changes nothing; by default
  // does nothing.
  virtual void prefetch(std::int64_t offset, std::int64_t length) {}
  // Number of whole records in the file.
  virtual std::int64_t record_count() = 0;
  // Flush what was written to the device. A file that this open created is durable with its
  // name once it has been flushed.
  virtual void sync() = 0;

  // The file's length in bytes (its last record may be cut short).
  virtual std::int64_t size_in_bytes();
  // Cuts the file to `bytes` bytes (the rollback of a change puts back each file's old length).
  virtual void truncate(std::int64_t bytes);
  // Holds nest; the last release ends the hold.
  virtual void hold_presence() {}
  virtual void release_presence() {}
  // How many times this file has looked itself up on the disk to know it is still there (a
  // figure for tests); none for a disk that never needs to.
  virtual std::int64_t presence_checks() const { return 0; }
};

class Disk {
 public:
  virtual ~Disk() = default;
  // Opens (creating it empty when missing, if `create`) a record file of `record_size` bytes.
  virtual std::unique_ptr<RecordFile> open_record_file(const std::string& dir, const std::string& name, int record_size,
                                                       bool create) = 0;
  // A text file's lines, each ended by CR LF, LF or a lone CR (removed). A missing file is a
  // DiskError.
  virtual std::vector<std::string> read_lines(const std::string& dir, const std::string& name) = 0;
  // Writes the whole text file, each line ended by CR LF, flushed to the device.
  virtual void write_lines(const std::string& dir, const std::string& name, const std::vector<std::string>& lines) = 0;
  // Names in `dir` matching a DOS wildcard pattern such as "*.WNA", case-insensitively,
  // sorted. An unreadable or missing directory, or one whose files cannot be looked at (it can
  // be listed but not searched), is a DiskError.
  virtual std::vector<std::string> list(const std::string& dir, const std::string& pattern) = 0;
  // The names in `dir` matching `pattern` that list() leaves out (symbolic links, and names
  // held by no plain file), and why, sorted by name. A disk without links has none.
  virtual std::vector<LinkLeftOut> links_left_out(const std::string& dir, const std::string& pattern);
  // True for a plain file (or a link that stands for one). A name held by something that is
  // no plain file is a NotAPlainFile.
  virtual bool exists(const std::string& dir, const std::string& name) = 0;
  // The name as it is stored in `dir` when it differs only in case (so CELLAR finds
  // cellar.wna); the name itself when no such file exists.
  virtual std::string resolve_case(const std::string& dir, const std::string& name) = 0;
  // Locks the file `name` in `dir` without waiting, creating it empty when it is missing, if
  // `create`. Null when another holder's lock stands in the way (a shared lock stands in the
  // way of an exclusive one only); a missing file without `create` is a DiskError. Each lock
  // is its own: two locks taken by one process stand in each other's way as two programs'.
  // A disk that keeps no locks (a test's stand-in) grants every one.
  virtual std::unique_ptr<FileLock> try_lock(const std::string& dir, const std::string& name, LockKind kind,
                                             bool create);

  // The stamp of the plain file `name` stands for; nullopt when there is none.
  virtual std::optional<FileStamp> stamp(const std::string& dir, const std::string& name);
  // The symbolic link `name` in `dir`, one step deep; nullopt when the name is no link. A
  // disk without links has none.
  virtual std::optional<SymbolicLink> symbolic_link(const std::string& dir, const std::string& name);
  // False for a file that cannot be written: write permission off for everyone (as a
  // write-protected file counts even for a user the system lets write it), refused to this
  // user, or on a read-only medium. A missing file counts as writable.
  virtual bool writable(const std::string& dir, const std::string& name);
  // Gives the file `from` the name `to`, replacing a file of that name; lasting once the
  // directory is flushed.
  virtual void rename(const std::string& dir, const std::string& from, const std::string& to);

  // Removes the file; true if it existed. A file removed stays removed only once the
  // directory has been flushed.
  virtual bool remove(const std::string& dir, const std::string& name);
  // Flushes the directory itself, so that the files made and removed in it stay so.
  virtual void sync_directory(const std::string& dir);

  // The time of day, seconds since 1970-01-01 UTC: the system clock for the real disk, the
  // time a change is stamped with in the files it writes. A disk in memory keeps a clock of
  // its own that stands still, so that a change run twice writes the same bytes.
  virtual std::int64_t clock_seconds();
};

// The real file system.
std::unique_ptr<Disk> make_real_disk();

// True for a name that stays inside its directory: not empty, no "/" or NUL, not "." or "..".
// Every Disk refuses other names like a missing file.
bool is_plain_file_name(const std::string& name);

// A text's lines, each ended by CR LF, LF or a lone CR (text made on systems that end lines
// so); the ends removed. Every Disk's read_lines splits so.
std::vector<std::string> text_lines(std::string_view text);

// Every byte of the file `name` in `dir`, read as one record file of 1-byte records (empty when
// the file is); a missing file is a DiskError.
std::string read_whole_file(Disk& disk, const std::string& dir, const std::string& name);

// DOS wildcard match, case-insensitive: "*" any run of characters, "?" exactly one.
bool matches_wildcard(const std::string& name, const std::string& pattern);

// The bytes of a text file of these lines, each ended by CR LF. Every Disk's write_lines
// writes so.
std::string text_file_bytes(const std::vector<std::string>& lines);

}  // namespace corklore
