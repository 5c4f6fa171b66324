#include "store/set_lock.h"

#include "store/wine_file_set.h"

namespace corklore {

SetInUse::SetInUse(const std::string& base_name)
    : std::runtime_error(base_name + " is open in another Corklore program") {}

SetLock::SetLock(Disk& disk, const std::string& directory, const std::string& base_name, SetUse use) {
  const WineFileSet set(disk, directory, base_name);
  const std::string name = set.file_name(".W");
  const bool writing = use == SetUse::kWriting;
  // No set, nothing to keep anyone from: the command finds that out for itself.
  if (!disk.exists(directory, set.file_name(".WNA"))) return;
  if (!writing && !disk.exists(directory, name)) return;
  // A reader that finds an interrupted change undoes it before reading, and undoing is
  // writing: it stands alone as a writer does. (No journal can appear while readers share the
  // set: a writer would need the set to itself.)
  const bool undoes = !writing && disk.exists(directory, set.journal_name());
  lock_ = disk.try_lock(directory, name, writing || undoes ? LockKind::kExclusive : LockKind::kShared, writing);
  if (!lock_) throw SetInUse(base_name);
}

SetLock::~SetLock() = default;
SetLock::SetLock(SetLock&&) noexcept = default;
SetLock& SetLock::operator=(SetLock&&) noexcept = default;

}  // namespace corklore
