#pragma once
// Which wines a search that goes on and on without a match must still read. Made in one pass
// over the inventory file in record order (cheap, being sequential, where the walk meets the
// wines all over the file), a bit per wine, cleared where the searching loop's own verdict on
// that wine would be to pass it over; the walk then moves on from such a wine in memory, as it
// would have moved on after reading it, and reads only the wines whose bit is set.
//
// It speaks for the criteria, the order and the set's contents it was made from: made anew at
// a new criteria entry, and of no use once the inventory file has been written (or reopened,
// or its image dropped) since.

#include <bitset>

#include "state/app_state.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"

namespace corklore {

// Candidates a walk tests by reading them before a sieve is made for it: enough that a search
// ended by a match or by its early end after a few wines never pays for the pass.
inline constexpr int kSieveAfterCandidates = 128;

class CandidateSieve {
 public:
  // One pass over `files`' inventory records (an operation of its own): wines the file does
  // not hold keep their bit, so that the walk reads them as before.
  void make(WineFileSet& files, int order, const Criteria& criteria);
  void drop() { made_ = false; }
  bool made() const { return made_; }
  // Made for this order of this set, whose inventory file has not changed since.
  bool serves(const WineFileSet& files, int order) const;
  // The wine must be read and tested (numbers outside 1..9999 are never passed over).
  bool must_read(int wine) const;

 private:
  bool made_ = false;
  const WineFileSet* files_ = nullptr;
  unsigned long version_ = 0;
  int order_ = 0;
  std::bitset<kMaxWineNumber + 1> read_;
};

}  // namespace corklore
