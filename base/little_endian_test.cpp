/*
 * Pins down the byte order of integers written to and read from strings. Each table row is
 * appended, read back and written over filler, so one expected byte string serves all three
 * directions. Further tests cover values wider than the width asked for and the signed 16-bit
 * pair.
 */
#include "base/little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace corklore::test {
namespace {

using namespace std::string_literals;

TEST(LittleEndian, LowByteFirstAtEveryWidth) {
  struct Case {
    std::uint64_t value;
    int width;
    // Needs the s suffix: a plain literal would end at its first zero byte.
    std::string bytes;
  } cases[] = {
      {0x12, 1, "\x12"s},
      {0x1234, 2, "\x34\x12"s},
      {0, 2, "\0\0"s},
      {0xFFFF, 2, "\xFF\xFF"s},
      {0x89ABCDEF, 4, "\xEF\xCD\xAB\x89"s},
      {0x0102030405060708, 8, "\x08\x07\x06\x05\x04\x03\x02\x01"s},
      {0xFFFFFFFFFFFFFFFF, 8, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The two letters in front make the read depend on its offset.
    std::string appended = "ab";
    little_endian::append(appended, c.value, c.width);
    EXPECT_EQ(appended, "ab" + c.bytes);
    EXPECT_EQ(little_endian::read(appended, 2, c.width), c.value);

    std::string overwritten = "ab" + std::string(static_cast<std::size_t>(c.width), '?') + "z";
    little_endian::write(overwritten, 2, c.value, c.width);
    EXPECT_EQ(overwritten, "ab" + c.bytes + "z") << "only the value's own bytes change";
  }
}

TEST(LittleEndian, WritesOnlyTheLowBytesOfAWiderValue) {
  std::string out;
  little_endian::append(out, 0xABCD1234, 2);
  EXPECT_EQ(out, "\x34\x12"s);
}

// 413 is 0x019D, stored as 9D 01; -2 is 0xFFFE, stored as FE FF.
TEST(LittleEndian, SixteenBitSignedIntegers) {
  struct Case {
    int value;
    std::string bytes;
  } cases[] = {
      {0, "\0\0"s},      {1, "\x01\0"s},    {413, "\x9D\x01"s},   {9999, "\x0F\x27"s},
      {-1, "\xFF\xFF"s}, {-2, "\xFE\xFF"s}, {32767, "\xFF\x7F"s}, {-32768, "\0\x80"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(little_endian::int16_bytes(c.value), c.bytes);
    EXPECT_EQ(little_endian::read_int16(c.bytes), c.value);
    EXPECT_EQ(little_endian::read_int16("xy" + c.bytes, 2), c.value);
  }
}

}  // namespace
}  // namespace corklore::test
