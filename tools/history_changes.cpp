/*
 * Carries out the changes that start from a set's history: taking bottles off a wine, bringing
 * back a deleted wine, putting a wine back to an earlier state and dropping old entries. Each
 * function opens the set through OpenSet, makes its refusals before the first write, writes, and
 * ends with OpenSet::commit. The three changes of a wine add an entry that holds or points to what
 * was there before; pruning rewrites the history file whole. A failure after the commit point is
 * returned in the result and not thrown, since the change stands by then.
 */
#include "tools/history_changes.h"

#include <algorithm>

#include "index/chains.h"
#include "store/chain_heads.h"
#include "store/change_history.h"
#include "store/control_settings.h"
#include "store/journal.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/free_numbers.h"

namespace corklore {

using history::Kind;
using history::Program;

namespace {

// The set opened for one change (or, with dry_run, for a look).
struct OpenSet {
  // The name and the .WNA file are checked before open(), so that a mistyped name ends in a plain
  // error before the set's files are opened.
  OpenSet(Disk& disk, const std::string& directory, const std::string& base_name) : files(disk, directory, base_name) {
    if (!WineFileSet::is_valid_base_name(base_name) || !disk.exists(directory, files.file_name(".WNA")))
      throw DiskError("there is no wine file " + base_name + " in " + directory);
    control = files.read_control();
    files.open();
    files.load_chain_heads(heads);
  }
  // Commits the change; a failure after the commit point is told, the change standing.
  std::string commit() {
    std::string failed;
    // Only ChangeStands becomes text for the result. Any other exception goes on to the caller, so
    // a normal return means that the change stands.
    try {
      files.reopen();
    } catch (const ChangeStands& e) { failed = e.what(); }
    files.close();
    return failed;
  }
  bool is_wine(int n) {
    // The range is tested first because a number past the end of the file has no header to read.
    if (n < 1 || n > files.inventory_record_count()) return false;
    WineRecord header;
    files.read_header(n, header);
    return header.status == 1;
  }

