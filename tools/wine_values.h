#pragma once
// The meaning of a wine's stored texts for the reports: years, bottles and amounts, and the
// forms scripts read (ISO dates, plain numbers).

#include <optional>
#include <string>
#include <string_view>

namespace corklore {

// A stored year (vintage, year ready, drink by): four digits as they stand; one or two
// digits read as 1930-2029, the dates' window ("98" is 1998, "05" is 2005). Nothing for an
// empty text, NV, or a text that holds no year.
std::optional<int> stored_year(std::string_view text);

// The bottles a quantity text counts: the number at its start, 0 for none.
int stored_bottles(std::string_view text);

// An amount (price, value) in cents; nothing for an empty text or one that is no amount
// above 0.
std::optional<long long> stored_cents(std::string_view text);

// Cents as "1,234.50" (`separators`) or "1234.50".
std::string money_text(long long cents, bool separators = true);

// A stored date MM/DD/YY as YYYY-MM-DD (years 1930-2029); nothing when it is no such date.
std::optional<std::string> iso_date(std::string_view mm_dd_yy);

// A text that is a plain decimal number ("12", "012", "12.5") as JSON writes it ("12", "12",
// "12.5"); nothing for any other text.
std::optional<std::string> plain_number(std::string_view text);

}  // namespace corklore
