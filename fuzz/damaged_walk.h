#pragma once
// Walks every order of a set, however damaged its chains: each walk must end, and must show
// no wine twice.

#include <cstdlib>
#include <set>

#include "index/walk.h"
#include "store/wine_file_set.h"

namespace corklore::fuzz {

inline void walk_every_order(WineFileSet& set, const ChainHeads& heads) {
  const int limit = set.inventory_record_count();
  WalkCriteria some;
  some.appellation = "B";
  some.producer = "CH";
  some.type = "RED";
  some.country = "FRANCE";
  some.vintage = "1985";
  some.vintage_from = 1980;
  some.vintage_to = 1990;
  for (const WalkCriteria& criteria : {WalkCriteria{}, some}) {
    for (int index = 1; index <= 4; ++index) {
      WalkState walk = start_walk(index, criteria, limit);
      std::set<int> shown;
      WineRecord wine;
      for (int w = first_wine(walk, heads); w != 0; w = next_wine(walk, heads, w, wine.next[index])) {
        if (!shown.insert(w).second) std::abort();  // a wine shown twice
        if (shown.size() > static_cast<std::size_t>(kMaxWineNumber)) std::abort();
        set.read_wine(w, wine);
      }
    }
  }
  NumberWalk numbers = start_number_walk(1, limit, heads);
  WineRecord wine;
  int last = 0;
  for (int w = next_numbered_wine(numbers, set, wine); w != 0; w = next_numbered_wine(numbers, set, wine)) {
    if (w <= last) std::abort();
    last = w;
  }
}

}  // namespace corklore::fuzz