  WineFileSet files;
  ControlSettings control;
  ChainHeads heads;
};

std::string no_wine(int n, const std::string& base) { return "there is no wine " + std::to_string(n) + " in " + base; }

// The key fields decide the chains a wine is linked in, so a difference here means it must be
// unlinked and linked again.
bool keys_differ(const WineRecord& a, const WineRecord& b) {
  for (int f = 1; f <= kKeyFields; ++f)
    if (a[f] != b[f]) return true;
  return false;
}

}  // namespace

std::string quantity_text(int bottles) { return std::to_string(bottles); }

DrinkResult drink_wine(Disk& disk, const std::string& directory, const std::string& base_name,
                       const DrinkRequest& request) {
  OpenSet set(disk, directory, base_name);
  const WineFileSet::Operation operation(set.files);
  const int n = request.wine;
  if (!set.is_wine(n)) throw HistoryRefused(no_wine(n, base_name));
  if (request.bottles < 1) throw HistoryRefused("--bottles takes a number of bottles from 1 on");
  WineRecord wine = read_stored_wine(set.files, n);
  const std::string quantity = shown_field(wine[field::kQuantity]);
  const std::string shown = "wine " + std::to_string(n);
  if (quantity.empty()) throw HistoryRefused(shown + " has no quantity stored, so no bottle can be taken from it");
  // Checked digit by digit because std::stoi would read "5 CS" as 5, and the rest would be lost
  // when the new quantity is written.
  if (!std::all_of(quantity.begin(), quantity.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw HistoryRefused(shown + "'s quantity \"" + quantity + "\" is not a number of bottles");
  DrinkResult result;
  result.quantity_before = std::stoi(quantity);
  // 3 bottles less 3 leaves 0, which is stored as "0"; 2 less 3 gives -1 and is refused.
  result.quantity_after = result.quantity_before - request.bottles;
  if (result.quantity_after < 0)
    throw HistoryRefused(shown + " has " + std::to_string(result.quantity_before) +
                         (result.quantity_before == 1 ? " bottle" : " bottles") + "; " +
                         std::to_string(request.bottles) + " cannot be drunk");

  ChangeEntry entry = change_entry(Kind::kDrink, Program::kWinefile, "drink", n);
  // The image is taken before the quantity changes, as the entry has to hold the wine as it was.
  entry.inventory = inventory_image(wine);
  entry.drunk_on = request.date;
  entry.bottles = request.bottles;
  entry.note = request.note;
  wine[field::kQuantity] = quantity_text(result.quantity_after);
  set.files.assemble_body(wine);
  // The quantity is not a key field, so the wine keeps its links and no chain is touched.
  set.files.write_header(n, wine);
  // Appended before the commit, so that the new quantity and its entry belong to the same change.
  append_history(set.files, {entry});
  result.failed_after_commit = set.commit();
  return result;
}

UndeleteResult undelete_wine(Disk& disk, const std::string& directory, const std::string& base_name, int n,
                             bool dry_run) {
  OpenSet set(disk, directory, base_name);
  const WineFileSet::Operation operation(set.files);
  const ParsedHistory history = read_history(disk, directory, base_name);
  // The last match wins, since a number can be given out again and deleted more than once. A
  // delete that lacks either image is passed over, because the wine could not be rebuilt from it.
  const ChangeEntry* deleted = nullptr;
  for (const ChangeEntry& e : history.entries)
    if (e.kind == Kind::kDelete && e.wine == n && e.inventory && e.tasting) deleted = &e;
  if (!deleted) throw HistoryRefused("the history of " + base_name + " holds no delete of wine " + std::to_string(n));
  // One delete can be undone once only; a second time would put the same wine into the file twice.
  for (const ChangeEntry& e : history.entries)
    if (e.kind == Kind::kUndelete && e.refers == deleted->sequence)
      throw HistoryRefused("wine " + std::to_string(n) + ", deleted by entry " + std::to_string(deleted->sequence) +
                           ", was brought back as wine " + std::to_string(e.wine) + " by entry " +
                           std::to_string(e.sequence));

  UndeleteResult result;
  result.deleted_as = n;
  result.deleted_by = deleted->sequence;
  const int records = set.files.inventory_record_count();
  FreeNumbers free_numbers(set.files);
  // The wine gets its old number back if that lies past the end of the file or its record holds no
  // wine now.
  if (n > records || !set.is_wine(n)) {
    result.number = n;
  } else {
    // Taken by another wine: the number a new wine would get.
    for (int free : free_numbers.top_first())
      if (free >= 1 && free <= records && !set.is_wine(free)) {
        result.number = free;
        break;
      }
    // Still 0 when no number on the stack was usable: numbers out of range or held by a wine were
    // skipped. The file then grows by one record, as far as kMaxWineNumber allows.
    if (result.number == 0) {
      if (records >= kMaxWineNumber) throw HistoryRefused("no wine number is free in " + base_name);
      result.number = records + 1;
    }
  }
  WineRecord& wine = result.wine;
  apply_inventory_image(wine, *deleted->inventory);
  apply_tasting_image(wine, *deleted->tasting);
  // Set after the images are applied, because the wine may return under another number than it
  // had.
  wine.number = result.number;
  wine.status = 1;
  // Only reading has been done up to here, so a dry run closes the set without a commit.
  if (dry_run) {
    set.files.close();
    return result;
  }

  const int m = result.number;
  // Numbers between the old end of the file and this one are free, as import leaves them.
  std::vector<int> stack = free_numbers.top_first();
  // With 10 records and m = 13, records 11 and 12 are written as erased and noted as free. The
  // list runs top first, so push_back puts them at the bottom, and numbers that were free before
  // are given out sooner.
  for (int gap = records + 1; gap < m; ++gap) {
    WineRecord erased;
    set.files.write_whole_wine(gap, erased, true);
    stack.push_back(gap);
  }
  set.files.write_whole_wine(m, wine, true);
  link_wine(set.files, set.heads, set.control, m, wine);
  // m may have been on the stack itself; left there, it would be given to a new wine while in use.
  stack.erase(std::remove(stack.begin(), stack.end(), m), stack.end());
  if (stack != free_numbers.top_first()) free_numbers.replace(stack);
  set.heads.entry[kWineCountEntry] = static_cast<std::int16_t>(set.heads.wine_count() + 1);
  set.heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(std::max(set.heads.highest_number(), m));
  set.files.write_counters(set.heads);
  ChangeEntry entry = change_entry(Kind::kUndelete, Program::kWinefile, "undelete", m);
  // The number held no wine before this change, so there is no image to keep. The reference to the
  // delete is what a later call finds when it refuses to undo that delete again.
  entry.existed = false;
  entry.from_wine = n;
  entry.refers = deleted->sequence;
  append_history(set.files, {entry});
  result.failed_after_commit = set.commit();
  return result;
}

RevertResult revert_wine(Disk& disk, const std::string& directory, const std::string& base_name, int n,
                         std::uint32_t sequence, bool dry_run) {
  OpenSet set(disk, directory, base_name);
  const WineFileSet::Operation operation(set.files);
  const std::string shown = "wine " + std::to_string(n);
  // A deleted wine gets a message of its own that names the way back; the next check catches
  // numbers outside the file.
  if (n >= 1 && n <= set.files.inventory_record_count() && !set.is_wine(n))
    throw HistoryRefused(shown + " is deleted; winefile undelete brings it back");
  if (!set.is_wine(n)) throw HistoryRefused(no_wine(n, base_name));
  const ParsedHistory history = read_history(disk, directory, base_name);
  const auto at = std::find_if(history.entries.begin(), history.entries.end(),
                               [&](const ChangeEntry& e) { return e.sequence == sequence; });
  if (at == history.entries.end())
    throw HistoryRefused("the history of " + base_name + " holds no entry " + std::to_string(sequence));
  if (at->wine != n)
    throw HistoryRefused("entry " + std::to_string(sequence) + " is a change of " +
                         (at->wine == 0 ? std::string("the whole wine file") : "wine " + std::to_string(at->wine)) +
                         ", not of " + shown);
  const WineState now = current_state(set.files, n);
  // Only the state of wine n is handed in, because only the step of an entry of wine n is read.
  // The steps lie in the order of the entries, so the entry's position is also its step's index.
  const std::vector<StoryStep> steps = story_steps(history.entries, {{n, now}});
  const WineState& target = steps[static_cast<std::size_t>(at - history.entries.begin())].before;
  // Before the entry that made the wine there is no state to go back to.
  if (!target.present)
    throw HistoryRefused(shown + " had no record before entry " + std::to_string(sequence) + ", the " +
                         std::string(kind_name(at->kind)) + " that made it");

  RevertResult result;
  result.changes = field_changes(now, target);
  WineRecord current = read_stored_wine(set.files, n);
  result.wine = wine_of(target, n);
  // The links must be those of today: the wine's neighbours in the chains may have changed since
  // the entry was written.
  result.wine.next = current.next;
  result.wine.prev = current.prev;
  result.refiled = keys_differ(current, result.wine);
  // Without any difference nothing is written, and no entry is added either.
  if (dry_run || result.changes.empty()) {
    set.files.close();
    return result;
  }
  ChangeEntry entry = change_entry(Kind::kRevert, Program::kWinefile, "revert", n);
  entry.refers = sequence;
  // Only the half that changes is kept: a revert that alters just the tasting leaves the entry
  // without an inventory image.
  if (now.inventory != target.inventory) entry.inventory = now.inventory;
  if (now.tasting != target.tasting) entry.tasting = now.tasting;
  if (!result.refiled) {
    set.files.write_whole_wine(n, result.wine, false);
  } else {
    // The wine leaves its chains under the old keys and links before the record is overwritten,
    // and is linked under the new keys only after that.
    unlink_wine(set.files, set.heads, set.control, n, key_fields_of(current), WineLinks::of(current));
    set.files.write_whole_wine(n, result.wine, true);
    link_wine(set.files, set.heads, set.control, n, result.wine);
  }
  append_history(set.files, {entry});
  result.failed_after_commit = set.commit();
  return result;
}

PruneResult prune_history(Disk& disk, const std::string& directory, const std::string& base_name,
                          std::int64_t before_clock) {
  OpenSet set(disk, directory, base_name);
  const ParsedHistory history = read_history(disk, directory, base_name);
  PruneResult result;
  result.bytes_before = history.size;
  // The file is built anew from the entries that could be read, so damaged stretches drop out of
  // themselves.
  std::string bytes = history_header();
  for (const ChangeEntry& e : history.entries) {
    // An entry stamped exactly at before_clock is kept.
    if (e.clock < before_clock) {
      ++result.dropped;
      continue;
    }
    ++result.kept;
    bytes += encode_history_entry(e);
  }
  for (const HistoryDamage& d : history.damage) result.damaged_bytes_dropped += d.bytes;
  // A missing header counts as damage of 0 bytes and does not by itself cause a rewrite.
  if (result.dropped == 0 && result.damaged_bytes_dropped == 0) {
    result.bytes_after = result.bytes_before;
    set.files.close();
    return result;
  }
  set.files.write_whole_file(history_file_name(set.files), bytes);
  result.bytes_after = static_cast<std::int64_t>(bytes.size());
  result.failed_after_commit = set.commit();
  return result;
}

}  // namespace corklore
