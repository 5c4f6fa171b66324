#pragma once
// Whether a prepared wine passes every criterion of a search or print run. A field whose
// criterion is empty always passes; the range fields use the bounds the criteria entry left.

#include <array>

#include "state/app_state.h"
#include "store/record_layout.h"
#include "store/wine_record.h"

namespace corklore {

// `wine` has been through the display preparation (fields 1..6 without trailing blanks,
// 7..19 blank-padded, empty-field marks removed).
//
//   1 2 4 5 12     begins with the criterion (a shorter field never passes)
//   6 7 13 14      contains the criterion as one piece
//   3 Vintage      "NV" matches NV only; otherwise the year is in the vintage range
//   8 9 10 11 18 19  the value (day number for the date) is in its range
//   15 Year Ready  no year, or a year at most the criterion's (ready by then)
//   16 Breathe     the wine's breathing time in hours is at most the limit
//   17 Drink by    a year at most the criterion's (a wine without one never passes)
bool matches_criteria(const WineRecord& wine, const Criteria& criteria);

// The fields that have a criterion, in field order: all a test of a wine looks at.
struct CriterionFields {
  explicit CriterionFields(const Criteria& criteria);
  std::array<int, kInventoryFields> field{};
  int count = 0;
  const int* begin() const { return field.data(); }
  const int* end() const { return field.data() + count; }
};
// matches_criteria for criteria whose criterion fields are `fields`.
bool matches_criteria(const WineRecord& wine, const Criteria& criteria, const CriterionFields& fields);

// The single tests, for callers and tests.
bool begins_with(std::string_view field, std::string_view criterion);
bool contains(std::string_view field, std::string_view criterion);
// low <= value <= high, compared as the single-precision numbers the bounds are held in.
bool in_range(double value, double low, double high);

}  // namespace corklore
