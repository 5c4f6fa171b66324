#include "tools/bulk_link.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "index/buckets.h"
#include "index/chain_order.h"
#include "store/record_layout.h"

namespace corklore {
namespace {

// A chain member that was in the file before: its stored record and its links.
struct Existing {
  std::string bytes;  // the 274 bytes as read
  std::array<int, 5> next{}, prev{};
  bool changed = false;
};

class BulkLinker {
 public:
  BulkLinker(WineFileSet& files, const std::vector<int>& numbers, const PackedWines& wines)
      : files_(files),
        numbers_(numbers),
        wines_(wines),
        records_(files.inventory_record_count()),
        position_of_(kMaxWineNumber + 1, -1),
        slot_of_(kMaxWineNumber + 1, -1),
        walked_(kMaxWineNumber + 1, 0),
        next_(numbers.size()),
        prev_(numbers.size()) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const int n = numbers[i];
      if (n < 1 || n > kMaxWineNumber || position_of_[n] >= 0)
        throw std::invalid_argument("wine number " + std::to_string(n) + " is outside 1..9999 or given twice");
      if (n <= records_) {
        files_.read_header(n, scratch_);
        if (scratch_.status != 0) throw std::invalid_argument("wine number " + std::to_string(n) + " holds a wine");
      }
      position_of_[n] = static_cast<int>(i);
    }
  }

  std::string_view key(int n, int f) const {
    const int i = position_of_[n];
    if (i >= 0) return wines_.field(i, f);
    return std::string_view(existing_[slot_of_[n]].bytes).substr(kHeaderSize + packed_field_offset(f), kFieldWidth[f]);
  }

  int compare(int k, int a, int b) const {
    for (int f : chain_key_fields(k))
      if (const int c = key(a, f).compare(key(b, f)); c != 0) return c;
    return 0;
  }

  int bucket_of_new(int k, int i) const {
    switch (k) {
      case 1: return name_bucket(1, wines_.field(i, field::kAppellation)).bucket;
      case 2: return name_bucket(2, wines_.field(i, field::kProducer)).bucket;
      case 3:
        return type_country_bucket(type_number(wines_.field(i, field::kType)),
                                   country_number(wines_.field(i, field::kCountry)));
      default: return vintage_bucket(wines_.field(i, field::kVintage));
    }
  }

  // Orders one bucket of index k and sets the links of everything in it. `batch` holds
  // positions in the batch, in linking order.
  void link_bucket(ChainHeads& heads, int k, int bucket, std::vector<int>& batch) {
    // Later wines first among equals: one at a time, each would go in front of the last.
    std::sort(batch.begin(), batch.end(), [&](int a, int b) {
      const int c = compare(k, numbers_[a], numbers_[b]);
      return c != 0 ? c < 0 : a > b;
    });

    order_.clear();  // wine numbers, head first
    // A new wine goes in front of the first member it does not exceed. The batch being
    // sorted, the wines left over have passed every member so far; so this holds even in a
    // chain that is out of order, where one-at-a-time linking does the same.
    std::size_t next_new = 0;
    ++walk_;
    for (int c = heads.head(bucket); c >= 1 && c <= records_ && walked_[c] != walk_;) {
      walked_[c] = walk_;
      const Existing& member = existing(c);
      while (next_new < batch.size() && compare(k, numbers_[batch[next_new]], c) <= 0)
        order_.push_back(numbers_[batch[next_new++]]);
      order_.push_back(c);
      c = member.next[k];
    }
    while (next_new < batch.size()) order_.push_back(numbers_[batch[next_new++]]);

    if (heads.head(bucket) != order_.front()) files_.set_chain_head(heads, bucket, order_.front());
    for (std::size_t j = 0; j < order_.size(); ++j) {
      const int prev = j == 0 ? 0 : order_[j - 1];
      const int next = j + 1 == order_.size() ? 0 : order_[j + 1];
      const int n = order_[j];
      if (const int i = position_of_[n]; i >= 0) {
        next_[i][k] = next;
        prev_[i][k] = prev;
      } else {
        // An existing member only changes on a side where a new wine now stands; links
        // between two existing members stay as they were read.
        Existing& e = existing_[slot_of_[n]];
        if (prev != 0 && position_of_[prev] >= 0) {
          e.prev[k] = prev;
          e.changed = true;
        }
        if (next != 0 && position_of_[next] >= 0) {
          e.next[k] = next;
          e.changed = true;
        }
      }
    }
  }

  // Existing members whose links changed get their headers rewritten over their own bodies.
  void write_existing() {
    for (Slot& e : existing_) {
      if (!e.changed) continue;
      const int n = e.number;
      files_.read_header(n, scratch_);
      scratch_.next = e.next;
      scratch_.prev = e.prev;
      files_.write_header(n, scratch_);
    }
  }

  void write_new() {
    WineRecord wine;
    for (int i = 0; i < wines_.size(); ++i) {
      wines_.unpack(i, wine);
      wine.number = numbers_[i];
      wine.status = 1;
      wine.next = next_[i];
      wine.prev = prev_[i];
      files_.write_whole_wine(wine.number, wine, false);
    }
  }

 private:
  struct Slot : Existing {
    int number = 0;
  };

  const Existing& existing(int n) {
    if (slot_of_[n] < 0) {
      files_.read_wine(n, scratch_);
      Slot s;
      s.number = n;
      s.bytes = files_.inventory_bytes();
      s.next = scratch_.next;
      s.prev = scratch_.prev;
      slot_of_[n] = static_cast<int>(existing_.size());
      existing_.push_back(std::move(s));
    }
    return existing_[slot_of_[n]];
  }

  WineFileSet& files_;
  const std::vector<int>& numbers_;
  const PackedWines& wines_;
  const int records_;
  std::vector<int> position_of_;  // by wine number: position in the batch, -1 for none
  std::vector<int> slot_of_;      // by wine number: place in existing_, -1 for none
  std::vector<unsigned> walked_;  // by wine number: the walk that passed it last
  unsigned walk_ = 0;
  std::vector<Slot> existing_;
  std::vector<std::array<int, 5>> next_, prev_;  // the new wines' links
  std::vector<int> order_;
  WineRecord scratch_;
};

}  // namespace

void link_new_wines(WineFileSet& files, ChainHeads& heads, const ControlSettings& control,
                    const std::vector<int>& numbers, const PackedWines& wines) {
  if (static_cast<int>(numbers.size()) != wines.size())
    throw std::invalid_argument("one wine number is needed for every wine");
  if (wines.size() == 0) return;
  BulkLinker linker(files, numbers, wines);
  std::vector<std::vector<int>> by_bucket(kChainHeads + 1);
  for (int k = 1; k <= kIndexCount; ++k) {
    if (!control.index_is_on(k)) continue;
    for (auto& b : by_bucket) b.clear();
    for (int i = 0; i < wines.size(); ++i) by_bucket[linker.bucket_of_new(k, i)].push_back(i);
    for (int b = kChainRangeStart[k]; b <= kChainRangeEnd[k]; ++b)
      if (!by_bucket[b].empty()) linker.link_bucket(heads, k, b, by_bucket[b]);
  }
  linker.write_existing();
  linker.write_new();
}

}  // namespace corklore
