/*
 * Keeps the sort order of the four indexes in one table of field lists, which the comparison and
 * the insertion test both run through. The comparison pads nothing, so callers pass records whose
 * key fields already have their stored widths.
 */
#include "index/chain_order.h"

#include <array>
#include <stdexcept>

#include "store/record_layout.h"

namespace corklore {

namespace {

using namespace field;
constexpr std::array<int, 3> kIndex1 = {kAppellation, kProducer, kVintage};
constexpr std::array<int, 4> kIndex2 = {kProducer, kType, kAppellation, kVintage};
constexpr std::array<int, 4> kIndex3 = {kRegion, kAppellation, kProducer, kVintage};
constexpr std::array<int, 3> kIndex4 = {kVintage, kAppellation, kProducer};

}  // namespace

std::span<const int> chain_key_fields(int index) {
  switch (index) {
    case 1: return kIndex1;
    case 2: return kIndex2;
    case 3: return kIndex3;
    case 4: return kIndex4;
  }
  throw std::out_of_range("index " + std::to_string(index));
}

int compare_chain_keys(int index, const WineRecord& a, const WineRecord& b) {
  for (int f : chain_key_fields(index)) {
    // std::string compares as unsigned characters: code-page letters above 127 sort last.
    if (int c = a[f].compare(b[f]); c != 0) return c;
  }
  return 0;
}

bool goes_before(int index, const WineRecord& x, const WineRecord& c) { return compare_chain_keys(index, x, c) <= 0; }

std::string padded_key(int field, const std::string& value) {
  std::string padded = value;
  // Lengthens only: an overlong value comes back uncut, so linking, which pads before it checks
  // lengths, can still refuse it.
  if (static_cast<int>(padded.size()) < kFieldWidth[field]) padded.resize(kFieldWidth[field], ' ');
  return padded;
}

}  // namespace corklore
