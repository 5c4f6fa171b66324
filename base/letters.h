#pragma once
// What a field stores for a typed letter, one rule for the forms, the searches and winefile.
//
//   fields 1-6 (the keys the indexes sort and bucket by): plain capitals A-Z, accents dropped,
//     so PETRUS, Petrus and Pétrus are one producer (æ and ß become AE and SS);
//   fields 7-18: capitals, an accented letter keeping its accent where code page 437 has the
//     capital (é É, ü Ü, ñ Ñ) and taking the plain capital otherwise (ô O);
//   fields 19 and up: as typed.
// Control characters and characters the code page cannot hold have no stored form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corklore {

enum class LetterRule {
  kKeyField,  // fields 1-6
  kFreeText,  // fields 7-18, and prompts outside the forms before any field was entered
  kAsTyped,   // fields 19 and up
};

// The rule of field `field_number` (0 and below, the prompts before any form, capitalise
// as free text does).
constexpr LetterRule letter_rule_for_field(int field_number) {
  if (field_number >= 1 && field_number <= 6) return LetterRule::kKeyField;
  return field_number < 19 ? LetterRule::kFreeText : LetterRule::kAsTyped;
}

// The code-page 437 bytes stored for one typed character (a Unicode code point): one byte,
// two for æ and ß in a key field, none where the field cannot hold the character.
std::string stored_form(char32_t typed, LetterRule rule);

// The same for a character given as its code-page 437 byte; codes 0-31 and 127 have none.
std::string stored_form_of_code(std::uint8_t code, LetterRule rule);

// A whole text (Unicode code points) as a field of `width` characters stores it: each
// character's stored form, the second letter of an æ or ß dropped wherever the text would
// otherwise outgrow the field. Nothing when a character has no stored form; `refused` then
// names its position in `typed`.
std::optional<std::string> stored_text(std::u32string_view typed, LetterRule rule, std::size_t width,
                                       std::size_t* refused = nullptr);

// A stored code-page 437 text put into the stored form (for sets written before this rule):
// each character as stored_form_of_code gives it, a character with no stored form kept as it
// is, two-letter forms shortened as stored_text does. A text already stored so is returned
// unchanged.
std::string restored_text(std::string_view cp437_text, LetterRule rule, std::size_t width);

// ASCII a-z as A-Z; every other byte unchanged. For names and letters typed at prompts.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string ascii_upper(std::string_view text);

}  // namespace corklore
