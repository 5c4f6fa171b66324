#pragma once
// The small pieces dates and amounts are read from: runs of digits and separated parts.

#include <cstddef>
#include <string_view>
#include <vector>

namespace corklore {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits only, `least` to `most` of them.
bool all_digits(std::string_view s, std::size_t least, std::size_t most);

// The number a run of digits spells (checked by all_digits first).
int value_of(std::string_view digits);

// `s` cut at every `separator`; a text without one is a single part.
std::vector<std::string_view> split(std::string_view s, char separator);

}  // namespace corklore
