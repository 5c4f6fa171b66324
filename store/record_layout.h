#pragma once
// Field numbers and the byte layout of the inventory and tasting records.
//
// Inventory record, 274 bytes (bytes counted from 1):
//   1        status digit: "1" a wine is stored, "0" free or deleted
//   2-33     link header: for index k = 1..4, next link at 2+8(k-1) and previous link at
//            6+8(k-1), each four ASCII digits with leading zeros ("0000" = none)
//   34-274   fields 1-19 at the widths below
// Tasting record, 227 bytes: fields 20-42 at the widths below.
// Every field is left-justified and blank-padded; an empty field is "\" then blanks.

#include <array>

namespace corklore {

inline constexpr int kInventoryFields = 19;
inline constexpr int kLabelledFields = 41;
inline constexpr int kColourCodeField = 42;
inline constexpr int kKeyFields = 6;  // Appellation .. Region decide the index places
inline constexpr int kIndexCount = 4;
inline constexpr int kInventoryRecordSize = 274;
inline constexpr int kTastingRecordSize = 227;
inline constexpr int kHeaderSize = 33;
inline constexpr int kInventoryBodySize = kInventoryRecordSize - kHeaderSize;  // 241
inline constexpr int kMaxWineNumber = 9999;                                    // links are four decimal digits

namespace field {
inline constexpr int kAppellation = 1, kProducer = 2, kVintage = 3, kType = 4, kCountry = 5, kRegion = 6, kVendor = 7,
                     kPurchaseDate = 8, kPrice = 9, kValue = 10, kQuantity = 11, kBin = 12, kOccasion = 13, kFood = 14,
                     kYearReady = 15, kBreatheTime = 16, kDrinkBy = 17, kRating = 18, kSweetness = 19,
                     kTastingDate = 20, kTastingBreatheTime = 21, kFirstDescriptor = 22, kTastingSweetness = 27,
                     kLastDescriptor = 33, kAftertaste = 34, kComment1 = 35, kComment3 = 37, kFirstScore = 38,
                     kLastScore = 41, kColourCode = 42;
}  // namespace field

// Width of every field, indexed by field number 1..42 (entry 0 unused).
inline constexpr std::array<int, 43> kFieldWidth = {
    0, 31, 31, 4,  9, 10, 20, 27, 8, 6, 6, 4, 4, 26, 40, 4, 4, 4, 2, 1,  // 1-19
    8, 4,                                                                // 20-21
    1, 1,  1,  1,  1, 1,  1,  1,  1, 1, 1, 1,                            // 22-33
    3, 65, 65, 65,                                                       // 34-37
    1, 1,  1,  1,                                                        // 38-41
    1,                                                                   // 42
};

// Inventory field that names index 1..4: Appellation, Producer, Type, Vintage.
inline constexpr std::array<int, 5> kIndexField = {0, 1, 2, 4, 3};

// Byte offset of field f (1..19 in the inventory record, 20..42 in the tasting record).
constexpr std::array<int, 43> field_offsets() {
  std::array<int, 43> offset{};
  int at = kHeaderSize;
  for (int f = 1; f <= kInventoryFields; ++f) {
    offset[f] = at;
    at += kFieldWidth[f];
  }
  at = 0;
  for (int f = kInventoryFields + 1; f <= kColourCodeField; ++f) {
    offset[f] = at;
    at += kFieldWidth[f];
  }
  return offset;
}
inline constexpr std::array<int, 43> kFieldOffset = field_offsets();
static_assert(kFieldOffset[kInventoryFields] + kFieldWidth[kInventoryFields] == kInventoryRecordSize);
static_assert(kFieldOffset[kColourCodeField] + kFieldWidth[kColourCodeField] == kTastingRecordSize);

}  // namespace corklore
