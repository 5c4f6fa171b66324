#pragma once
// Reading UTF-8: the terminal's keys and output, winefile's text files and its messages all take
// one rule for what a well-formed character is.

#include <cstddef>
#include <optional>
#include <string_view>

namespace corklore::utf8 {

// The first byte of a character: how many continuation bytes follow it (0 for ASCII) and the
// bits of the code point it holds.
struct Lead {
  int continuation = 0;
  char32_t bits = 0;
};

// Nothing for a byte that starts no character: a continuation byte (80-BF), C0 and C1 (they
// could only begin an overlong form) and F5-FF (beyond U+10FFFF).
constexpr std::optional<Lead> lead(unsigned char b) {
  if (b < 0x80) return Lead{0, b};
  if (b >= 0xC2 && b <= 0xDF) return Lead{1, static_cast<char32_t>(b & 0x1F)};
  if (b >= 0xE0 && b <= 0xEF) return Lead{2, static_cast<char32_t>(b & 0x0F)};
  if (b >= 0xF0 && b <= 0xF4) return Lead{3, static_cast<char32_t>(b & 0x07)};
  return std::nullopt;
}

constexpr bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bits of a continuation byte added to a code point being read.
constexpr char32_t with_continuation(char32_t cp, unsigned char b) { return (cp << 6) | (b & 0x3F); }

// True when `cp`, read from a character of `length` bytes, is a Unicode scalar value written in
// its shortest form: no overlong form, no surrogate, nothing beyond U+10FFFF.
constexpr bool is_well_formed(char32_t cp, int length) {
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return length >= 1 && length <= 4 && cp >= kLeast[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// One character read from a text.
struct Character {
  char32_t cp = 0;
  std::size_t length = 0;  // its bytes
};

// The well-formed character that begins at `at` (at < text.size()); nothing for a byte that
// starts none, a character cut short by the end of the text or by a byte that does not continue
// it, an overlong form, a surrogate, or a code point beyond U+10FFFF.
constexpr std::optional<Character> character_at(std::string_view text, std::size_t at) {
  const std::optional<Lead> first = lead(static_cast<unsigned char>(text[at]));
  if (!first) return std::nullopt;
  const std::size_t length = static_cast<std::size_t>(first->continuation) + 1;
  if (length > text.size() - at) return std::nullopt;
  char32_t cp = first->bits;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if (!is_continuation(b)) return std::nullopt;
    cp = with_continuation(cp, b);
  }
  if (!is_well_formed(cp, static_cast<int>(length))) return std::nullopt;
  return Character{cp, length};
}

}  // namespace corklore::utf8
