/*
 * Loads the inventory records of a set into memory, then compares chains, counters and the
 * free-number stack against them, collecting problems instead of stopping at the first.
 * check_wine_file opens the set and drives a Checker, whose read_records must run before the other
 * checks: they take their bounds and the wine status from the entries it fills. Damage in one
 * chain ends at most that chain's walk, so later buckets and indexes are still examined.
 */
#include "index/chain_check.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/little_endian.h"
#include "index/buckets.h"
#include "index/chain_order.h"
#include "index/names.h"
#include "store/chain_heads.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"

namespace corklore {
namespace {

constexpr int kIntegerRecordSize = 2;

std::string index_name(int k) { return std::string(kOrderNames[k]) + " index"; }

std::string chain_place(int k, int bucket) { return index_name(k) + ", bucket " + std::to_string(bucket) + ": "; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Record numbers here count from 1, as in the messages, while RecordFile::read is given them from
// 0.
int read_integer(RecordFile& file, int record) {
  char bytes[kIntegerRecordSize];
  file.read(record - 1, bytes, '\0');
  return little_endian::read_int16({bytes, kIntegerRecordSize});
}

// What the checker knows of one record of the inventory file.
struct Entry {
  WineRecord wine;
  bool is_wine = false;  // status "1"
};

class Checker {
 public:
  Checker(std::vector<ChainProblem>& problems) : problems_(problems) {}

  // Index, bucket and wine are 0 where a problem has none. The counter checks put the entry
  // number, 412 or 413, in the bucket.
  void add(ChainProblemKind kind, int index, int bucket, int wine, std::string message) {
    problems_.push_back({kind, index, bucket, wine, std::move(message)});
  }

  void read_records(WineFileSet& files) {
    // Wine numbers stop at 9999; records beyond cannot be reached by any link.
    const int count = std::min(files.inventory_record_count(), kMaxWineNumber);
    // Slot 0 stays unused so that a wine number is its own subscript; as a link, 0 marks the end
    // of a chain.
    entries_.resize(count + 1);
    const WineFileSet::Operation reading(files);
    for (int n = 1; n <= count; ++n) {
      Entry& e = entries_[n];
      files.read_wine(n, e.wine);
      // Taken right after read_wine, since inventory_bytes() is not told which record is meant.
      const std::string header = files.inventory_bytes().substr(0, kHeaderSize);
      bool digits = true;
      for (char c : header) digits = digits && is_digit(c);
      // Decided by the status byte alone: a wine with a damaged link is reported and still takes
      // part in the chain and counter checks.
      e.is_wine = header[0] == '1';
      if (!digits)
        add(ChainProblemKind::BadHeader, 0, 0, n,
            "record " + std::to_string(n) + ": the link header \"" + header +
                "\" holds characters where digits belong");
      else if (header[0] != '0' && header[0] != '1')
        add(ChainProblemKind::BadHeader, 0, 0, n,
            "record " + std::to_string(n) + ": the status digit is " + header[0] +
                "; only 0 (no wine) and 1 (a wine) are meaningful");
    }
  }

  int records() const { return static_cast<int>(entries_.size()) - 1; }
  bool inside(int n) const { return n >= 1 && n <= records(); }

  // Follows the next links from each head of index k. A pass of the inner loop either marks a
  // record not reached before or leaves the loop, so the walk ends even on damaged links. When a
  // chain is left early, wines behind the break that no other chain reaches are reported as
  // NotInIndex as well.
  void check_index(int k, const ChainHeads& heads) {
    // 0 can mean "not reached" because buckets count from 1. The marks start afresh for each
    // index, as a wine has a chain in each.
    std::vector<int> owner(entries_.size(), 0);  // bucket whose chain reached the record
    for (int b = kChainRangeStart[k]; b <= kChainRangeEnd[k]; ++b) {
      const int head = heads.head(b);
      if (head == 0) continue;
      if (!inside(head)) {
        add(ChainProblemKind::HeadOutsideFile, k, b, head,
            chain_place(k, b) + "the head is wine " + std::to_string(head) + ", outside the inventory file's " +
                std::to_string(records()) + " records");
        continue;
      }
      int before = 0;
      for (int c = head;;) {
        // With links 2, 1, 3 and back to 2 in bucket 8, owner[2] is already 8 when 2 comes round,
        // and wine 2 is reported with before = 3.
        if (owner[c] == b) {
          add(ChainProblemKind::Cycle, k, b, c,
              chain_place(k, b) + "wine " + std::to_string(before) + " links back to wine " + std::to_string(c) +
                  ", which is already in this chain");
          break;
        }
        if (owner[c] != 0) {
          add(ChainProblemKind::InTwoChains, k, b, c,
              chain_place(k, b) + "the chain reaches wine " + std::to_string(c) + ", which is in the chain of bucket " +
                  std::to_string(owner[c]) + " too");
          break;
        }
        const Entry& e = entries_[c];
        if (!e.is_wine) {
          add(ChainProblemKind::MemberNotWine, k, b, c,
              chain_place(k, b) + "the chain reaches record " + std::to_string(c) + ", which holds no wine (status " +
                  std::to_string(e.wine.status) + ")");
          break;
        }
        // Marked before the key and link checks, which report without leaving the loop: one wine
        // can bring several problems, and it does not count as missing from the index.
        owner[c] = b;
        if (const int right = bucket_of(k, e.wine); right != b)
          add(ChainProblemKind::WrongBucket, k, b, c,
              chain_place(k, b) + "wine " + std::to_string(c) + " belongs in bucket " + std::to_string(right) +
                  " by its key fields");
        if (e.wine.prev[k] != before)
          add(ChainProblemKind::WrongPrevious, k, b, c,
              chain_place(k, b) + "wine " + std::to_string(c) + "'s previous link is " +
                  std::to_string(e.wine.prev[k]) + "; the wine ahead of it is " + std::to_string(before));
        // Equal keys pass, so ties may stand in either order.
        if (before != 0 && compare_chain_keys(k, e.wine, entries_[before].wine) < 0)
          add(ChainProblemKind::OutOfOrder, k, b, c,
              chain_place(k, b) + "wine " + std::to_string(c) + " sorts before wine " + std::to_string(before) +
                  ", which stands ahead of it");
        const int next = e.wine.next[k];
        if (next == 0) break;
        // The wine reported is the one that holds the bad link, not the number it names.
        if (!inside(next)) {
          add(ChainProblemKind::LinkOutsideFile, k, b, c,
              chain_place(k, b) + "wine " + std::to_string(c) + " links on to wine " + std::to_string(next) +
                  ", outside the inventory file's " + std::to_string(records()) + " records");
          break;
        }
        before = c;
        c = next;
      }
    }
    for (int n = 1; n <= records(); ++n)
      if (entries_[n].is_wine && owner[n] == 0)
        add(ChainProblemKind::NotInIndex, k, 0, n,
            index_name(k) + ": wine " + std::to_string(n) + " is in no chain (it belongs in bucket " +
                std::to_string(bucket_of(k, entries_[n].wine)) + ")");
  }

  // The highest number may exceed the last wine, as after that wine is erased, but must not pass
  // the end of the file: with wines up to 4 in 6 records, 4 to 6 is accepted.
  void check_counters(const ChainHeads& heads) {
    int wines = 0, highest_wine = 0;
    for (int n = 1; n <= records(); ++n)
      if (entries_[n].is_wine) {
        ++wines;
        highest_wine = n;
      }
    if (heads.wine_count() != wines)
      add(ChainProblemKind::WrongWineCount, 0, kWineCountEntry, 0,
          "the chain-head file counts " + std::to_string(heads.wine_count()) + " wines; the inventory file holds " +
              std::to_string(wines));
    const int highest = heads.highest_number();
    if (highest < highest_wine)
      add(ChainProblemKind::WrongHighestNumber, 0, kHighestNumberEntry, highest_wine,
          "the highest wine number is recorded as " + std::to_string(highest) + ", but record " +
              std::to_string(highest_wine) + " holds a wine");
    else if (highest > records())
      add(ChainProblemKind::WrongHighestNumber, 0, kHighestNumberEntry, highest,
          "the highest wine number is recorded as " + std::to_string(highest) + ", beyond the inventory file's " +
              std::to_string(records()) + " records");
  }

  // Record 1 holds the number of the top record and entries run from record 2 up to it, so a top
  // of 1 is damage. An empty file and a top of 0 both mean an empty stack.
  void check_free_stack(RecordFile& free_numbers) {
    const auto size = free_numbers.record_count();
    if (size == 0) return;
    const int top = read_integer(free_numbers, 1);
    if (top == 0) return;
    if (top < 2 || top > size) {
      add(ChainProblemKind::FreeStackTop, 0, 0, 0,
          "the free-number stack's top is record " + std::to_string(top) + ", outside its " + std::to_string(size) +
              " records (entries start at record 2)");
      // Without a valid top there is no telling which records are entries.
      return;
    }
    std::set<int> seen;
    for (int r = 2; r <= top; ++r) {
      const int n = read_integer(free_numbers, r);
      const std::string where = "free-number record " + std::to_string(r) + " holds ";
      if (!inside(n))
        add(ChainProblemKind::FreeEntryOutsideFile, 0, 0, n,
            where + std::to_string(n) + ", outside the inventory file's " + std::to_string(records()) + " records");
      else if (entries_[n].is_wine)
        add(ChainProblemKind::FreeEntryNotErased, 0, 0, n,
            where + "wine " + std::to_string(n) + ", which is still a wine (its status is 1)");
      // Independent of the tests above, so a number that is outside the file or still a wine can
      // be reported as repeated too.
      if (!seen.insert(n).second)
        add(ChainProblemKind::FreeEntryRepeated, 0, 0, n,
            where + std::to_string(n) + ", which is on the stack already");
    }
  }

 private:
  // Belongs to the caller and must outlive the checker.
  std::vector<ChainProblem>& problems_;
  std::vector<Entry> entries_;
};

}  // namespace

std::vector<ChainProblem> check_wine_file(Disk& disk, const std::string& directory, const std::string& base_name) {
  std::vector<ChainProblem> problems;
  Checker checker(problems);

  WineFileSet files(disk, directory, base_name);
  const ControlSettings control = files.read_control();  // no control file: DiskError
  for (const char* suffix : {".W", ".WA", ".WPO", ".WAV"}) {
    const std::string name = files.file_name(suffix);
    if (!disk.exists(directory, name))
      checker.add(ChainProblemKind::MissingFile, 0, 0, 0, "the file " + name + " is missing");
  }
  if (!problems.empty()) return problems;  // opening would create the missing files

  files.open(WineFileSet::Recovery::kNone);  // a change under way beside the check stays as it is
  const auto head_records =
      disk.open_record_file(directory, files.file_name(".WPO"), kIntegerRecordSize, false)->record_count();
  // A short file is reported and the check goes on, unlike a missing one.
  if (head_records < kChainHeadRecords)
    checker.add(ChainProblemKind::ShortChainHeadFile, 0, 0, 0,
                "the chain-head file " + files.file_name(".WPO") + " has " + std::to_string(head_records) + " of its " +
                    std::to_string(kChainHeadRecords) + " records");
  ChainHeads heads;
  files.load_chain_heads(heads);

  checker.read_records(files);
  for (int k = 1; k <= kIndexCount; ++k)
    if (control.index_is_on(k)) checker.check_index(k, heads);
  checker.check_counters(heads);
  auto free_numbers = disk.open_record_file(directory, files.file_name(".WAV"), kIntegerRecordSize, false);
  checker.check_free_stack(*free_numbers);
  files.close();
  return problems;
}

std::string describe(const std::vector<ChainProblem>& problems) {
  std::string out;
  for (const auto& p : problems) out += p.message + "\n";
  return out;
}

}  // namespace corklore
