#pragma once
// The wines of one import held as the bytes they will have on disk: 241 inventory body
// bytes and 227 tasting bytes a wine, 468 in all, so 9,999 wines take under 5 MB. Key fields
// are stored padded to their widths, exactly as chains compare them.

#include <string>
#include <string_view>

#include "store/wine_record.h"

namespace corklore {

class PackedWines {
 public:
  static constexpr int kBytesPerWine = 241 + 227;

  // Appends a wine: fields 1..42 padded to their widths, an empty field 1..41 as "\".
  // Every field must fit its width.
  void add(const WineRecord& wine);
  int size() const { return static_cast<int>(bytes_.size() / kBytesPerWine); }
  void reserve(int wines) { bytes_.reserve(static_cast<std::size_t>(wines) * kBytesPerWine); }

  // Field f of wine i at its full stored width.
  std::string_view field(int i, int f) const;
  // Fields 1..42 of wine i into `wine` at their full widths (status and links untouched).
  void unpack(int i, WineRecord& wine) const;

 private:
  std::string bytes_;
};

// Byte offset of field f inside the inventory body (1..19) or the tasting record (20..42).
int packed_field_offset(int field);

}  // namespace corklore
