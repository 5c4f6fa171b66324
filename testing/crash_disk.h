#pragma once
// An in-memory Disk that can lose power, be killed, or fail one call, at any chosen write
// point, for testing that no change is ever left half made.
//
// Every file keeps two contents: what was written, and what has reached the device (flushed).
// Every directory keeps two sets of names in the same way: names made, renamed or removed
// count on the device once the directory is flushed (or, for a file made by an open, once
// that file is flushed). A write point is a call that changes something: a record write, a
// flush, a truncation, a file made by an open or for a lock, a rename, a removal, a directory
// flush, and each of the four steps of replacing a text file (write a fresh copy, flush it, rename it over the old
// one, flush the directory).
//
//   CrashDisk disk;
//   disk.arm(CrashDisk::Fault::power_cut, 5);  // the fifth write point from now stops the world
//   try { change(); } catch (const CrashDisk::Stopped&) {}
//   disk.restart();                            // everything not flushed is gone
//   open_again_and_compare();
//
// Fault::kill stops the world too but keeps everything written (a killed program: the
// operating system still writes out what it was given). Fault::eio and Fault::enospc fail
// just that call with a DiskError and carry on.

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore::test {

class CrashDisk : public Disk {
 public:
  enum class Fault { power_cut, kill, eio, enospc };
  struct Stopped : std::exception {
    const char* what() const noexcept override { return "the world stopped at a write point"; }
  };
  using Files = std::map<std::string, std::string>;  // name -> bytes

  CrashDisk();
  ~CrashDisk() override;

  // A disk of its own with the same directories, files and times as this one (no locks, no
  // fault armed, no write points counted).
  std::unique_ptr<CrashDisk> clone() const;
  std::vector<std::string> directories() const;

  // Makes `dir` with these files, all on the device already.
  void put_directory(const std::string& dir, const Files& files = {});
  // The files of `dir` as a program would read them now.
  Files files(const std::string& dir) const;

  // Write points made so far.
  long points() const;
  // The nth write point from now gets `fault`; earlier and later ones go through.
  void arm(Fault fault, long nth);
  void disarm();
  bool stopped() const;
  // The program starts again after a stop: after a power cut only what was flushed is left.
  // Files opened before are dead (every call on them is a DiskError).
  void restart();
  // The power fails now, between write points (after an operation or a rollback has ended):
  // everything not flushed is gone, and the program starts again.
  void cut_power();

  std::unique_ptr<RecordFile> open_record_file(const std::string& dir, const std::string& name, int record_size,
                                               bool create) override;
  std::vector<std::string> read_lines(const std::string& dir, const std::string& name) override;
  void write_lines(const std::string& dir, const std::string& name, const std::vector<std::string>& lines) override;
  std::vector<std::string> list(const std::string& dir, const std::string& pattern) override;
  bool exists(const std::string& dir, const std::string& name) override;
  std::string resolve_case(const std::string& dir, const std::string& name) override;
  bool remove(const std::string& dir, const std::string& name) override;
  void sync_directory(const std::string& dir) override;
  // Locks as the real disk takes them (shared ones together, an exclusive one alone), kept in
  // memory: a lock is gone at a restart, as at a power cut. A missing file is made for the
  // lock as the real disk makes it: two write points, the file made and the directory flushed.
  std::unique_ptr<FileLock> try_lock(const std::string& dir, const std::string& name, LockKind kind,
                                     bool create) override;

  // Files' lengths and modification times: the time is a clock of the disk's own that ticks at
  // every change of a file's bytes (and goes back with them at a power cut).
  std::optional<FileStamp> stamp(const std::string& dir, const std::string& name) override;
  // A write-protected file reads as before; writable() tells it (the programs look first).
  bool writable(const std::string& dir, const std::string& name) override;
  void set_write_protected(const std::string& dir, const std::string& name, bool on);
  // One write point; lasting once the directory is flushed.
  void rename(const std::string& dir, const std::string& from, const std::string& to) override;
  // Always the same moment (2026-12-24 18:30 UTC), so that every run of a change writes the
  // same bytes.
  std::int64_t clock_seconds() override { return kClockSeconds; }
  static constexpr std::int64_t kClockSeconds = 1798137000;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace corklore::test
