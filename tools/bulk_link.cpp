#include "tools/bulk_link.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "index/buckets.h"
#include "index/chain_order.h"
#include "store/record_layout.h"

namespace corklore {
namespace {

// A wine as chains compare it: empty fields marked, key fields at their full widths.
WineRecord as_stored(const WineRecord& wine) {
  WineRecord x = wine;
  mark_empty_fields(x, 1, kInventoryFields);
  for (int f = 1; f <= kKeyFields; ++f) x[f] = padded_key(f, x[f]);
  return x;
}

struct Existing {
  WineRecord wine;
  bool changed = false;
};

class BulkLinker {
 public:
  BulkLinker(WineFileSet& files, int first_number, std::vector<WineRecord>& wines)
      : files_(files), first_(first_number), records_(files.inventory_record_count()), wines_(wines) {
    keyed_.reserve(wines.size());
    for (const auto& w : wines) keyed_.push_back(as_stored(w));
  }

  // Orders one bucket of index k and sets the links of everything in it.
  void link_bucket(ChainHeads& heads, int k, int bucket, std::vector<int> batch) {
    // Later wines first among equals: one at a time, each would go in front of the last.
    std::sort(batch.begin(), batch.end(), [&](int a, int b) {
      const int c = compare_chain_keys(k, keyed_[a], keyed_[b]);
      return c != 0 ? c < 0 : a > b;
    });

    std::vector<int> order;  // wine numbers, head first
    order.reserve(batch.size());
    // A new wine goes in front of the first member it does not exceed. The batch being
    // sorted, the wines left over have passed every member so far; so this holds even in a
    // chain that is out of order, where one-at-a-time linking does the same.
    std::size_t next_new = 0;
    std::set<int> passed;
    for (int c = heads.head(bucket); c >= 1 && c <= records_ && passed.insert(c).second;) {
      const WineRecord& member = existing(c);
      while (next_new < batch.size() && goes_before(k, keyed_[batch[next_new]], member))
        order.push_back(first_ + batch[next_new++]);
      order.push_back(c);
      c = member.next[k];
    }
    while (next_new < batch.size()) order.push_back(first_ + batch[next_new++]);

    if (heads.head(bucket) != order.front()) files_.set_chain_head(heads, bucket, order.front());
    for (std::size_t i = 0; i < order.size(); ++i) {
      const int prev = i == 0 ? 0 : order[i - 1];
      const int next = i + 1 == order.size() ? 0 : order[i + 1];
      const int n = order[i];
      if (n >= first_) {
        wines_[n - first_].next[k] = next;
        wines_[n - first_].prev[k] = prev;
      } else {
        // An existing member only changes on a side where a new wine now stands; links
        // between two existing members stay as they were read.
        Existing& e = existing_.at(n);
        if (prev >= first_) {
          e.wine.prev[k] = prev;
          e.changed = true;
        }
        if (next >= first_) {
          e.wine.next[k] = next;
          e.changed = true;
        }
      }
    }
  }

  int bucket_of_new(int k, int i) const { return bucket_of(k, keyed_[i]); }

  // Existing members whose links changed get their headers rewritten over their own bodies.
  void write_existing() {
    WineRecord record;
    for (auto& [n, e] : existing_) {
      if (!e.changed) continue;
      files_.read_wine(n, record);
      record.next = e.wine.next;
      record.prev = e.wine.prev;
      files_.write_header(n, record);
    }
  }

 private:
  const WineRecord& existing(int n) {
    auto it = existing_.find(n);
    if (it == existing_.end()) {
      it = existing_.emplace(n, Existing{}).first;
      files_.read_wine(n, it->second.wine);
    }
    return it->second.wine;
  }

  WineFileSet& files_;
  const int first_;
  const int records_;
  std::vector<WineRecord>& wines_;
  std::vector<WineRecord> keyed_;  // the batch as chains compare it
  std::map<int, Existing> existing_;
};

}  // namespace

void link_new_wines(WineFileSet& files, ChainHeads& heads, const ControlSettings& control, int first_number,
                    std::vector<WineRecord>& wines) {
  if (wines.empty()) return;
  if (first_number <= files.inventory_record_count())
    throw std::invalid_argument("new wines must take numbers after the last record of the inventory file");
  BulkLinker linker(files, first_number, wines);
  for (int k = 1; k <= kIndexCount; ++k) {
    if (!control.index_is_on(k)) continue;
    std::map<int, std::vector<int>> by_bucket;
    for (int i = 0; i < static_cast<int>(wines.size()); ++i) by_bucket[linker.bucket_of_new(k, i)].push_back(i);
    for (auto& [bucket, batch] : by_bucket) linker.link_bucket(heads, k, bucket, std::move(batch));
  }
  linker.write_existing();
  for (std::size_t i = 0; i < wines.size(); ++i) {
    WineRecord& wine = wines[i];
    wine.number = first_number + static_cast<int>(i);
    wine.status = 1;
    files.write_whole_wine(wine.number, wine, false);
  }
}

}  // namespace corklore
