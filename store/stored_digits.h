#pragma once
// Numbers as the inventory header stores them, read the one way every reader reads them.

#include <string_view>

namespace corklore {

// A stored number group: four digits (a link), or leading blanks skipped, then decimal
// digits; anything else ends it.
inline int stored_digits_value(std::string_view text) {
  auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
  if (text.size() == 4 && (digit(text[0]) | digit(text[1]) | digit(text[2]) | digit(text[3])) <= 9)
    return static_cast<int>(digit(text[0]) * 1000 + digit(text[1]) * 100 + digit(text[2]) * 10 + digit(text[3]));
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace corklore
