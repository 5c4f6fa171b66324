#pragma once
// One writer at a time on a wine file set. CRKMAIN holds a writer's lock from opening a set at
// start-up until it ends or starts again; every winefile command that writes takes one for
// its run, and the readers (check, export) take a reader's lock, so they see a set no one is
// changing. The lock sits on the set's inventory file: that file is only ever written in
// place, never replaced, so the lock always stands on the file every program opens. (Whoever
// puts another file in its place, as a restore might, must write into it instead.) The
// system drops the lock when its program ends, however it ends.

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/disk.h"

namespace corklore {

// Another Corklore program holds the set: "DEMO is open in another Corklore program".
struct SetInUse : std::runtime_error {
  explicit SetInUse(const std::string& base_name);
};

enum class SetUse { kReading, kWriting };

class SetLock {
 public:
  // Takes the lock without waiting. Throws SetInUse when another program's lock stands in the
  // way (any lock stands in a writer's way; a writer's stands in a reader's, and so does a
  // reader's that found an interrupted change to undo) and DiskError
  // when the file cannot be reached. A writer creates a missing inventory file, as opening the
  // set would; a reader of a set that has none holds nothing, since there is nothing to read,
  // and where there is no control file there is no set and nothing is held either.
  SetLock(Disk& disk, const std::string& directory, const std::string& base_name, SetUse use);
  ~SetLock();
  SetLock(SetLock&&) noexcept;
  SetLock& operator=(SetLock&&) noexcept;
  SetLock(const SetLock&) = delete;
  SetLock& operator=(const SetLock&) = delete;

  bool holds_file() const { return lock_ != nullptr; }

 private:
  std::unique_ptr<FileLock> lock_;
};

}  // namespace corklore
