#pragma once
// The checks the inventory and tasting forms make before they take a value, applied to a
// whole wine that arrives by other means (an imported row). A wine that passes could have
// been typed on the forms.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/control_settings.h"
#include "store/wine_record.h"

namespace corklore {

struct FieldFault {
  int field = 0;        // 1..42
  std::string message;  // what the field must hold, e.g. "must be a four-digit year or NV"
};

// Every field (in field-number order) that the forms would not accept; empty when the wine
// could have been typed. A field's form is checked before its length, so a value of the wrong
// kind is told what the field takes rather than how long it may be. Fields hold their texts
// without padding; field 42 must already be "1", "2" or "3". Score fields are checked
// against the maxima of `control`.
std::vector<FieldFault> check_wine(const WineRecord& wine, const ControlSettings& control);

// The fault of one field, or nothing (as check_wine judges it within `wine`).
std::optional<FieldFault> check_field(int field, const WineRecord& wine, const ControlSettings& control);

// A date the date entry can produce: "MM/DD/YY" with month 01-12, a day the month has
// (February always has 29) and any two-digit year.
bool is_valid_date(std::string_view text);

// Hours in a breathing-time text ("1:30" 1.5, ":45" 0.75, "2:" 2); 0 for none or invalid,
// and for anything above 99 hours.
double breathing_hours(std::string_view text);

// The words of a field's list, numbered: "1 Very Sweet, 2 Sweet, ..." (field 22 by colour code).
std::string word_list(int field, std::string_view colour_code);

// Number of words a descriptor field (22..33) offers; field 22 depends on the colour code
// (white has seven colours, red and rose six).
int descriptor_word_count(int field, std::string_view colour_code);

}  // namespace corklore
