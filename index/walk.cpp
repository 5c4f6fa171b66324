/*
 * Steps through wines in index order, by number or from a marked list, one wine per call. For an
 * index walk, start_walk turns the criteria into a range of buckets, first_wine finds the first
 * usable head, and next_wine follows the link the caller read from the current wine, moving to a
 * later bucket when the chain ends. The walk state remembers the wines met, so a looping chain
 * ends. Buckets hold several names, so a wine returned is a candidate the caller still has to
 * test.
 */
#include "index/walk.h"

#include <algorithm>
#include <stdexcept>

#include "index/buckets.h"

namespace corklore {

namespace {

constexpr int kTypes = 5, kCountries = 10;

std::string_view trim_right(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A criterion of blanks alone counts as not given.
bool given(const std::string& criterion) { return !trim_right(criterion).empty(); }

void check_index(int index) {
  if (index < 1 || index > kIndexCount) throw std::out_of_range("index " + std::to_string(index));
}

bool can_yield(const WalkState& walk, int wine) {
  return wine >= 1 && wine <= walk.record_limit && !walk.met.test(static_cast<std::size_t>(wine));
}

int yield(WalkState& walk, int wine) {
  walk.met.set(static_cast<std::size_t>(wine));
  walk.last_wine = wine;
  return wine;
}

// The head of the first bucket from `bucket` on (in steps, up to the end bucket) that holds a
// wine the walk may yield; 0 when there is none.
int head_from(WalkState& walk, const ChainHeads& heads, int bucket) {
  for (; bucket <= walk.end_bucket; bucket += walk.step) {
    int head = heads.head(bucket);
    // A chain is entered only through its head, so a head already met or beyond the record limit
    // skips the whole bucket.
    if (head != 0 && can_yield(walk, head)) {
      walk.current_bucket = bucket;
      return yield(walk, head);
    }
  }
  return 0;
}

}  // namespace

WalkState whole_index_walk(int index, int record_limit) { return start_walk(index, WalkCriteria{}, record_limit); }

WalkState start_walk(int index, const WalkCriteria& criteria, int record_limit) {
  check_index(index);
  WalkState walk;
  walk.index = index;
  // The limit also keeps wine numbers within the size of the `met` bitset.
  walk.record_limit = std::clamp(record_limit, 0, kMaxWineNumber);
  walk.current_bucket = kChainRangeStart[index];
  walk.end_bucket = kChainRangeEnd[index];

  switch (index) {
    case 1:
    case 2: {
      const std::string& own = index == 1 ? criteria.appellation : criteria.producer;
      if (given(own)) {
        NameBucket nb = name_bucket(index, own);
        walk.current_bucket = nb.bucket;
        // The end bucket is included, so a span of 0 searches a single bucket.
        walk.end_bucket = nb.bucket + nb.span;
      }
      break;
    }
    case 3: {
      walk.type_fixed = given(criteria.type);
      walk.country_fixed = given(criteria.country);
      if (!walk.type_fixed && !walk.country_fixed) break;
      // A criterion is compared as it was typed, like a wine's field: "RED " is no type name.
      int type = walk.type_fixed ? type_number(criteria.type) : 1;
      int country = walk.country_fixed ? country_number(criteria.country) : 1;
      walk.current_bucket = type_country_bucket(type, country);
      if (walk.type_fixed && walk.country_fixed) {
        walk.end_bucket = walk.current_bucket;
      } else if (walk.type_fixed) {
        // With RED alone this covers buckets 261 to 270, one for each country.
        walk.end_bucket = type_country_bucket(type, kCountries);
      } else {
        walk.end_bucket = type_country_bucket(kTypes, country);
        // Types lie ten buckets apart: FRANCE alone visits 261, 271, 281, 291 and 301.
        walk.step = 10;
      }
      break;
    }
    case 4:
      if (!given(criteria.vintage)) break;
      if (trim_right(criteria.vintage) == "NV") {
        walk.current_bucket = walk.end_bucket = vintage_bucket("NV");
      } else {
        walk.current_bucket = vintage_year_bucket(criteria.vintage_from);
        walk.end_bucket = vintage_year_bucket(criteria.vintage_to);
      }
      break;
  }
  return walk;
}

// Call this once on a freshly started walk: it searches from current_bucket, which moves as the
// walk goes on.
int first_wine(WalkState& walk, const ChainHeads& heads) {
  walk.met.reset();
  walk.chains_seen = heads.changes;
  walk.last_wine = 0;
  return head_from(walk, heads, walk.current_bucket);
}

int next_wine(WalkState& walk, const ChainHeads& heads, int wine, int next_link) {
  if (walk.chains_seen != heads.changes) {
    walk.met.reset();  // wines may have moved: meeting one again at its new place is right
    walk.chains_seen = heads.changes;
  } else if (wine != walk.last_wine) {
    walk.met.reset();  // the walk goes on from an earlier place
    // The current wine stays marked, so a link back to it still ends the chain.
    if (wine >= 1 && wine <= kMaxWineNumber) walk.met.set(static_cast<std::size_t>(wine));
  }
  walk.last_wine = wine;
  if (next_link != 0 && can_yield(walk, next_link)) return yield(walk, next_link);
  return head_from(walk, heads, walk.current_bucket + walk.step);
}

// Stays inside the current chain and gives 0 when the chains have changed or the caller is
// elsewhere. The walk is then untouched, so next_wine can take over from the same wine.
int next_in_chain(WalkState& walk, const ChainHeads& heads, int wine, int next_link) {
  if (walk.chains_seen != heads.changes || wine != walk.last_wine) return 0;
  if (next_link == 0 || !can_yield(walk, next_link)) return 0;
  return yield(walk, next_link);
}

// Only indexes 1 and 2 sort by the criterion's own field first. With criterion MEDOC, "MEDOC X" is
// cut to MEDOC and is not past, while PAUILLAC is cut to PAUIL and is.
bool walk_is_past(int index, std::string_view criterion, std::string_view own_field) {
  if ((index != 1 && index != 2) || criterion.empty()) return false;
  std::string_view field = trim_right(own_field);
  return field.substr(0, criterion.size()) > criterion;
}

// When first exceeds last the walk is simply empty.
NumberWalk start_number_walk(int first, int last, const ChainHeads& heads) {
  return {std::max(first, 1), std::min({last, heads.highest_number(), kMaxWineNumber})};
}

int next_numbered_wine(NumberWalk& walk, WineFileSet& files, WineRecord& wine) {
  while (walk.next <= walk.last) {
    // The position advances before the read, so the next call resumes after this wine; records
    // with status 0 are passed over.
    int n = walk.next++;
    files.read_wine(n, wine);
    if (wine.status != 0) return n;
  }
  return 0;
}

// Keeps the order of the list, and a number listed twice is returned twice.
int next_marked_wine(MarkedWalk& walk, const std::vector<int>& marked, WineFileSet& files, WineRecord& wine) {
  while (walk.position < marked.size()) {
    int n = marked[walk.position++];
    if (n < 1 || n > kMaxWineNumber) continue;
    files.read_wine(n, wine);
    if (wine.status != 0) return n;
  }
  return 0;
}

}  // namespace corklore
