/*
 * Tests one prepared wine against search criteria, field by field in field order, and gives up at
 * the first field that fails. The criterion text decides whether a field is tested at all; the
 * range fields then compare with the numeric bounds and not with that text. A caller with many
 * wines to test can build CriterionFields once and pass it along with each wine.
 */
#include "search/matching.h"

#include <string>

#include "forms/date_entry.h"
#include "index/buckets.h"
#include "base/number_text.h"
#include "store/record_layout.h"

namespace corklore {

// Blanks count as characters: a bin padded to "A12 " passes the criterion "A12 ", a trimmed "A12"
// does not.
bool begins_with(std::string_view field, std::string_view criterion) {
  return field.size() >= criterion.size() && field.substr(0, criterion.size()) == criterion;
}

bool contains(std::string_view field, std::string_view criterion) {
  return field.find(criterion) != std::string_view::npos;
}

// All three numbers are narrowed to float first. A bound of 9.99 held as a float is about
// 9.98999977, so an unnarrowed 9.99 would lie above a high bound of the same price.
bool in_range(double value, double low, double high) {
  const float v = static_cast<float>(value);
  return static_cast<float>(low) <= v && v <= static_cast<float>(high);
}

namespace {

bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The result points into the caller's text and must not outlive it; text of blanks alone gives an
// empty view.
std::string_view without_trailing_blanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool field_passes(const WineRecord& wine, const Criteria& criteria, int f) {
  const std::string& criterion = criteria.text[f];
  if (criterion.empty()) return true;
  const std::string& value = wine[f];
  const RangeBounds& b = criteria.bounds;
  switch (f) {
    case field::kAppellation:
    case field::kProducer:
    case field::kType:
    case field::kCountry:
    case field::kBin: return begins_with(value, criterion);
    case field::kRegion:
    case field::kVendor:
    case field::kOccasion:
    case field::kFood: return contains(value, criterion);
    case field::kVintage:
      // Decided before any number is taken, so an "NV" criterion does not look at the vintage
      // bounds.
      if (criterion == "NV") return value == "NV";
      return in_range(numeric_value(value), b.vintage_low, b.vintage_high);
    case field::kPurchaseDate: return in_range(day_number(value), b.date_low, b.date_high);
    case field::kPrice: return in_range(numeric_value(value), b.price_low, b.price_high);
    case field::kValue: return in_range(numeric_value(value), b.value_low, b.value_high);
    case field::kQuantity: return in_range(numeric_value(value), b.quantity_low, b.quantity_high);
    case field::kYearReady:
      // Ready by the criterion's year; a wine with no Year Ready is ready now.
      return is_blank(value) || numeric_value(value) <= numeric_value(criterion);
    case field::kBreatheTime:
      return static_cast<float>(breathing_time_hours(without_trailing_blanks(value))) <=
             static_cast<float>(criteria.breathe_limit);
    case field::kDrinkBy:
      // To be drunk by the criterion's year; a wine without a drink-by year never passes.
      return !is_blank(value) && numeric_value(value) <= numeric_value(criterion);
    case field::kRating: return in_range(numeric_value(value), b.rating_low, b.rating_high);
    case field::kSweetness: return in_range(numeric_value(value), b.sweetness_low, b.sweetness_high);
    default: return true;
  }
}

}  // namespace

bool matches_criteria(const WineRecord& wine, const Criteria& criteria) {
  return matches_criteria(wine, criteria, CriterionFields(criteria));
}

// Criteria in fields 2 and 6 give the list 2, 6 and a count of 2.
CriterionFields::CriterionFields(const Criteria& criteria) {
  for (int f = 1; f <= kInventoryFields; ++f)
    if (!criteria.text[f].empty()) field[static_cast<std::size_t>(count++)] = f;
}

// The list must come from these same criteria: a criterion filled in after it was built is not
// tested.
bool matches_criteria(const WineRecord& wine, const Criteria& criteria, const CriterionFields& fields) {
  for (const int f : fields)
    if (!field_passes(wine, criteria, f)) return false;
  return true;
}

}  // namespace corklore
