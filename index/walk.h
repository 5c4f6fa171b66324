#pragma once
// Walking an index order: the index's buckets in ascending order (or, for Type & Country with
// a fixed type or country, the buckets of that type or that country), each bucket's chain
// from its head along the next links. The walk yields wine numbers; the caller reads each
// wine and hands its next link back:
//
//   WalkState walk = start_walk(2, criteria, files.inventory_record_count());
//   for (int w = first_wine(walk, heads); w != 0; w = next_wine(walk, heads, w, wine.next[2])) {
//     files.read_wine(w, wine);
//     ...
//   }
//
// The state is a plain copyable value: save it, restore it, or set current_bucket from a
// viewing history and go on with next_wine from that wine.
//
// A damaged chain cannot make a walk run for ever: a link outside 1..record_limit ends its
// chain, and so does a link to a wine this walk has already yielded. The record of wines met
// starts afresh when the walk goes on from a wine other than the last one yielded (Back), and
// when the chains have changed since (heads.changes: a wine re-filed after an edit may then
// be met again at its new place).
//
// Record Number and Marked Records orders need no chains; they read the wines themselves.

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/chain_heads.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "store/wine_record.h"

namespace corklore {

// The criterion texts that decide where a walk starts (empty or all blanks = no criterion),
// and the vintage range of a vintage criterion other than "NV" (to = from for a single year).
struct WalkCriteria {
  std::string appellation, producer, vintage, type, country;
  double vintage_from = 0, vintage_to = 0;
};

struct WalkState {
  int index = 0;           // 1..4
  int current_bucket = 0;  // the bucket of the wine last yielded
  int end_bucket = 0;
  int step = 1;                                    // 10 when index 3 walks one country through the types
  bool type_fixed = false, country_fixed = false;  // index 3 only

  // Guard against damaged chains.
  int record_limit = kMaxWineNumber;  // links above it point outside the inventory file
  int last_wine = 0;
  unsigned chains_seen = 0;
  std::bitset<kMaxWineNumber + 1> met;
};

// A walk of index 1..4 from criteria: index 1 and 2 from their name criterion (its bucket and
// span), index 3 from type and country, index 4 from "NV" or the vintage range. Without a
// criterion of its own the walk covers the whole index.
WalkState start_walk(int index, const WalkCriteria& criteria, int record_limit = kMaxWineNumber);
// The whole of index 1..4, as a listing walks it.
WalkState whole_index_walk(int index, int record_limit = kMaxWineNumber);

// The first wine of the walk (the head of its first non-empty bucket), or 0 if the order is
// empty.
int first_wine(WalkState& walk, const ChainHeads& heads);
// The wine after `wine`, whose next link in the walk's index is `next_link`: that link, or the
// head of the next non-empty bucket; 0 when the walk is finished.
int next_wine(WalkState& walk, const ChainHeads& heads, int wine, int next_link);

// The wine after `wine` along its own chain (its next link `next_link`), yielded as next_wine
// yields it, for a walk that goes on from the wine it yielded last with the chains unchanged;
// 0 where next_wine would do more (go on to the next bucket, or start its record of wines
// met afresh), and then the walk is left as it was.
int next_in_chain(WalkState& walk, const ChainHeads& heads, int wine, int next_link);

// Early end for index 1 and 2: true when the own field of a visited wine (trailing blanks
// removed), cut to the criterion's length, is greater than the criterion, so no later wine of
// the order can begin with it. Always false for index 3 and 4 and without a criterion.
bool walk_is_past(int index, std::string_view criterion, std::string_view own_field);

// Record Number order: wine numbers from `first` up to `last`, at most the highest wine
// number in use, ascending, passing over erased wines.
struct NumberWalk {
  int next = 1;
  int last = 0;
};
NumberWalk start_number_walk(int first, int last, const ChainHeads& heads);
// Reads the wines from walk.next on until one whose status digit is not 0 and returns its
// number with its record in `wine`; 0 past the last. One record read per number passed.
int next_numbered_wine(NumberWalk& walk, WineFileSet& files, WineRecord& wine);

// Marked Records order: the marked list in marking order, erased wines passed over.
struct MarkedWalk {
  std::size_t position = 0;
};
// Reads the next marked wine whose status digit is not 0 into `wine` and returns its number;
// 0 at the end of the list. Numbers outside 1..9999 are passed over unread.
int next_marked_wine(MarkedWalk& walk, const std::vector<int>& marked, WineFileSet& files, WineRecord& wine);

}  // namespace corklore
