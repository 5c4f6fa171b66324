#include "tools/set_copy.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/letters.h"
#include "store/record_layout.h"
#include "store/set_files.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"
#include "tools/set_problems.h"

namespace corklore {
namespace {

// The most bytes a file of the set can hold: 10,000 records of its size (a record for each
// wine number and the one before the first). The text files are held to the largest record
// file's length, far more than a control file or a section of pages ever takes.
std::int64_t longest_set_file(const std::string& suffix) {
  constexpr std::int64_t kRecords = kMaxWineNumber + 1;
  const std::string s = ascii_upper(suffix);
  if (s == ".WA") return kRecords * kTastingRecordSize;
  if (s == ".WPO" || s == ".WAV") return kRecords * 2;
  return kRecords * kInventoryRecordSize;
}

// Refuses a source file longer than its format allows (a damaged or a sparse one), before the
// target is touched: no copy that fills the disk, or memory, with holes.
void refuse_files_too_long(Disk& disk, const std::string& dir, const std::vector<SetMember>& members) {
  for (const SetMember& member : members) {
    const std::string& name = member.name;
    const std::string& suffix = member.suffix;
    const std::int64_t size = disk.open_record_file(dir, member.file, 1, false)->size_in_bytes();
    if (size > longest_set_file(suffix))
      throw CopyRefused("the file " + name + " in " + dir + " is " + std::to_string(size) +
                        " bytes long, longer than a wine file's " + ascii_upper(suffix) + " can be (" +
                        std::to_string(longest_set_file(suffix)) + " bytes); \"winefile check\" names what is damaged");
  }
}

// Refuses a set of which a file is no plain file: a copy without it would be no copy.
void refuse_files_not_plain(Disk& disk, const std::string& directory, const std::string& base_name) {
  const std::vector<std::string> names = set_names_not_plain(disk, directory, base_name);
  if (!names.empty()) disk.exists(directory, names.front());  // throws, naming it
}

// A backup is copied back only whole and sound, and read without a byte written to it: a
// change of it that was cut short is left for "winefile check" to undo, never rolled back here.
void refuse_unsound_backup(Disk& disk, const std::string& dir, const std::string& base, const WineFileSet& backup) {
  const std::string where = "the backup " + base + " in " + dir;
  const std::string check = "\"winefile check " + (dir.empty() ? base : dir + "/" + base) + "\"";
  if (disk.exists(dir, backup.journal_name()))
    throw CopyRefused(where + " holds an interrupted change (" + backup.journal_name() + "); " + check +
                      " undoes it, then it can be restored");
  const std::vector<std::string> names = set_file_names(disk, dir, base);
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (ascii_upper(names[i]) == ascii_upper(names[j]))
        throw CopyRefused(where + " holds both " + names[j] + " and " + names[i] +
                          "; a wine file has one file of each name");
  refuse_files_not_plain(disk, dir, base);
  refuse_files_too_long(disk, dir, backup.resolved().members());
  const std::vector<std::string> problems = set_problems(disk, dir, base);
  if (!problems.empty())
    throw CopyRefused(where + " is not sound: " + problems.front() +
                      (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "") + "; " +
                      check + " lists what is wrong");
}

}  // namespace

std::vector<std::string> copy_wine_file(Disk& disk, const std::string& from_dir, const std::string& from_base,
                                        const std::string& to_dir, const std::string& to_base, bool replace,
                                        std::vector<std::string>* notices, CopySource source) {
  if (!WineFileSet::is_valid_base_name(from_base) || !WineFileSet::is_valid_base_name(to_base))
    throw CopyRefused("a wine file's name is 1 to 8 characters, without \"/\"");
  std::error_code same_error;
  if (ascii_upper(from_base) == ascii_upper(to_base) && std::filesystem::equivalent(from_dir, to_dir, same_error))
    throw CopyRefused("the wine file " + from_base + " would be copied onto itself");

  const bool from_backup = source == CopySource::kBackup;
  // A set in use is locked as a writer would lock it: nobody changes it while it is copied, and
  // a change a failure cut short is rolled back, and told, before the copy is taken. A backup
  // is only read.
  const SetLock from_lock(disk, from_dir, from_base, from_backup ? SetUse::kReading : SetUse::kWriting);
  WineFileSet from_set(disk, from_dir, from_base);
  if (!disk.exists(from_dir, from_set.file_name(".WNA")))
    throw CopyRefused("there is no wine file " + from_base + " in " + from_dir);
  if (from_backup) {
    refuse_unsound_backup(disk, from_dir, from_base, from_set);
  } else {
    for (const std::string& notice : from_set.recover_for_tool(false))
      if (notices) notices->push_back(notice);
    from_set.read_control();  // a set whose control file cannot be read is no set to copy
    refuse_files_not_plain(disk, from_dir, from_base);
    refuse_files_too_long(disk, from_dir, from_set.resolved().members());
  }
  const std::vector<SetMember> sources = from_set.resolved().members();

  refuse_files_not_plain(disk, to_dir, to_base);
  WineFileSet target(disk, to_dir, to_base);
  std::vector<std::string> in_the_way;
  for (const SetMember& member : target.resolved().members()) in_the_way.push_back(member.name);
  if (!in_the_way.empty() && !replace)
    throw CopyRefused("the wine file " + to_base + " exists in " + to_dir + " already (" + in_the_way.front() +
                      (in_the_way.size() > 1 ? " and " + std::to_string(in_the_way.size() - 1) + " more" : "") +
                      "); --force replaces it");
  const SetLock to_lock(disk, to_dir, to_base, SetUse::kWriting);
  // A change to the old set that was cut short is undone first: its journal must not be
  // played back over the copy later.
  for (const std::string& notice : target.recover_for_tool(true))
    if (notices) notices->push_back(notice);

  // Each target name: the stored spelling where a file is in the way, else to_base + suffix.
  std::vector<std::string> targets;
  for (const SetMember& from : sources) {
    // Under the same base name the names stay exactly as they are, whatever their case.
    const std::string wanted = ascii_upper(from_base) == ascii_upper(to_base) ? from.name : to_base + from.suffix;
    std::string name = wanted;
    for (const std::string& old : in_the_way)
      if (ascii_upper(old) == ascii_upper(wanted)) name = old;
    targets.push_back(name);
  }

  // One change of the target set: every file written whole, the old set's files that the
  // copy lacks removed, all under one journal, so that cut short anywhere the target comes back
  // as it was. Files are written in place, never renamed over: the lock stands on the
  // inventory file, which must stay the file every program opens.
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
  for (std::size_t i : order) target.write_whole_file(targets[i], read_whole_file(disk, from_dir, sources[i].file));
  target.commit_change();
  return targets;
}

}  // namespace corklore
