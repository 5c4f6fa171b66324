#include "search/display_preparation.h"

#include <cstdint>
#include <cstring>

#include "store/record_layout.h"

namespace corklore {

namespace {

std::size_t trimmed_length(std::string_view stored) {
  const char* text = stored.data();
  std::size_t length = stored.size();
  // Eight blanks at a time first: a stored name mostly ends in a long run of them.
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
  for (std::uint64_t word; length > 8; length -= 8) {
    std::memcpy(&word, text + length - 8, 8);
    if (word != kEightBlanks) break;
  }
  while (length > 1 && text[length - 1] == ' ') --length;
  return length;
}

// In place: a walk prepares every wine it visits, and copies would cost more than the reading.
void unmark_in_place(std::string& field) {
  if (!field.empty() && field[0] == '\\') field.clear();
}

}  // namespace

std::string trim_key_field(std::string_view stored) { return std::string(stored.substr(0, trimmed_length(stored))); }

void trim_key_fields(WineRecord& wine) {
  for (int f = 1; f <= kKeyFields; ++f) wine[f].resize(trimmed_length(wine[f]));
}

void prepare_inventory_fields(WineRecord& wine) {
  for (int f = 1; f <= kInventoryFields; ++f) unmark_in_place(wine[f]);
  trim_key_fields(wine);
}

std::string_view prepared_key_field(std::string_view stored) {
  if (!stored.empty() && stored[0] == '\\') return {};
  return stored.substr(0, trimmed_length(stored));
}

void prepare_stored_field(const WineFileSet& files, int f, WineRecord& wine) {
  prepare_field(files.stored_field(f), f, wine);
}

void prepare_field(std::string_view stored, int f, WineRecord& wine) {
  if (!stored.empty() && stored[0] == '\\') {
    wine[f].clear();
    return;
  }
  if (f <= kKeyFields) stored = prepared_key_field(stored);
  // Into a buffer that mostly has the room already: no allocation, one copy.
  std::string& to = wine[f];
  to.resize(stored.size());
  std::memcpy(to.data(), stored.data(), stored.size());
}

void prepare_stored_fields(const WineFileSet& files, WineRecord& wine) {
  files.hold_whole_record();
  for (int f = 1; f <= kInventoryFields; ++f) prepare_stored_field(files, f, wine);
}

void prepare_wine(WineFileSet& files, int n, WineRecord& wine) {
  files.read_header(n, wine);
  wine.number = n;
  prepare_stored_fields(files, wine);
}

void read_prepared_tasting(WineFileSet& files, WineRecord& wine) {
  files.read_tasting(wine.number, wine);
  for (int f = field::kTastingDate; f <= kLabelledFields; ++f) unmark_in_place(wine[f]);
}

}  // namespace corklore
