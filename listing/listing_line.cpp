#include "listing/listing_line.h"

#include "store/record_layout.h"
#include "store/wine_file_set.h"

namespace corklore {

namespace {

// The text padded with blanks or cut to exactly `width` characters. A field emptied by its
// mark is padded too, so an empty appellation or vintage does not pull the later columns left.
std::string fitted(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string stored_width(const WineRecord& wine, int f) { return fitted(wine[f], kFieldWidth[f]); }

}  // namespace

void remove_empty_marks(WineRecord& wine) {
  for (int f = 1; f <= kInventoryFields; ++f) wine[f] = unmark_empty(wine[f]);
}

std::string listing_line_text(const WineRecord& wine) {
  return fitted(wine[field::kAppellation], 27) + "  " + fitted(wine[field::kProducer], 22) + " " +
         fitted(wine[field::kVintage], 4) + " " + fitted(wine[field::kQuantity], 5) + "$" +
         fitted(wine[field::kPrice], 7) + wine[field::kBin];
}

ListingGroup listing_group_of(const WineRecord& wine) {
  return {stored_width(wine, field::kType), stored_width(wine, field::kCountry), stored_width(wine, field::kRegion)};
}

std::string group_line_text(const ListingGroup& group) { return group.type + " " + group.country + " " + group.region; }

}  // namespace corklore
