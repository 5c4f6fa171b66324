/*
 * Turns text into numbers and numbers into text. Reading stops at the first character that cannot
 * continue the number. Writing rounds to single precision in number_digits, and number_as_text
 * only adds the blanks; grouped_digits works on whole numbers apart from that.
 */
#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corklore {

double numeric_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  // Set by a digit on either side of the point, so "-" or "." alone gives 0.
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
    any = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i] - '0') * scale;
      scale /= 10;
      ++i;
      any = true;
    }
  }
  if (!any) return 0;
  return negative ? -value : value;
}

std::string number_digits(double value) {
  // Single precision keeps about 7 significant digits; %.7g prints them without trailing zeros.
  float f = static_cast<float>(value);
  // Also catches negative zero, which %.7g would write as "-0".
  if (f == 0) return "0";
  // A whole number of up to seven digits (wine numbers, counts, years) is its digits: written
  // directly, as %.7g would write it.
  if (f > -1e7f && f < 1e7f && f == static_cast<float>(static_cast<long>(f))) {
    char digits[16];
    // to_chars adds no terminating zero, so the string is built up to end.
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(f)).ptr;
    return std::string(digits, end);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
  return buf;
}

std::string number_as_text(double value) {
  std::string digits = number_digits(value);
  if (!digits.empty() && digits[0] == '-') return digits + " ";
  return " " + digits + " ";
}

// Halves go towards positive infinity: -2.5 gives -2.
int round_half_up(double value) { return static_cast<int>(std::floor(value + 0.5)); }

std::string grouped_digits(long long value) {
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  const std::string digits = std::to_string(value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                      : static_cast<unsigned long long>(value));
  std::string out = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // With 1234567, commas fall where 6 and 3 digits remain.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace corklore
