/*
 * Keeps wines as fixed blocks of 468 bytes in one string, each field at an offset worked out at
 * compile time from the field widths. Adding, viewing and unpacking share that one offset table,
 * so they agree on where a field lies.
 */
#include "tools/packed_wines.h"

#include <array>
#include <stdexcept>

#include "store/record_layout.h"

namespace corklore {
namespace {

// Offsets inside the 468 bytes of one wine: the inventory body, then the tasting record.
constexpr std::array<int, 43> offsets() {
  std::array<int, 43> offset{};
  int at = 0;
  for (int f = 1; f <= kColourCodeField; ++f) {
    offset[f] = at;
    at += kFieldWidth[f];
  }
  return offset;
}
constexpr std::array<int, 43> kOffset = offsets();
static_assert(kOffset[kColourCodeField] + 1 == PackedWines::kBytesPerWine);
// Field 20 must start at byte 241, where the body ends: packed_field_offset subtracts the body
// size and so gives 0 for it.
static_assert(kOffset[kInventoryFields + 1] == kInventoryBodySize);

}  // namespace

int packed_field_offset(int f) { return f <= kInventoryFields ? kOffset[f] : kOffset[f] - kInventoryBodySize; }

void PackedWines::add(const WineRecord& wine) {
  const std::size_t start = bytes_.size();
  bytes_.append(kBytesPerWine, ' ');
  for (int f = 1; f <= kColourCodeField; ++f) {
    const std::string& text = wine[f];
    if (static_cast<int>(text.size()) > kFieldWidth[f])
      throw std::length_error("field " + std::to_string(f) + " is longer than its width");
    char* at = bytes_.data() + start + kOffset[f];
    if (text.empty() && f <= kLabelledFields) *at = '\\';
    else text.copy(at, text.size());
  }
}

// The view points into bytes_, so a later add() can leave it dangling.
std::string_view PackedWines::field(int i, int f) const {
  return std::string_view(bytes_).substr(static_cast<std::size_t>(i) * kBytesPerWine + kOffset[f], kFieldWidth[f]);
}

void PackedWines::unpack(int i, WineRecord& wine) const {
  for (int f = 1; f <= kColourCodeField; ++f) wine[f].assign(field(i, f));
}

}  // namespace corklore
