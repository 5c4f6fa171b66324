/*
 * Judges the texts of a wine field by field and says in words what a refused field must hold.
 * check_wine walks fields 1 to 42 and asks check_field about each, which first applies the rule of
 * the field's kind in rule_fault and then compares the length with the field's width. Nothing is
 * converted here: the texts must already be in their stored form, so the word Dry is refused where
 * the digit 5 passes. Some rules look beyond the field itself, descriptors at the colour code in
 * field 42 and scores at the maxima of the control settings.
 */
#include "tools/wine_checks.h"

#include <array>

#include "base/number_text.h"
#include "forms/vocabulary.h"
#include "store/record_layout.h"

namespace corklore {
namespace {

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Appellation and producer: the first letter and the second character pick the buckets.
std::optional<std::string> name_fault(const std::string& text) {
  if (text.empty()) return "must not be empty";
  if (!is_capital(text[0])) return "must begin with a letter A-Z";
  // A single letter passes: the size is tested first, so a second character is read only where
  // there is one.
  if (text.size() > 1 && !is_capital(text[1]) && text[1] != ' ')
    return "must have a letter A-Z or a blank as its second character";
  return std::nullopt;
}

// Type, country and region: words, not numbers.
std::optional<std::string> word_fault(const std::string& text) {
  if (text.empty()) return "must not be empty";
  // Relies on numeric_value reading a number off the front: 2ND REGION is refused for its 2, while
  // SPARKLING gives 0 and passes.
  if (numeric_value(text) != 0) return "must not begin with a number";
  return std::nullopt;
}

std::optional<std::string> rule_fault(int f, const std::string& text, const WineRecord& wine,
                                      const ControlSettings& control) {
  using namespace field;
  if (f == kAppellation || f == kProducer) return name_fault(text);
  if (f == kType || f == kCountry || f == kRegion) return word_fault(text);
  // Every other field may be left empty.
  if (text.empty() && f != kVintage && f != kColourCode) return std::nullopt;
  // A text without a number, such as ABC, reads as 0, so the ranges below that start above 0
  // refuse it without a test of their own.
  const double value = numeric_value(text);
  switch (f) {
    case kVintage:
      // Both halves are needed: 19850 has a value but five characters, and 0000 has four
      // characters but the value 0.
      if (text == "NV" || (text.size() == 4 && value != 0)) return std::nullopt;
      return "must be a four-digit year or NV";
    case kPurchaseDate:
    case kTastingDate:
      if (is_valid_date(text)) return std::nullopt;
      return "must be a date MM/DD/YY (month 01-12, a day that month has; YYYY-MM-DD and MM/DD/YYYY are "
             "taken too)";
    case kPrice:
    case kValue:
      if (value > 0) return std::nullopt;
      return "must be an amount above 0 such as 24.95 (a \"$\" and thousands separators are dropped), or empty";
    case kYearReady:
      if (value >= 1900) return std::nullopt;
      return "must be a year from 1900 on, or empty";
    case kDrinkBy:
      if (value >= 1980) return std::nullopt;
      return "must be a year from 1980 on, or empty";
    case kBreatheTime:
    case kTastingBreatheTime:
      // 0 is compared as text because breathing_hours also returns 0 for what it cannot read; 0:00
      // is refused for that reason.
      if (text == "0" || breathing_hours(text) > 0) return std::nullopt;
      return "must be a breathing time such as 1:30, :45 or 2 (at most 99 hours), 0, or empty";
    case kRating:
      if (text == "0" || (value >= 1 && value <= 99)) return std::nullopt;
      return "must be 0 or a rating from 1 to 99, or empty";
    case kSweetness:
      if (value >= 1 && value <= 6) return std::nullopt;
      return "must be a sweetness digit from 1 to 6 or its word (" + word_list(kSweetness, "") + "), or empty";
    case kAftertaste:
      if (text == "0" || value > 0) return std::nullopt;
      return "must be a number of seconds, or empty";
    case kColourCode:
      if (text == "1" || text == "2" || text == "3") return std::nullopt;
      return "must be 1 (red), 2 (white) or 3 (rose), as the digit or the word";
    default: break;
  }
  if (f >= kFirstDescriptor && f <= kLastDescriptor) {
    // The count follows the colour code of the same wine: 7 in field 22 passes with code 2 and is
    // refused with code 1.
    const int count = descriptor_word_count(f, wine[kColourCode]);
    if (value >= 1 && value <= count) return std::nullopt;
    return "must be a digit from 1 to " + std::to_string(count) + " or its word (" + word_list(f, wine[kColourCode]) +
           "), or empty";
  }
  if (f >= kFirstScore && f <= kLastScore) {
    // The maxima are counted from 1, so the first score field reads score_max[1].
    const int max = control.score_max[f - kFirstScore + 1];
    // Exactly one digit is taken, so a maximum above 9 has the same effect as 9.
    if (text.size() == 1 && is_digit(text[0]) && text[0] - '0' <= max) return std::nullopt;
    return "must be a digit from 0 to " + std::to_string(max) + ", or empty";
  }
  return std::nullopt;  // vendor, quantity, bin, occasion, food, comments: free text
}

}  // namespace

std::string word_list(int field, std::string_view colour_code) {
  std::string list;
  const Vocabulary words = vocabulary_for(field, colour_code);
  for (int n = 1; n <= words.count(); ++n) {
    if (n > 1) list += ", ";
    list += std::to_string(n) + " " + std::string(words.word(n));
  }
  return list;
}

bool is_valid_date(std::string_view t) {
  // The size comes first, so every index used below exists.
  if (t.size() != 8 || t[2] != '/' || t[5] != '/') return false;
  for (int k : {0, 1, 3, 4, 6, 7})
    if (!is_digit(t[k])) return false;
  const int month = (t[0] - '0') * 10 + (t[1] - '0');
  const int day = (t[3] - '0') * 10 + (t[4] - '0');
  if (month < 1 || month > 12) return false;
  int days = 31;
  if (month == 2) days = 29;
  if (month == 4 || month == 6 || month == 9 || month == 11) days = 30;
  return day >= 1 && day <= days;
}

double breathing_hours(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t colon = std::string_view::npos;
  if (text[0] == ':') colon = 0;
  else if (text.size() > 1 && text[1] == ':') colon = 1;
  double hours;
  // Without a colon, or with one at the very end as in 2:, the whole text is read as hours.
  if (colon == std::string_view::npos || colon == text.size() - 1) {
    hours = numeric_value(text);
  } else {
    // Minutes past 59 make the whole text invalid: 1:75 gives 0, not 2.25.
    const int minutes = round_half_up(numeric_value(text.substr(colon + 1)));
    if (minutes > 59) return 0;
    if (colon == 0) return minutes / 60.0;
    return numeric_value(text.substr(0, colon)) + minutes / 60.0;
  }
  return hours > 99 ? 0 : hours;
}

int descriptor_word_count(int f, std::string_view colour_code) {
  // Color, Intensity, Clarity, Aroma, Intensity, Sweetness, Body, Softness, Acidity,
  // Flavor, Balance, Finish.
  static constexpr std::array<int, 12> kCounts = {6, 6, 7, 6, 6, 6, 6, 7, 5, 6, 6, 6};
  if (f == field::kFirstDescriptor && colour_code == "2") return 7;
  // Guards the table index below, and gives fields that are no descriptors a count of 0.
  if (f < field::kFirstDescriptor || f > field::kLastDescriptor) return 0;
  return kCounts[f - field::kFirstDescriptor];
}

std::optional<FieldFault> check_field(int f, const WineRecord& wine, const ControlSettings& control) {
  const std::string& text = wine[f];
  if (auto fault = rule_fault(f, text, wine, control)) return FieldFault{f, *fault};
  if (static_cast<int>(text.size()) > kFieldWidth[f])
    return FieldFault{
        f, "is " + std::to_string(text.size()) + " characters long; the field holds " + std::to_string(kFieldWidth[f])};
  return std::nullopt;
}

std::vector<FieldFault> check_wine(const WineRecord& wine, const ControlSettings& control) {
  std::vector<FieldFault> faults;
  for (int f = 1; f <= kColourCodeField; ++f)
    if (auto fault = check_field(f, wine, control)) faults.push_back(std::move(*fault));
  return faults;
}

}  // namespace corklore
