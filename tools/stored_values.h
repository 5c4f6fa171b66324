#pragma once
// Values from a spreadsheet or the command line turned into the text a field stores, as the
// forms would have stored them: dates as MM/DD/YY, amounts as plain numbers, the digit of a
// word chosen from a field's list. (Letters are put into their stored form before, by
// stored_text of base/letters.h.)

#include <string>
#include <string_view>

namespace corklore {

// Field f's stored text for `text` (code page 437, blanks around it already dropped); for
// field 22 (Color) `colour_code` picks the list. Dates (8, 20) given as YYYY-MM-DD,
// M/D/YYYY or M/D/YY become MM/DD/YY; amounts (9, 10) lose a "$", thousands separators and
// needless trailing zeros, and a decimal comma becomes a point; words of a list (19, 22-33),
// colour words (42) and the type and country digits of the form (4, 5) become what the
// form stores. Anything else is returned unchanged for the field check to judge; `fault`
// is set only where a value has a recognised form but cannot be kept (a four-digit year
// outside the two-digit window 1930-2029).
std::string stored_value(int field, std::string_view text, std::string_view colour_code, std::string& fault);

// True when the conversion from `given` to `stored` is one a user should be told about
// (letters changed, a date or an amount rewritten), not merely a word stored as its digit.
bool is_reported_change(int field, std::string_view given, std::string_view stored);

}  // namespace corklore
