#include "search/display_preparation.h"

#include "store/record_layout.h"

namespace corklore {

std::string trim_key_field(std::string_view stored) {
  std::size_t length = stored.size();
  while (length > 1 && stored[length - 1] == ' ') --length;
  return std::string(stored.substr(0, length));
}

void trim_key_fields(WineRecord& wine) {
  for (int f = 1; f <= kKeyFields; ++f) wine[f] = trim_key_field(wine[f]);
}

void prepare_inventory_fields(WineRecord& wine) {
  for (int f = 1; f <= kInventoryFields; ++f) wine[f] = unmark_empty(wine[f]);
  trim_key_fields(wine);
}

void prepare_wine(WineFileSet& files, int n, WineRecord& wine) {
  files.read_wine(n, wine);
  wine.number = n;
  prepare_inventory_fields(wine);
}

void read_prepared_tasting(WineFileSet& files, WineRecord& wine) {
  files.read_tasting(wine.number, wine);
  for (int f = field::kTastingDate; f <= kLabelledFields; ++f) wine[f] = unmark_empty(wine[f]);
}

}  // namespace corklore
