/*
 * Turns the key fields of a wine into the number of the bucket whose chain it belongs to, and
 * dates into numbers that compare in time order. bucket_of picks the field for an index and hands
 * it to that index's rule: two leading characters, a type and country pair, or a year. The
 * functions keep no state. Odd field text falls into an edge bucket or an OTHER number, while an
 * index outside 1..4 throws.
 */
#include "index/buckets.h"

#include <stdexcept>
#include <string>

#include "index/names.h"
#include "store/chain_heads.h"
#include "base/number_text.h"
#include "store/record_layout.h"

namespace corklore {

namespace {

constexpr int kBucketsPerLetter = 5;
constexpr int kLettersPerGroup = 6;
constexpr int kTypes = 5, kCountries = 10;
constexpr int kFirstYear = 1931, kLastYear = 2028;
constexpr int kBeforeFirstYear = 311, kAfterLastYear = 410, kNonVintage = 411;
constexpr int kYearOffset = 1619;  // 1931 -> 312

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Which side of the letters a character falls on: -1 below "A", +1 above "Z" (lower-case
// letters are letters, not above).
int side_of_letters(char c) { return static_cast<unsigned char>(c) < 'A' ? -1 : 1; }

// Accepts the bare name or the name filled with blanks to exactly padded_width. A length in
// between fails, so "RED " is not RED, while "RED" plus six blanks is.
bool equals_name(std::string_view field, std::string_view name, std::size_t padded_width) {
  if (field == name) return true;
  if (field.size() != padded_width || field.substr(0, name.size()) != name) return false;
  return field.substr(name.size()).find_first_not_of(' ') == std::string_view::npos;
}

int leading_digits(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps value at six digits or fewer, so a long run of digits cannot overflow
    // and the cast to int is exact.
    if (value > 99999) break;  // far past the last year already
  }
  return static_cast<int>(value);
}

}  // namespace

int letter_number(char c) {
  int n = static_cast<unsigned char>(c) - 64;
  return n > 26 ? n - 32 : n;
}

NameBucket name_bucket(int index, std::string_view name) {
  const int first = index == 2 ? kChainRangeStart[2] : kChainRangeStart[1];
  const int last = index == 2 ? kChainRangeEnd[2] : kChainRangeEnd[1];
  if (name.empty()) return {last, 0};
  if (!is_letter(name[0])) return {side_of_letters(name[0]) < 0 ? first : last, 0};

  int letter_base = first + kBucketsPerLetter * (letter_number(name[0]) - 1);
  // A search for one letter must cover the letter's five buckets, hence span 4. A stored wine uses
  // the bucket alone, so "B" itself sits in 6.
  if (name.size() == 1 || name[1] == ' ') return {letter_base, kBucketsPerLetter - 1};
  int group;
  if (is_letter(name[1])) group = (letter_number(name[1]) - 1) / kLettersPerGroup;
  else group = side_of_letters(name[1]) < 0 ? 0 : kBucketsPerLetter - 1;
  return {letter_base + group, 0};
}

int type_number(std::string_view type) {
  // The loop leaves out the last number, which is the fallback: OTHER and unknown text both end
  // there.
  for (int t = 1; t < kTypes; ++t)
    if (equals_name(type, kTypeNames[t], kFieldWidth[field::kType])) return t;
  return kTypes;
}

int country_number(std::string_view country) {
  for (int c = 1; c < kCountries; ++c)
    if (equals_name(country, kCountryNames[c], kFieldWidth[field::kCountry])) return c;
  return kCountries;
}

int type_country_bucket(int type, int country) { return 250 + 10 * type + country; }

int vintage_year_bucket(double year) {
  // Compared before the cast, so 2028.5 goes to 410 and huge values do not reach the conversion to
  // int.
  if (year > kLastYear) return kAfterLastYear;
  if (!(year >= kFirstYear)) return kBeforeFirstYear;  // a year that is no number too
  return static_cast<int>(year) - kYearOffset;
}

int vintage_bucket(std::string_view vintage) {
  if (vintage == "NV" || vintage == "NV  ") return kNonVintage;
  return vintage_year_bucket(leading_digits(vintage));
}

int bucket_of(int index, const WineRecord& wine) {
  switch (index) {
    case 1: return name_bucket(1, wine[field::kAppellation]).bucket;
    case 2: return name_bucket(2, wine[field::kProducer]).bucket;
    case 3: return type_country_bucket(type_number(wine[field::kType]), country_number(wine[field::kCountry]));
    case 4: return vintage_bucket(wine[field::kVintage]);
  }
  throw std::out_of_range("index " + std::to_string(index));
}

double day_number(std::string_view date) {
  auto part = [&](std::size_t from, std::size_t length) {
    return from >= date.size() ? 0.0 : numeric_value(date.substr(from, length));
  };
  double yy = date.size() >= 2 ? numeric_value(date.substr(date.size() - 2)) : numeric_value(date);
  double day = yy * 10000 + part(0, 2) * 100 + part(3, 2);
  day = static_cast<float>(day);
  // Blank dates leave before the century step, or 0 would become 1000000 and sort after the
  // nineties.
  if (day == 0) return 0;
  if (day < 300101) day = static_cast<float>(day + 1000000);
  return day;
}

}  // namespace corklore
