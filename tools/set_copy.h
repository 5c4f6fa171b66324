#pragma once
// Backup and restore: a whole wine file set (control, record and supplement files) copied
// byte for byte into another directory, under the same file names. The copy is taken while
// the set is locked, so no program changes it meanwhile; the destination is written as one
// journalled change, so a failure or a cut at any point leaves it as it was, and otherwise it
// is an exact copy.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "store/set_files.h"

namespace corklore {

// Why a copy is refused (no such set, a set in the way, the same set on both sides).
struct CopyRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};


// What is copied from: a set in use (a backup is taken of it: a change of it that was cut
// short is undone first, and told), or a backup (a restore reads it without writing a byte
// to it, and copies it only when it is whole and sound: a backup holding an interrupted
// change, a file twice in two cases, a missing or damaged file is refused).
enum class CopySource { kSet, kBackup };

// Copies the set `from_base` in `from_dir` to the set `to_base` in `to_dir` (each file
// named to_base + its suffix). A set already there is refused unless `replace`; replaced,
// it ends as an exact copy (its files that the source lacks are removed). Returns the
// names written. DiskError for failures of the disk (ChangeRefused, before anything is
// written, for a destination file that is write-protected), SetInUse when either set is
// held. What the recovery of either set did first goes into `notices`. Every refusal comes
// before the destination is touched.
std::vector<std::string> copy_wine_file(Disk& disk, const std::string& from_dir, const std::string& from_base,
                                        const std::string& to_dir, const std::string& to_base, bool replace,
                                        std::vector<std::string>* notices = nullptr,
                                        CopySource source = CopySource::kSet);

}  // namespace corklore
