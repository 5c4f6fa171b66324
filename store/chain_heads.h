#pragma once
// The chain-head table: 413 signed 16-bit entries, numbered from 1. Entries 1..411 are the
// first wine of each bucket (0 = empty), 412 the number of wines, 413 the highest number.

#include <array>
#include <cstdint>

#include "store/record_layout.h"

namespace corklore {

inline constexpr int kChainHeads = 411;
inline constexpr int kChainHeadRecords = 413;
inline constexpr int kWineCountEntry = 412;
inline constexpr int kHighestNumberEntry = 413;

// First and last bucket of index 1..4 (entry 0 unused).
inline constexpr std::array<int, 5> kChainRangeStart = {0, 1, 131, 261, 311};
inline constexpr std::array<int, 5> kChainRangeEnd = {0, 130, 260, 310, 411};

struct ChainHeads {
  std::array<std::int16_t, kChainHeadRecords + 1> entry{};  // entry[0] unused
  // Goes up whenever chains change (a wine linked or unlinked, the table loaded), so that a
  // walk in progress knows a wine may now stand at a new place (index/walk.h).
  unsigned changes = 0;

  int head(int bucket) const { return entry[bucket]; }
  int wine_count() const { return entry[kWineCountEntry]; }
  int highest_number() const { return entry[kHighestNumberEntry]; }
  // Both counters within what a set can hold (0 to 9,999); anything else is damage.
  bool counters_in_range() const {
    return wine_count() >= 0 && wine_count() <= kMaxWineNumber && highest_number() >= 0 &&
           highest_number() <= kMaxWineNumber;
  }
};

}  // namespace corklore
