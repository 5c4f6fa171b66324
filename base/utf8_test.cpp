/*
 * Holds the UTF-8 reader to accepting only well-formed characters. A table sets the first and last
 * valid sequences of several lengths beside their nearest invalid neighbours. A second test
 * assembles characters from the single-byte helpers and expects the same code point as
 * character_at.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace corklore::test {
namespace {

using namespace std::string_literals;

// Each text's first character: its code point and length, or 0 bytes where none begins there.
TEST(Utf8, FirstCharacterOfEveryKindOfSequence) {
  struct Case {
    const char* what;
    // The s suffix keeps the NUL row one byte long; a plain literal would be empty, and
    // character_at needs a byte to read.
    std::string text;
    char32_t cp;
    std::size_t length;
  } cases[] = {
      {"ASCII", "A"s, U'A', 1},
      {"NUL", "\0"s, 0, 1},
      {"two bytes, the least", "\xC2\x80"s, 0x80, 2},
      {"two bytes, the most", "\xDF\xBF"s, 0x7FF, 2},
      {"three bytes, the least", "\xE0\xA0\x80"s, 0x800, 3},
      {"the last before the surrogates", "\xED\x9F\xBF"s, 0xD7FF, 3},
      {"the first after them", "\xEE\x80\x80"s, 0xE000, 3},
      {"four bytes, the least", "\xF0\x90\x80\x80"s, 0x10000, 4},
      {"the last code point", "\xF4\x8F\xBF\xBF"s, 0x10FFFF, 4},
      {"followed by more", "\xC3\xA9z"s, 0xE9, 2},
      {"a continuation byte alone", "\x80"s, 0, 0},
      {"C0 (overlong only)", "\xC0\x80"s, 0, 0},
      {"C1 (overlong only)", "\xC1\xBF"s, 0, 0},
      {"overlong three bytes", "\xE0\x9F\xBF"s, 0, 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF"s, 0, 0},
      {"a surrogate", "\xED\xA0\x80"s, 0, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"s, 0, 0},
      {"F5", "\xF5\x80\x80\x80"s, 0, 0},
      {"FF", "\xFF"s, 0, 0},
      {"cut short by the end", "\xE2\x82"s, 0, 0},
      {"broken off by ASCII", "\xE2\x82z"s, 0, 0},
  };
  // Some rows fail only once decoded: E0 9F BF has valid lead and continuation bytes but gives
  // 0x7FF, below the 0x800 that three bytes require, and F4 90 80 80 gives 0x110000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = utf8::character_at(c.text, 0);
    ASSERT_EQ(got.has_value(), c.length > 0);
    // Refused rows have no character to compare.
    if (!got) continue;
    EXPECT_EQ(got->cp, c.cp);
    EXPECT_EQ(got->length, c.length);
  }
}

// Read a byte at a time, as the keyboard and the screen read them, every well-formed character
// gives back the code point that character_at reads.
TEST(Utf8, ByteAtATimeAgreesWithTheWholeSequence) {
  for (const std::string& text : {"\xC3\xA9"s, "\xE2\x95\x90"s, "\xF0\x9F\x8D\xB7"s}) {
    const auto first = utf8::lead(static_cast<unsigned char>(text[0]));
    ASSERT_TRUE(first);
    ASSERT_EQ(static_cast<std::size_t>(first->continuation) + 1, text.size());
    char32_t cp = first->bits;
    // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is 0xE9.
    for (std::size_t k = 1; k < text.size(); ++k) {
      ASSERT_TRUE(utf8::is_continuation(static_cast<unsigned char>(text[k])));
      cp = utf8::with_continuation(cp, static_cast<unsigned char>(text[k]));
    }
    EXPECT_TRUE(utf8::is_well_formed(cp, static_cast<int>(text.size())));
    EXPECT_EQ(cp, utf8::character_at(text, 0)->cp);
  }
}

}  // namespace
}  // namespace corklore::test
