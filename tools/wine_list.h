#pragma once
// winefile list: the wines that pass a few filters, in number order or sorted, as aligned
// lines for the terminal.

#include <optional>
#include <string>
#include <vector>

#include "tools/cellar_wines.h"

namespace corklore {

struct ListFilter {
  // Stored forms (code page 437, capitals): equal to the wine's field.
  std::optional<std::string> type, country, region, bin;
  std::optional<std::string> producer_prefix;
  // Vintage years from..to (one- and two-digit years read as 1930-2029); or NV alone.
  std::optional<std::pair<int, int>> vintages;
  bool non_vintage = false;
  // Drinkable in this year (ready, or the last year to drink it), with bottles.
  std::optional<int> ready_in;
};

enum class ListSort { kNumber, kProducer, kVintage, kDrinkBy, kValue };

// "producer", "vintage", "drink-by", "value"; false for any other name.
bool parse_list_sort(const std::string& name, ListSort& sort);

// "1990-2000", "1995" or "NV" into `filter`; false for any other text.
bool parse_vintage_filter(const std::string& text, ListFilter& filter);

// A value given for a filter of field `field` (UTF-8) as the field stores it: its letters in
// their stored form (stored_text), the digit of a type or country code as its name. Nothing
// when the field cannot hold it.
std::optional<std::string> filter_value(int field, const std::string& utf8);

// The wines that pass, in the order asked: producer (then appellation, vintage); vintage
// (NV and none last); drink-by year (none last); value a bottle, the price standing in,
// most valuable first (none last); the wine number breaks every tie.
std::vector<const WineRecord*> list_wines(const CellarWines& cellar, const ListFilter& filter, ListSort sort);

// A header line, the column headings and one line per wine, at most `width` characters
// (code page 437).
std::vector<std::string> list_text(const std::string& title, const std::vector<const WineRecord*>& wines, int width);

}  // namespace corklore
