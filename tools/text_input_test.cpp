/*
 * Runs byte strings through a TextInput over a string stream and compares the UTF-8 that comes out
 * and, where detection is at work, the encoding found. UTF-16 input is built from literals by one
 * helper, and another reads an input to its end with the encoding left to detection. Expected
 * texts are spelled as escaped bytes, so they do not depend on how this source is saved.
 */
#include "tools/text_input.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corklore::test {
namespace {

// Units are written as they come, surrogates included, so ill-formed UTF-16 can be built too.
// U+00F4 becomes F4 00 when `little`, 00 F4 otherwise.
std::string utf16(std::u16string_view units, bool little, bool mark) {
  std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
  for (char16_t u : units) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += little ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

// read() appends, so the loop gathers the whole text in one string. The encoding can be asked
// before the first read because the constructor settles it.
std::string all_of(const std::string& bytes, TextEncoding* encoding = nullptr) {
  std::istringstream in(bytes);
  TextInput input(in);
  if (encoding) *encoding = input.encoding();
  std::string text;
  while (input.read(text)) {}
  return text;
}

// Byte 0x80 tells the two 8-bit encodings apart: a control character (C2 80) in Latin-1, the euro
// sign in windows-1252.
TEST(TextInput, AGivenEncodingIsTakenWhateverTheBytesSuggest) {
  const std::tuple<std::string, TextEncoding, std::string> cases[] = {
      {"caf\xE9 \x80", TextEncoding::Latin1, "caf\xC3\xA9 \xC2\x80"},
      {"caf\xE9 \x80", TextEncoding::Windows1252, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       TextEncoding::Utf8,
       "\xEF\xBB\xBF"
       "caf\xC3\xA9"},
      {utf16(u"caf\u00e9", true, true), TextEncoding::Utf16LittleEndian, "caf\xC3\xA9"},
  };
  for (const auto& [bytes, given, text] : cases) {
    std::istringstream in(bytes);
    TextInput input(in, given);
    std::string out;
    while (input.read(out)) {}
    EXPECT_EQ(out, text) << encoding_name(given);
  }
}

TEST(TextInput, EncodingsAreFoundAndTurnedIntoUtf8) {
  // The last character lies outside the 16-bit range, so it takes a surrogate pair in UTF-16 and
  // four bytes in UTF-8.
  const std::u16string header = u"appellation,c\u00f4te \U0001F377\n";
  const std::string utf8 = "appellation,c\xC3\xB4te \xF0\x9F\x8D\xB7\n";
  const std::tuple<std::string, TextEncoding, std::string> cases[] = {
      {utf8, TextEncoding::Utf8, utf8},
      {"\xEF\xBB\xBF" + utf8, TextEncoding::Utf8WithMark, "\xEF\xBB\xBF" + utf8},
      {utf16(header, true, true), TextEncoding::Utf16LittleEndian, utf8},
      {utf16(header, false, true), TextEncoding::Utf16BigEndian, utf8},
      {utf16(header, true, false), TextEncoding::Utf16LittleEndian, utf8},
      {utf16(header, false, false), TextEncoding::Utf16BigEndian, utf8},
      {"", TextEncoding::Utf8, ""},
      // A web download: bytes that are no UTF-8, read as windows-1252 (0x80 the euro sign,
      // 0x9A an s with caron); a UTF-8 sequence cut off by the end of the piece is still UTF-8.
      {"appellation,c\xF4te \x80 \x9A\n", TextEncoding::Windows1252, "appellation,c\xC3\xB4te \xE2\x82\xAC \xC5\xA1\n"},
      {"appellation,c\xC3", TextEncoding::Utf8, "appellation,c\xC3"},
  };
  for (const auto& [bytes, encoding, text] : cases) {
    TextEncoding found;
    EXPECT_EQ(all_of(bytes, &found), text);
    EXPECT_EQ(found, encoding) << encoding_name(encoding);
  }
}

TEST(TextInput, Utf16ThatPairsWithNothingBecomesAReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(all_of(utf16(u"a\xD800", true, true)), "a" + replacement);  // a high surrogate at the end
  // The literal is broken before "b" because a hex escape takes in every hex digit that follows
  // it.
  EXPECT_EQ(all_of(utf16(u"a\xDC00"
                         "b",
                         true, true)),
            "a" + replacement + "b");                                     // a low one alone
  EXPECT_EQ(all_of(utf16(u"ab", true, true) + "c"), "ab" + replacement);  // an odd byte at the end
}

TEST(TextInput, LongTextsArriveWhole) {
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += static_cast<char16_t>(u'a' + i % 26);
  many += u"\U0001F377";
  const std::string text = all_of(utf16(many, true, true));
  // 100000 one-byte letters and one four-byte character; a unit lost or doubled between pieces
  // would change the sum.
  ASSERT_EQ(text.size(), 100004u);
  EXPECT_TRUE(text.ends_with("\xF0\x9F\x8D\xB7"));
}

}  // namespace
}  // namespace corklore::test
