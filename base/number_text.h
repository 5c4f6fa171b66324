#pragma once
// Numbers as the program reads and shows them.

#include <string>
#include <string_view>

namespace corklore {

// The numeric value of a text: the number at its start (leading blanks skipped, an optional
// sign, digits with an optional decimal point); no number gives 0. "1985" -> 1985,
// "12AB" -> 12, "AB" -> 0, " 4 " -> 4, "2.5" -> 2.5.
double numeric_value(std::string_view text);

// A number shown or printed "as a number": a sign position (blank, or "-") before the digits
// and one blank after them. Single-precision style: at most 7 significant digits, no
// trailing zeros after the decimal point. 12 -> " 12 ", 2.3 -> " 2.3 ", -4 -> "-4 ",
// 0.5 -> " 0.5 ".
std::string number_as_text(double value);

// The same digits with no blanks around them, for storage and headings: 12 -> "12".
std::string number_digits(double value);

// A count or size with a comma between each three digits, for reports: 1234567 -> "1,234,567".
std::string grouped_digits(long long value);

// Rounds half a column (or any half) up: used by every centring rule. 25.5 -> 26.
int round_half_up(double value);

}  // namespace corklore
