#pragma once
// Key texts: one character, or a zero character followed by the PC scan code for extended keys.

#include <string>

namespace corklore {

using Key = std::string;

namespace keys {
inline const Key kReturn = "\r";
inline const Key kEscape = "\x1b";
inline const Key kCtrlQ = "\x11";
inline const Key kCtrlS = "\x13";
inline const Key kBackspace = "\b";

// Extended keys: zero + PC scan code.
inline Key extended(unsigned char scan) { return Key(1, '\0') + static_cast<char>(scan); }
inline const Key kUp = extended(72);
inline const Key kDown = extended(80);
inline const Key kLeft = extended(75);
inline const Key kRight = extended(77);
inline const Key kHome = extended(71);
inline const Key kEnd = extended(79);
inline const Key kPageUp = extended(73);
inline const Key kPageDown = extended(81);
inline const Key kInsert = extended(82);
inline const Key kDelete = extended(83);
// F1..F10 have scan codes 59..68.
inline Key function_key(int n) { return extended(static_cast<unsigned char>(58 + n)); }
// A typed character that no field can hold: one code page 437 lacks (€), or a glyph that
// stands for a control code (☺, ◄). No PC key has its scan code; the field editor beeps at it.
inline const Key kUntypable = extended(0xFF);

inline bool is_extended(const Key& k) { return k.size() == 2 && k[0] == '\0'; }
}  // namespace keys

}  // namespace corklore
