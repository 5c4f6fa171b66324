#pragma once
// Code page 437: the character set of wine data on disk and on the screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corklore::cp437 {

// The Unicode code point shown for a CP437 byte. Codes 0-31 and 127 map to their
// graphical glyphs (smileys, arrows, the house), so no byte is ever a control character.
char32_t to_unicode(std::uint8_t code);

// The CP437 byte for a Unicode code point, if the code page has it.
std::optional<std::uint8_t> from_unicode(char32_t cp);

// Append the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t cp);

// Whole texts. to_utf8 never fails; from_utf8 drops (or, with `ok`, reports) what CP437 lacks.
// Printable ASCII (32..126) maps to itself both ways.
std::string to_utf8(std::string_view cp437_text);
std::string from_utf8(std::string_view utf8_text, bool* ok = nullptr);

// Line-drawing codes used by the screens.
inline constexpr std::uint8_t kDoubleHorizontal = 205;   // ═
inline constexpr std::uint8_t kDoubleVertical = 186;     // ║
inline constexpr std::uint8_t kDoubleTopLeft = 201;      // ╔
inline constexpr std::uint8_t kDoubleTopRight = 187;     // ╗
inline constexpr std::uint8_t kDoubleBottomLeft = 200;   // ╚
inline constexpr std::uint8_t kDoubleBottomRight = 188;  // ╝
inline constexpr std::uint8_t kSingleHorizontal = 196;   // ─
inline constexpr std::uint8_t kTeeRight = 199;           // ╟
inline constexpr std::uint8_t kTeeLeft = 182;            // ╢

}  // namespace corklore::cp437
