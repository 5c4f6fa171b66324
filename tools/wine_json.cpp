/*
 * Turns a stored wine into a row of typed cells in the order of the CSV column names, so that
 * wine_keys() and wine_row() can be paired by index. form_of sorts each field into text, number,
 * year or date, and wine_row converts by that form. Each pass of its loop must add exactly one
 * cell, or keys and values drift apart.
 */
#include "tools/wine_json.h"

#include "base/cp437.h"
#include "store/record_layout.h"
#include "tools/wine_csv.h"
#include "tools/wine_values.h"

namespace corklore {

namespace {

enum class Form { kText, kNumber, kYear, kDate };

Form form_of(int f) {
  using namespace field;
  if (f == kVintage || f == kYearReady || f == kDrinkBy) return Form::kYear;
  if (f == kPurchaseDate || f == kTastingDate) return Form::kDate;
  if (f == kPrice || f == kValue || f == kQuantity || f == kRating || f == kSweetness || f == kAftertaste ||
      f == kColourCode || (f >= kFirstDescriptor && f <= kLastDescriptor) || (f >= kFirstScore && f <= kLastScore))
    return Form::kNumber;
  return Form::kText;
}

}  // namespace

Cell year_cell(const std::string& stored) {
  if (stored.empty()) return Cell::none();
  // plain_number rejects text with anything after the digits, which stored_year alone would
  // accept. "95" gives the number 1995, while "NV" goes on as text.
  if (const auto year = stored_year(stored); year && plain_number(stored)) return Cell::of_int(*year);
  return Cell::of_text(cp437::to_utf8(stored));
}

std::vector<std::string> wine_keys() { return std::vector<std::string>(kColumnNames.begin(), kColumnNames.end()); }

Row wine_row(const WineRecord& wine) {
  Row row;
  row.reserve(kColumnNames.size());
  row.push_back(Cell::of_int(wine.number));
  for (int f = 1; f <= field::kColourCode; ++f) {
    const std::string& text = wine[f];
    const Form form = form_of(f);
    if (text.empty()) {
      row.push_back(form == Form::kText ? Cell::of_text("") : Cell::none());
      continue;
    }
    if (form == Form::kYear) {
      row.push_back(year_cell(text));
      continue;
    }
    if (form == Form::kDate) {
      if (const auto iso = iso_date(text)) {
        row.push_back(Cell::of_text(*iso));
        continue;
      }
    } else if (form == Form::kNumber) {
      if (auto digits = plain_number(text)) {
        row.push_back(Cell::of_number(std::move(*digits)));
        continue;
      }
    }
    // Reached by text fields and by dates or numbers that did not parse, so a price of "ask" is
    // kept as text.
    row.push_back(Cell::of_text(cp437::to_utf8(text)));
  }
  return row;
}

}  // namespace corklore
