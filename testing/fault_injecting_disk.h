#pragma once
// A Disk for tests that wraps another one and makes chosen operations fail with DiskError, so
// every error path can be driven. Each call is one operation of one kind; the wrapper counts
// them. A fault is armed for the Nth operation from now (optionally of one kind only), or for
// every operation from the Nth on; "removed" fails everything, record files already open
// included, until the disk is put back.
//
//   FaultInjectingDisk disk(real);
//   disk.fail_nth(3, DiskOp::write);   // the third write from now fails, later ones succeed
//   disk.set_removed(true);            // everything fails ...
//   disk.set_removed(false);           // ... until the disk is back

#include <array>
#include <memory>
#include <optional>

#include "platform/disk.h"

namespace corklore::test {

enum class DiskOp {
  open,        // open_record_file
  read,        // RecordFile::read
  write,       // RecordFile::write
  sync,        // RecordFile::sync
  count,       // RecordFile::record_count
  list,        // Disk::list
  read_text,   // Disk::read_lines
  write_text,  // Disk::write_lines
  query,       // Disk::exists, Disk::resolve_case, Disk::stamp, Disk::symbolic_link, Disk::writable
  size,        // RecordFile::size_in_bytes
  truncate,    // RecordFile::truncate
  remove,      // Disk::remove
  sync_dir,    // Disk::sync_directory
  rename,      // Disk::rename
};
inline constexpr int kDiskOpKinds = 14;

class FaultInjectingDisk : public Disk {
 public:
  explicit FaultInjectingDisk(Disk& inner);
  ~FaultInjectingDisk() override;

  // The nth operation from now (1 = the next one), of `kind` or of any kind, fails once.
  void fail_nth(long n, std::optional<DiskOp> kind = std::nullopt);
  // The nth operation from now and every later one (of `kind`, or of any kind) fail.
  void fail_from(long n, std::optional<DiskOp> kind = std::nullopt);
  // Disarms fail_nth / fail_from.
  void clear_faults();
  // While removed, every operation fails (also on record files opened before).
  void set_removed(bool removed);
  bool removed() const;

  // Operations made so far (failed ones included), in all or of one kind, and failures made.
  long operations() const;
  long operations(DiskOp kind) const;
  long failures() const;

  std::unique_ptr<RecordFile> open_record_file(const std::string& dir, const std::string& name, int record_size,
                                               bool create) override;
  std::vector<std::string> read_lines(const std::string& dir, const std::string& name) override;
  void write_lines(const std::string& dir, const std::string& name, const std::vector<std::string>& lines) override;
  std::vector<std::string> list(const std::string& dir, const std::string& pattern) override;
  bool exists(const std::string& dir, const std::string& name) override;
  std::string resolve_case(const std::string& dir, const std::string& name) override;
  bool remove(const std::string& dir, const std::string& name) override;
  void sync_directory(const std::string& dir) override;
  std::optional<FileStamp> stamp(const std::string& dir, const std::string& name) override;
  std::optional<SymbolicLink> symbolic_link(const std::string& dir, const std::string& name) override;
  bool writable(const std::string& dir, const std::string& name) override;
  void rename(const std::string& dir, const std::string& from, const std::string& to) override;
  // The inner disk's clock, never failing; or, once stood still, always that moment (so that
  // a change run twice writes the same bytes, its history's time stamp included).
  std::int64_t clock_seconds() override { return standing_clock_ ? *standing_clock_ : inner_.clock_seconds(); }
  void stand_clock_at(std::int64_t seconds) { standing_clock_ = seconds; }
  // Not counted among the operations; a removed disk cannot be listed or locked either.
  std::vector<LinkLeftOut> links_left_out(const std::string& dir, const std::string& pattern) override;
  std::unique_ptr<FileLock> try_lock(const std::string& dir, const std::string& name, LockKind kind,
                                     bool create) override;

  // Shared with the record files this disk opens, so they keep counting (and failing) even
  // when they outlive it.
  struct State;

 private:
  Disk& inner_;
  std::optional<std::int64_t> standing_clock_;
  std::shared_ptr<State> state_;
};

}  // namespace corklore::test
