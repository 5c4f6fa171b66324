#include "tools/set_copy.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/letters.h"
#include "store/set_files.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"

namespace corklore {
namespace {

constexpr const char* kPartial = ".part";
constexpr std::int64_t kPiece = 64 * 1024;

std::string path_of(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// Copies one file byte for byte into `to_name`, and flushes it.
void copy_file(Disk& disk, const std::string& from_dir, const std::string& from_name, const std::string& to_dir,
               const std::string& to_name) {
  auto from = disk.open_record_file(from_dir, from_name, 1, false);
  auto to = disk.open_record_file(to_dir, to_name, 1, true);
  if (to->record_count() != 0) throw DiskError("the file " + to_name + " in " + to_dir + " is in the way");
  const std::int64_t size = from->record_count();
  std::string piece;
  for (std::int64_t at = 0; at < size; at += kPiece) {
    piece.resize(static_cast<std::size_t>(std::min(kPiece, size - at)));
    from->read(at, piece, '\0');
    to->write(at, piece);
  }
  to->sync();
  if (to->record_count() != size) throw DiskError("the copy of " + from_name + " in " + to_dir + " is incomplete");
}

void rename_file(const std::string& dir, const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(path_of(dir, from), path_of(dir, to), error);
  if (error) throw DiskError("cannot rename " + from + " to " + to + " in " + dir + ": " + error.message());
}


}  // namespace

std::vector<std::string> copy_wine_file(Disk& disk, const std::string& from_dir, const std::string& from_base,
                                        const std::string& to_dir, const std::string& to_base, bool replace) {
  if (!WineFileSet::is_valid_base_name(from_base) || !WineFileSet::is_valid_base_name(to_base))
    throw CopyRefused("a wine file's name is 1 to 8 characters, without \"/\"");
  std::error_code same_error;
  if (ascii_upper(from_base) == ascii_upper(to_base) && std::filesystem::equivalent(from_dir, to_dir, same_error))
    throw CopyRefused("the wine file " + from_base + " would be copied onto itself");

  // The source, locked as a writer would lock it: nobody changes it while it is copied, and a
  // change a failure cut short is rolled back before the copy is taken.
  const SetLock from_lock(disk, from_dir, from_base, SetUse::kWriting);
  WineFileSet from_set(disk, from_dir, from_base);
  if (!disk.exists(from_dir, from_set.file_name(".WNA")))
    throw CopyRefused("there is no wine file " + from_base + " in " + from_dir);
  from_set.undo_interrupted_change();
  from_set.read_control();  // a set whose control file cannot be read is no set to copy
  const std::vector<std::string> sources = set_file_names(disk, from_dir, from_base);

  const std::vector<std::string> in_the_way = set_file_names(disk, to_dir, to_base);
  if (!in_the_way.empty() && !replace)
    throw CopyRefused("the wine file " + to_base + " exists in " + to_dir + " already (" + in_the_way.front() +
                      (in_the_way.size() > 1 ? " and " + std::to_string(in_the_way.size() - 1) + " more" : "") +
                      "); --force replaces it");
  const SetLock to_lock(disk, to_dir, to_base, SetUse::kWriting);
  // A change to the old set that was cut short is undone first: its journal must not be
  // played back over the copy later.
  if (!in_the_way.empty()) WineFileSet(disk, to_dir, to_base).undo_interrupted_change();

  // Each target name: the stored spelling where a file is in the way, else to_base + suffix.
  std::vector<std::string> targets;
  for (const std::string& source : sources) {
    // Under the same base name the names stay exactly as they are, whatever their case.
    const std::string wanted =
        ascii_upper(from_base) == ascii_upper(to_base) ? source : to_base + source.substr(from_base.size());
    std::string target = wanted;
    for (const std::string& old : in_the_way)
      if (ascii_upper(old) == ascii_upper(wanted)) target = old;
    targets.push_back(target);
  }

  std::vector<std::string> partial;
  try {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const std::string temporary = targets[i] + kPartial;
      if (disk.exists(to_dir, temporary)) disk.remove(to_dir, temporary);  // left by a copy that failed
      partial.push_back(temporary);
      copy_file(disk, from_dir, sources[i], to_dir, temporary);
    }
  } catch (...) {
    for (const std::string& name : partial) {
      try {
        disk.remove(to_dir, name);
      } catch (const DiskError&) {
        // The failure that brought us here is the one to report.
      }
    }
    throw;
  }

  // Into place. Files of the old set that the copy lacks go first. The control file and the
  // inventory file come last: start-up lists sets by their control file, and the lock stands
  // on the inventory file, so whoever finds either finds the rest in place already.
  for (const std::string& old : in_the_way)
    if (std::none_of(targets.begin(), targets.end(), [&](const std::string& t) { return t == old; }))
      disk.remove(to_dir, old);
  const std::string control = ascii_upper(to_base + ".WNA"), inventory = ascii_upper(to_base + ".W");
  auto rank = [&](const std::string& name) {
    const std::string u = ascii_upper(name);
    // An existing set is locked on its inventory file, which goes last; a new one is found by
    // its control file, which goes last.
    if (u == (in_the_way.empty() ? control : inventory)) return 2;
    if (u == control || u == inventory) return 1;
    return 0;
  };
  std::vector<std::size_t> order(targets.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(targets[a]) < rank(targets[b]); });
  for (std::size_t i : order) rename_file(to_dir, partial[i], targets[i]);
  disk.sync_directory(to_dir);  // the renames are lasting once the directory is flushed
  return targets;
}

}  // namespace corklore
