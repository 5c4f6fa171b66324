/*
 * Reads years, bottle counts, amounts and dates out of stored field text, and writes amounts as
 * text. The readers for years, bottles and cents skip blanks in front and stop at the first
 * character that does not fit, so words after the number are ignored; iso_date and plain_number
 * want the whole text to match. Unreadable text gives nothing, except for bottles, where it counts
 * as 0.
 */
#include "tools/wine_values.h"

#include <cstdio>

#include "base/number_text.h"

namespace corklore {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digit_year(int y) { return y < 30 ? 2000 + y : 1900 + y; }

}  // namespace

std::optional<int> stored_year(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::size_t digits = 0;
  int value = 0;
  while (digits < text.size() && is_digit(text[digits])) value = value * 10 + (text[digits++] - '0');
  if (digits == 0 || value == 0) return std::nullopt;
  if (digits <= 2) return two_digit_year(value);
  return value;
}

int stored_bottles(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  // The limit ends the reading before the int can overflow: the value never passes 999999.
  for (std::size_t i = 0; i < text.size() && is_digit(text[i]) && value < 100000; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

std::optional<long long> stored_cents(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  long long whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && is_digit(text[i]) && whole < 100000000; ++i) whole = whole * 10 + (text[i] - '0');
  const bool had_whole = i > 0;
  long long cents = 0;
  bool had_fraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int places = 0;
    // The third decimal decides the rounding and later ones are ignored. The carry needs no step
    // of its own: "12.995" gives 99 + 1 = 100 cents, and 1200 + 100 is 1300.
    for (; i < text.size() && is_digit(text[i]); ++i, ++places) {
      had_fraction = true;
      if (places < 2) cents = cents * 10 + (text[i] - '0');
      else if (places == 2 && text[i] >= '5') ++cents;  // half a cent and more rounds up
    }
    if (places == 1) cents *= 10;
  }
  if (!had_whole && !had_fraction) return std::nullopt;
  const long long total = whole * 100 + cents;
  // An amount of zero counts as none stored, which lets the wine list fall back on the price.
  if (total <= 0) return std::nullopt;
  return total;
}

std::string money_text(long long cents, bool separators) {
  // The sign is kept apart because the whole part may be 0: -5 cents has to come out as "-0.05".
  const bool negative = cents < 0;
  unsigned long long magnitude = negative ? static_cast<unsigned long long>(-cents)
                                          : static_cast<unsigned long long>(cents);
  const std::string whole = separators ? grouped_digits(static_cast<long long>(magnitude / 100))
                                       : std::to_string(magnitude / 100);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%02llu", magnitude % 100);
  return (negative ? "-" : "") + whole + fraction;
}

std::optional<std::string> iso_date(std::string_view d) {
  if (d.size() != 8 || d[2] != '/' || d[5] != '/') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (!is_digit(d[i])) return std::nullopt;
  const int month = (d[0] - '0') * 10 + (d[1] - '0');
  const int day = (d[3] - '0') * 10 + (d[4] - '0');
  const int year = two_digit_year((d[6] - '0') * 10 + (d[7] - '0'));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  return std::string(out);
}

std::optional<std::string> plain_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == 0) return std::nullopt;
  std::size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    while (i + 1 + fraction < text.size() && is_digit(text[i + 1 + fraction])) ++fraction;
    if (fraction == 0) return std::nullopt;
    if (i + 1 + fraction != text.size()) return std::nullopt;
  } else if (i != text.size()) {
    return std::nullopt;
  }
  // Drops leading zeros, which JSON does not allow in a number, but keeps the last digit before a
  // point or the end: "007" gives "7", "000" gives "0" and "0.50" stays as it is.
  std::size_t lead = 0;
  while (lead + 1 < text.size() && text[lead] == '0' && is_digit(text[lead + 1])) ++lead;
  return std::string(text.substr(lead));
}

}  // namespace corklore
