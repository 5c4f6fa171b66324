/*
 * Turns values as people and spreadsheets write them into the form a wine record's fields hold.
 * stored_value picks a converter by field number; a converter that does not recognise the text
 * returns nothing, and the text then passes through unchanged for the caller to judge. A date
 * whose year cannot be kept also comes back unchanged, but with `fault` filled in, so the caller
 * has to look at `fault` and not just at the result. is_reported_change is asked afterwards, with
 * the text before and after.
 */
#include "tools/stored_values.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "forms/vocabulary.h"
#include "index/names.h"
#include "store/record_layout.h"
#include "tools/digit_text.h"

namespace corklore {
namespace {

// Changes ASCII letters alone; bytes such as \x90 stay as they are, which colour_digit counts on.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// YYYY-MM-DD, M/D/YYYY or M/D/YY as MM/DD/YY; nothing for another form.
std::optional<std::string> date_as_stored(std::string_view text, std::string& fault) {
  int year, month, day;
  bool four_digit_year;
  if (const auto iso = split(text, '-'); iso.size() == 3 && iso[0].size() == 4 && all_digits(iso[0], 1, 4) &&
                                         all_digits(iso[1], 1, 2) && all_digits(iso[2], 1, 2)) {
    year = value_of(iso[0]), month = value_of(iso[1]), day = value_of(iso[2]);
    four_digit_year = true;
  } else if (const auto us = split(text, '/'); us.size() == 3 && all_digits(us[0], 1, 2) && all_digits(us[1], 1, 2) &&
                                               (us[2].size() == 2 || us[2].size() == 4) && all_digits(us[2], 1, 4)) {
    year = value_of(us[2]), month = value_of(us[0]), day = value_of(us[1]);
    four_digit_year = us[2].size() == 4;
  } else {
    return std::nullopt;
  }
  if (four_digit_year) {
    // Two digits can name just one year in a span of a hundred: 1929 would be stored as 29 and
    // read back as 2029. A year given with two digits skips this test.
    if (year < 1930 || year > 2029) {
      fault = "has the year " + std::to_string(year) +
              ", which a date cannot keep: dates hold two digits of the year, read as 1930 to 2029";
      return std::nullopt;
    }
    year %= 100;
  }
  char out[16];
  // 2005-3-7 and 3/7/2005 both become 03/07/05. Whether the month and day exist is not judged
  // here.
  std::snprintf(out, sizeof out, "%02d/%02d/%02d", month % 100, day % 100, year);
  return std::string(out);
}

// Groups of three digits after the first group of one to three: 1,234,567.
bool grouped(std::string_view whole, char separator) {
  const auto groups = split(whole, separator);
  // A number without a separator is not grouped, so callers test for plain digits as well.
  if (groups.size() < 2 || !all_digits(groups[0], 1, 3)) return false;
  for (std::size_t g = 1; g < groups.size(); ++g)
    if (groups[g].size() != 3 || !all_digits(groups[g], 1, 3)) return false;
  return true;
}

// An amount with "$", thousands separators or a decimal comma as a plain number.
std::optional<std::string> amount_as_stored(std::string_view text) {
  std::string_view s = text;
  if (s.starts_with('$')) s.remove_prefix(1);
  while (s.starts_with(' ')) s.remove_prefix(1);
  std::string whole, fraction;
  const auto point = s.find('.');
  const auto comma = s.rfind(',');
  // One or two digits after the last comma make it a decimal comma: 1,23 is 1.23, while 1,234 goes
  // to the other branch and becomes 1234.
  if (comma != std::string_view::npos && s.size() - comma - 1 <= 2 && s.size() - comma - 1 >= 1 &&
      all_digits(s.substr(comma + 1), 1, 2)) {
    // 24,95 or 1.234,50: the comma is the decimal point.
    const std::string_view w = s.substr(0, comma);
    if (!all_digits(w, 1, 9) && !grouped(w, '.')) return std::nullopt;
    for (char c : w)
      if (c != '.') whole += c;
    fraction = std::string(s.substr(comma + 1));
  } else {
    // A single point is the decimal point whatever follows it, so 1.234 stays 1.234. Without a
    // point, substr takes the whole text.
    const std::string_view w = s.substr(0, point);
    const std::string_view f = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if (point != std::string_view::npos && !all_digits(f, 1, 9)) return std::nullopt;
    if (!all_digits(w, 1, 9) && !grouped(w, ',')) return std::nullopt;
    for (char c : w)
      if (c != ',') whole += c;
    fraction = std::string(f);
  }
  // Trailing zeros of the cents say nothing; drop them only where the field would be too narrow.
  std::string plain = fraction.empty() ? whole : whole + "." + fraction;
  // Nothing but zeros is dropped, so the amount keeps its value; one that is still too long is
  // returned as it is, not rounded.
  if (plain.size() > static_cast<std::size_t>(kFieldWidth[field::kPrice])) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    plain = fraction.empty() ? whole : whole + "." + fraction;
  }
  return plain;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The digit of a word of the field's list, in any case; a digit stays as it is.
std::optional<std::string> digit_of_word(int f, std::string_view text, std::string_view colour_code) {
  // Returning nothing makes stored_value keep the digit, even one beyond the end of the list.
  if (text.size() == 1 && is_digit(text[0])) return std::nullopt;
  // The list can depend on the wine's colour. Words count from 1, so the second word is stored as
  // "2".
  const Vocabulary words = vocabulary_for(f, colour_code);
  for (int n = 1; n <= words.count(); ++n)
    if (same_letters(words.word(n), text)) return std::to_string(n);
  return std::nullopt;
}

std::optional<std::string> colour_digit(std::string_view text) {
  const std::string w = lower(text);
  if (w == "red") return "1";
  if (w == "white") return "2";
  // "rosé", in code page 437, with a small or a capital E acute.
  if (w == "rose" || w == "ros\x82" || w == "ros\x90") return "3";
  return std::nullopt;
}

}  // namespace

std::string stored_value(int f, std::string_view text, std::string_view colour_code, std::string& fault) {
  using namespace field;
  if (text.empty()) return {};
  std::optional<std::string> converted;
  // For the type and the country the digit itself is the index into the table of names; the range
  // tests keep it within 1 to 4 and 1 to 9.
  if (f == kPurchaseDate || f == kTastingDate) converted = date_as_stored(text, fault);
  else if (f == kPrice || f == kValue) converted = amount_as_stored(text);
  else if (f == kSweetness || (f >= kFirstDescriptor && f <= kLastDescriptor))
    converted = digit_of_word(f, text, colour_code);
  else if (f == kColourCode) converted = colour_digit(text);
  else if (f == kType && text.size() == 1 && text[0] >= '1' && text[0] <= '4')
    converted = std::string(kTypeNames[text[0] - '0']);
  else if (f == kCountry && text.size() == 1 && text[0] >= '1' && text[0] <= '9')
    converted = std::string(kCountryNames[text[0] - '0']);
  return converted ? *converted : std::string(text);
}

bool is_reported_change(int f, std::string_view given, std::string_view stored) {
  if (given == stored) return false;
  // A word stored as its digit, such as "Red" as 1, is not reported. "$24.95" stored as 24.95 is,
  // and so is a type's digit replaced by its name.
  const bool coded = f == field::kSweetness || (f >= field::kFirstDescriptor && f <= field::kLastDescriptor) ||
                     f == field::kColourCode;
  return !coded;
}

}  // namespace corklore
