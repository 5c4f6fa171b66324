/*
 * Checks and converts runs of decimal digits, and cuts text into views that share the caller's
 * characters, which must outlive them.
 */
#include "tools/digit_text.h"

namespace corklore {

bool all_digits(std::string_view s, std::size_t least, std::size_t most) {
  if (s.size() < least || s.size() > most) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

int value_of(std::string_view digits) {
  int v = 0;
  // Nine digits fit a 32-bit int; the caller's length check must keep longer numbers within range.
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  // With ',' the text "1,,2" gives "1", "" and "2"; an empty text gives one empty part.
  for (;;) {
    const auto at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

}  // namespace corklore
