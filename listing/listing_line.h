#pragma once
// The texts of the index and bin listing, cut from a wine's fields at their stored widths so
// that every column stands still from line to line:
//   a wine line (shown from column 6, after the wine number at column 1):
//     Appellation 6-32, two blanks, Producer 35-56, Vintage 58-61, Quantity 63-67, "$" at 68,
//     Price 69-75, Bin # from 76 as stored;
//   a group line of the Type & Country order (from column 1): Type, Country and Region,
//     blank-padded to 9, 10 and 20 and joined by single blanks (41 characters).

#include <string>

#include "store/wine_record.h"

namespace corklore {

// Fields 1..19 as read from disk lose their empty-field marks; nothing else changes, so the
// key fields keep their trailing blanks.
void remove_empty_marks(WineRecord& wine);

// The text of a wine's line (74 characters, and the bin as stored).
std::string listing_line_text(const WineRecord& wine);

// The group a wine belongs to in the Type & Country order, and its group line.
struct ListingGroup {
  std::string type, country, region;  // blank-padded to 9, 10 and 20
  bool operator==(const ListingGroup&) const = default;
};
ListingGroup listing_group_of(const WineRecord& wine);
std::string group_line_text(const ListingGroup& group);

}  // namespace corklore
