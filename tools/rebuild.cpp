#include "tools/rebuild.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>

#include "base/letters.h"
#include "index/buckets.h"
#include "index/chain_order.h"
#include "store/chain_heads.h"
#include "store/change_history.h"
#include "store/control_settings.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/free_numbers.h"

namespace corklore {
namespace {

// What the rebuild knows of one record of the inventory file.
struct Entry {
  WineRecord wine;                     // status and links as read, fields 1..19 at their full widths, folded
  std::array<std::string, 43> stored;  // the fields as read
  std::string header;                  // the 33 header bytes as stored
  bool is_wine = false;
};

bool all_digits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The header that write_header builds for `wine`.
std::string header_of(const WineRecord& wine) {
  std::string header(1, static_cast<char>('0' + wine.status));
  auto four = [](int link) {
    const std::string digits = "0000" + std::to_string(link);
    return digits.substr(digits.size() - 4);
  };
  for (int k = 1; k <= kIndexCount; ++k) header += four(wine.next[k]) + four(wine.prev[k]);
  return header;
}

std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Fields 1-18 of a wine put into their stored form, each change counted into `report`.
void fold_fields(int n, WineRecord& wine, RebuildReport& report, const RebuildOptions& options) {
  for (int f = 1; f < field::kSweetness; ++f) {
    std::string& value = wine[f];
    if (!value.empty() && value[0] == '\\') continue;  // the empty-field mark
    const std::string held = without_trailing_blanks(value);
    const std::string folded = restored_text(held, letter_rule_for_field(f), static_cast<std::size_t>(kFieldWidth[f]));
    if (folded == held) continue;
    ++report.folded_count;
    if (static_cast<int>(report.folded.size()) < options.change_limit) report.folded.push_back({n, f, held, folded});
    value = padded_key(f, folded);
  }
}

// Where each wine stands in the chains of index k as they are on disk, counting from the first
// bucket: among wines with equal keys the rebuild keeps this order. Wines the chains do not
// reach come after every wine they do.
std::vector<long> chain_positions(int k, const ChainHeads& heads, const std::vector<Entry>& entries) {
  const int records = static_cast<int>(entries.size()) - 1;
  std::vector<long> position(entries.size(), std::numeric_limits<long>::max());
  long next_position = 0;
  for (int b = kChainRangeStart[k]; b <= kChainRangeEnd[k]; ++b) {
    for (int c = heads.head(b);
         c >= 1 && c <= records && entries[c].is_wine && position[c] == std::numeric_limits<long>::max();
         c = entries[c].wine.next[k])
      position[c] = next_position++;
  }
  return position;
}

}  // namespace

RebuildReport rebuild_wine_file(Disk& disk, const std::string& directory, const std::string& base_name,
                                const RebuildOptions& options) {
  WineFileSet files(disk, directory, base_name);
  if (!WineFileSet::is_valid_base_name(base_name) || !disk.exists(directory, files.file_name(".WNA")))
    throw DiskError("there is no wine file " + base_name + " in " + directory);
  const ControlSettings control = files.read_control();
  for (const char* suffix : {".W", ".WA", ".WPO", ".WAV"})
    if (!disk.exists(directory, files.file_name(suffix)))
      throw RebuildError("the file " + files.file_name(suffix) +
                         " is missing; a wine file is rebuilt from all of its files");

  RebuildReport report;
  files.open();
  const WineFileSet::Operation operation(files);  // the disk's presence checked once, not per record
  ChainHeads heads;
  files.load_chain_heads(heads);
  // A chain-head file cut short reads as zeros beyond its end; it is written whole again.
  report.chain_heads_short = disk.open_record_file(directory, files.file_name(".WPO"), 2, false)->record_count() <
                             kChainHeadRecords;
  report.wine_count_before = heads.wine_count();
  report.highest_before = heads.highest_number();

  // Every record: its header as stored, its wine with fields 1-18 in their stored form.
  const int records = std::min(files.inventory_record_count(), kMaxWineNumber);
  std::vector<Entry> entries(static_cast<std::size_t>(records) + 1);
  for (int n = 1; n <= records; ++n) {
    Entry& e = entries[n];
    files.read_wine(n, e.wine);
    e.header = files.inventory_bytes().substr(0, kHeaderSize);
    e.stored = e.wine.field;
    e.is_wine = e.header[0] == '1';
    if (e.is_wine) fold_fields(n, e.wine, report, options);
  }

  // The chains again, index by index: each bucket's wines in chain order, equals as they stood.
  std::array<std::int16_t, kChainHeadRecords + 1> new_heads = heads.entry;
  std::vector<WineRecord> linked(entries.size());
  for (int n = 1; n <= records; ++n) linked[n] = entries[n].wine;
  for (int k = 1; k <= kIndexCount; ++k) {
    if (!control.index_is_on(k)) continue;  // its links mean nothing and stay as they are
    const std::vector<long> position = chain_positions(k, heads, entries);
    std::vector<std::vector<int>> buckets(kChainHeads + 1);
    for (int n = 1; n <= records; ++n)
      if (entries[n].is_wine) buckets[bucket_of(k, linked[n])].push_back(n);
    for (int b = kChainRangeStart[k]; b <= kChainRangeEnd[k]; ++b) {
      std::vector<int>& chain = buckets[b];
      std::stable_sort(chain.begin(), chain.end(), [&](int x, int y) {
        if (const int order = compare_chain_keys(k, linked[x], linked[y]); order != 0) return order < 0;
        if (position[x] != position[y]) return position[x] < position[y];
        return x > y;  // as linking one at a time in ascending numbers would place equals
      });
      new_heads[b] = static_cast<std::int16_t>(chain.empty() ? 0 : chain.front());
      for (std::size_t i = 0; i < chain.size(); ++i) {
        linked[chain[i]].prev[k] = i == 0 ? 0 : chain[i - 1];
        linked[chain[i]].next[k] = i + 1 == chain.size() ? 0 : chain[i + 1];
      }
    }
  }

  // Counters: the wines there are; the highest number kept where it is sound.
  int wines = 0, highest_wine = 0;
  for (int n = 1; n <= records; ++n)
    if (entries[n].is_wine) ++wines, highest_wine = n;
  new_heads[kWineCountEntry] = static_cast<std::int16_t>(wines);
  if (report.highest_before < highest_wine || report.highest_before > records)
    new_heads[kHighestNumberEntry] = static_cast<std::int16_t>(highest_wine);
  report.wine_count_after = wines;
  report.highest_after = new_heads[kHighestNumberEntry];
  for (int b = 1; b <= kChainHeads; ++b) report.heads_changed += new_heads[b] != heads.entry[b];

  // The free-number stack: its sound entries in their order, then every other free record.
  FreeNumbers free_numbers(files);
  std::vector<int> stack;
  std::set<int> on_stack;
  auto is_free = [&](int n) { return n >= 1 && n <= records && entries[n].header[0] == '0'; };
  for (int n : free_numbers.top_first())
    if (is_free(n) && on_stack.insert(n).second) stack.push_back(n);
  for (int n = 1; n <= records; ++n)
    if (is_free(n) && on_stack.insert(n).second) stack.push_back(n);
  report.free_before = static_cast<int>(free_numbers.top_first().size());
  report.free_after = static_cast<int>(stack.size());
  report.free_stack_changed = stack != free_numbers.top_first();

  // What changes in each record.
  std::vector<int> rewritten;
  for (int n = 1; n <= records; ++n) {
    const Entry& e = entries[n];
    if (e.is_wine) {
      WineRecord& w = linked[n];
      w.status = 1;
      const bool header_changes = header_of(w) != e.header;
      if (header_changes) report.refiled.push_back(n);
      if (header_changes || w.field != e.stored) rewritten.push_back(n);
    } else if (e.header[0] == '0') {
      if (!all_digits(e.header)) report.headers_erased.push_back(n);
    } else {
      report.left_alone.push_back(n);
    }
  }
  if (options.dry_run || !report.changes_anything()) {
    files.close();
    return report;
  }

  // A wine whose values were put as the forms store them keeps its old values in the history.
  std::vector<ChangeEntry> history_entries;
  for (int n : rewritten) {
    if (linked[n].field == entries[n].stored) continue;  // filed again only
    WineRecord before;
    before.field = entries[n].stored;
    ChangeEntry entry = change_entry(history::Kind::kRebuild, history::Program::kWinefile, "rebuild", n);
    entry.inventory = inventory_image(before);
    history_entries.push_back(std::move(entry));
  }
  for (int n : rewritten) {
    files.assemble_body(linked[n]);
    files.write_header(n, linked[n]);
  }
  for (int n : report.headers_erased) {
    WineRecord erased;
    files.read_header(n, erased);  // record n's own body stays with it
    erased.status = 0;
    erased.next = {};
    erased.prev = {};
    files.write_header(n, erased);
  }
  for (int b = 1; b <= kChainHeads; ++b)
    if (new_heads[b] != heads.entry[b] || report.chain_heads_short) files.set_chain_head(heads, b, new_heads[b]);
  if (new_heads[kWineCountEntry] != heads.entry[kWineCountEntry] ||
      new_heads[kHighestNumberEntry] != heads.entry[kHighestNumberEntry] || report.chain_heads_short) {
    heads.entry[kWineCountEntry] = new_heads[kWineCountEntry];
    heads.entry[kHighestNumberEntry] = new_heads[kHighestNumberEntry];
    files.write_counters(heads);
  }
  if (report.free_stack_changed) free_numbers.replace(stack);
  append_history(files, std::move(history_entries));
  files.reopen();  // the change is committed here: every write flushed, the journal removed
  files.close();
  report.written = true;
  return report;
}

}  // namespace corklore
