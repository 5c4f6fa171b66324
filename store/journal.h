#pragma once
// The rollback journal of one change to a wine file set (byte layout in journal_format.h).
//
// A change names each file before it touches it: a file written in place (before_write, for
// the record files), replaced whole or removed (before_replace, before_remove), or made
// (before_create). Before the first touch of a file, or of a region of one, what it held goes
// into the journal BASE.WJ, which is flushed before anything it guards is changed. Once every
// write of the change has been flushed, finish() removes the journal: that removal is the
// commit point. A step that fails after it (the directory flush) leaves the change standing.
//
//   Journal change(disk, dir, "CELLAR.WJ", set_file_names(disk, dir, "CELLAR"));
//   change.before_replace("CELLAR.W0");
//   disk.write_lines(dir, "CELLAR.W0", lines);
//   change.before_create("CELLAR.W3");
//   disk.write_lines(dir, "CELLAR.W3", section);
//   change.finish();
//
// Opening: a journal found beside a set is the trace of a change cut short. Rolling it back
// puts every file back as the journal saved it, flushes, and removes the journal; a torn last
// record is ignored, since the write it guards never started. A journal that cannot be read,
// cannot be applied, or belongs to another state of the set is a JournalError and is left
// where it is, with every file as it was.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "store/journal_format.h"
#include "store/journal_reader.h"
#include "store/set_resolution.h"

namespace corklore {

// A change that cannot begin, found out before anything was written: a file of the set that
// cannot be written, a journal that cannot be made, one in the way. The message says why in a
// user's words ("CELLAR.WPO is write-protected").
struct ChangeRefused : DiskError {
  using DiskError::DiskError;
};

// A step after the commit point failed (the directory flush): the change stands on disk, and
// the message names the step.
struct ChangeStands : DiskError {
  using DiskError::DiskError;
};

class Journal {
 public:
  // Begins a change of the set in `directory` whose files are now `set_files` (their lengths
  // and times become the set's identity in the journal). Refused (ChangeRefused) before
  // anything is written when a journal is in the way, a file of the set cannot be written, or
  // the journal cannot be made.
  Journal(Disk& disk, std::string directory, std::string journal_name, std::vector<std::string> set_files);
  ~Journal();  // leaves the journal on disk unless finish() ran: the change is undone at the next open
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Before `size` bytes at byte `offset` of the file `name` are written in place through
  // `handle` (whose records are `record_size` bytes): saves the old bytes of each region not
  // yet saved (and, the first time, the file's old length) and flushes.
  void before_write(const std::string& name, RecordFile& handle, int record_size, std::int64_t offset,
                    std::int64_t size);
  // Before bytes are added at the end of the file `name` (open as `handle`), and none of it is
  // written over: saves its old length only, to which a rollback cuts it.
  void before_append(const std::string& name, RecordFile& handle);
  // Before the file `name` is replaced whole, written over anew or removed: saves all of it,
  // or that it was absent. (A file written in place is not also replaced in one change.)
  void before_replace(const std::string& name);
  void before_remove(const std::string& name) { before_replace(name); }
  // Before the file `name` is made (it is absent, or empty and made just now to be locked):
  // the rollback removes it.
  void before_create(const std::string& name);
  // True when the change has touched `name`.
  bool touches(const std::string& name) const;
  // Every write of the change is flushed: the journal goes (the commit point), then the
  // directory is flushed; a failure of that last step is ChangeStands.
  void finish();
  bool finished() const { return finished_; }
  const std::string& journal_name() const { return journal_name_; }

 private:
  struct Guarded {
    int number = 0;
    bool touched = false;
    bool whole = false;  // saved whole, or absent: nothing more to save
    std::int64_t old_length = 0;
    std::set<std::int64_t> saved_regions;
  };
  // The file's entry in the table, made (its kFile record pending) the first time.
  Guarded& entry(const std::string& name);
  void append(std::string_view records);

  Disk& disk_;
  std::string directory_;
  std::string journal_name_;
  std::uint32_t salt_ = 0;
  std::unique_ptr<RecordFile> journal_;
  std::int64_t end_ = 0;
  std::string table_;  // kFile records not yet on disk, written before the next records
  std::map<std::string, Guarded> guarded_;
  bool finished_ = false;
};

// What opening found of a journal.
enum class Rollback {
  kNoJournal,
  kUndone,          // a change was undone
  kNothingWritten,  // a journal under which nothing was written yet (a header never finished,
                    // or no record past the file table): removed
};

// Rolls back the journal of the set `set` in `directory`, if there is one. Only the set's own
// files are put back: a journal that names any other file is a JournalError, applied to
// nothing. The journal is read in pieces, however long it is.
Rollback roll_back_journal(Disk& disk, const std::string& directory, const ResolvedSet& set);

}  // namespace corklore
