#pragma once
// Integers held low byte first, as every binary file of a wine file set and its journal store
// them: the 16-bit signed integers of the chain-head and free-number files, the lengths,
// offsets and checksums of the journal. Widths are 1 to 8 bytes; the bytes must be there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corklore::little_endian {

// The unsigned integer of `width` bytes at `at`.
inline std::uint64_t read(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (std::size_t i = static_cast<std::size_t>(width); i-- > 0;)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Overwrites the `width` bytes at `at` with the low bytes of `value`.
inline void write(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Appends the low `width` bytes of `value`.
inline void append(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i));
}

// A 16-bit signed integer at `at` (two's complement: FF FF is -1).
inline std::int16_t read_int16(std::string_view bytes, std::size_t at = 0) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read(bytes, at, 2)));
}

// The two bytes of `value` as a 16-bit signed integer; the caller keeps it in range.
inline std::string int16_bytes(int value) {
  std::string bytes;
  append(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)), 2);
  return bytes;
}

}  // namespace corklore::little_endian
