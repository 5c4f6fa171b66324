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

// All the bytes of one file of the source.
std::string file_bytes(Disk& disk, const std::string& dir, const std::string& name) {
  auto from = disk.open_record_file(dir, name, 1, false);
  const std::int64_t size = from->size_in_bytes();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) from->read(0, bytes, '\0');
  return bytes;
}

}  // namespace

std::vector<std::string> copy_wine_file(Disk& disk, const std::string& from_dir, const std::string& from_base,
                                        const std::string& to_dir, const std::string& to_base, bool replace,
                                        std::vector<std::string>* notices) {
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
  for (const std::string& notice : from_set.recover_for_tool(false))
    if (notices) notices->push_back(notice);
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
  for (const std::string& notice : WineFileSet(disk, to_dir, to_base).recover_for_tool(true))
    if (notices) notices->push_back(notice);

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

  // One change of the target set: every file written whole, the old set's files that the
  // copy lacks removed, all under one journal, so that cut short anywhere the target comes back
  // as it was. Files are written in place, never renamed over: the lock stands on the
  // inventory file, which must stay the file every program opens.
  WineFileSet target(disk, to_dir, to_base);
  target.begin_change();
  const std::string control = ascii_upper(to_base + ".WNA"), inventory = ascii_upper(to_base + ".W");
  auto rank = [&](const std::string& name) {
    const std::string u = ascii_upper(name);
    return u == control ? 2 : u == inventory ? 1 : 0;  // found by its control file: that comes last
  };
  std::vector<std::size_t> order(targets.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rank(targets[a]) < rank(targets[b]); });
  for (const std::string& old : in_the_way)
    if (std::none_of(targets.begin(), targets.end(), [&](const std::string& t) { return t == old; }))
      target.remove_file(old);
  for (std::size_t i : order) target.write_whole_file(targets[i], file_bytes(disk, from_dir, sources[i]));
  target.commit_change();
  return targets;
}

}  // namespace corklore
