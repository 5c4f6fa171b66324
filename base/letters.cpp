#include "base/letters.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/cp437.h"

namespace corklore {
namespace {

// The plain capitals of the Latin letters À (U+00C0) to ÿ (U+00FF); "" for × and ÷.
constexpr std::array<std::string_view, 64> kLatin1Plain = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",   // À..Ï
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS",  // Ð..ß
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",   // à..ï
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "Y",   // ð..ÿ
};

// The plain capitals of Ā (U+0100) to ſ (U+017F), in runs of one letter.
struct Run {
  char32_t last;
  std::string_view plain;
};
constexpr Run kExtendedRuns[] = {
    {0x0105, "A"}, {0x010D, "C"},  {0x0111, "D"}, {0x011B, "E"}, {0x0123, "G"}, {0x0127, "H"},
    {0x0131, "I"}, {0x0133, "IJ"}, {0x0135, "J"}, {0x0138, "K"}, {0x0142, "L"}, {0x014B, "N"},
    {0x0151, "O"}, {0x0153, "OE"}, {0x0159, "R"}, {0x0161, "S"}, {0x0167, "T"}, {0x0173, "U"},
    {0x0175, "W"}, {0x0178, "Y"},  {0x017E, "Z"}, {0x017F, "S"},
};

// The plain capital letters of a Latin letter, or "" for anything else. Greek letters and
// the code page's other symbols (µ, ª, º, ƒ) are no letters here: they stay as they are.
std::string_view plain_capitals(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(cp - 'A', 1);
  if (cp >= 'a' && cp <= 'z') return plain_capitals(cp - 'a' + 'A');
  if (cp >= 0xC0 && cp <= 0xFF) return kLatin1Plain[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) {
    for (const Run& run : kExtendedRuns)
      if (cp <= run.last) return run.plain;
  }
  if (cp >= 0x218 && cp <= 0x21B) return cp < 0x21A ? "S" : "T";  // Ș ș Ț ț
  return {};
}

// The capital of a Latin letter: itself for a capital, 0 for a small letter that has none
// of its own (ß, ĸ, ŉ).
char32_t capital_of(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 'a' + 'A';
  if (cp == 0xDF || cp == 0x138 || cp == 0x149) return 0;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  if (cp == 0x17F) return 'S';
  // Latin Extended-A pairs a capital with the small letter after it; the runs from Ĺ to ň
  // and from Ź to ž begin on an odd code point.
  const bool odd_start = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  const bool in_pairs = (cp >= 0x100 && cp <= 0x17E && cp != 0x178) || (cp >= 0x218 && cp <= 0x21B);
  if (in_pairs && (cp % 2 == 1) != odd_start) return cp - 1;
  return cp;
}

// The code-page byte of a character a field can hold: no control code, nothing the code
// page lacks.
std::optional<std::uint8_t> holdable(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return std::nullopt;
  const auto code = cp437::from_unicode(cp);
  if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;  // ☺, ◄ stand for control codes
  return code;
}

std::string one(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }

// Shortens the two-letter forms, the last first, until `forms` fit max(width, their count).
std::string joined_within(const std::vector<std::string>& forms, std::size_t width) {
  std::size_t length = 0;
  for (const auto& f : forms) length += f.size();
  const std::size_t room = std::max(width, forms.size());
  std::size_t excess = length > room ? length - room : 0;
  std::vector<std::size_t> keep(forms.size());
  for (std::size_t i = forms.size(); i-- > 0;) {
    keep[i] = forms[i].size();
    while (excess > 0 && keep[i] > 1) --keep[i], --excess;
  }
  std::string out;
  for (std::size_t i = 0; i < forms.size(); ++i) out.append(forms[i], 0, keep[i]);
  return out;
}

}  // namespace

std::string stored_form(char32_t cp, LetterRule rule) {
  const auto code = holdable(cp);
  if (rule == LetterRule::kAsTyped) return code ? one(*code) : std::string();
  const std::string_view plain = plain_capitals(cp);
  if (plain.empty()) return code ? one(*code) : std::string();
  if (rule == LetterRule::kKeyField) return std::string(plain);
  const char32_t capital = capital_of(cp);
  if (capital != 0) {
    if (const auto held = holdable(capital)) return one(*held);
  }
  return std::string(plain);
}

std::string stored_form_of_code(std::uint8_t code, LetterRule rule) {
  if (code < 0x20 || code == 0x7F) return {};
  return stored_form(cp437::to_unicode(code), rule);
}

std::optional<std::string> stored_text(std::u32string_view typed, LetterRule rule, std::size_t width,
                                       std::size_t* refused) {
  std::vector<std::string> forms;
  forms.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    forms.push_back(stored_form(typed[i], rule));
    if (forms.back().empty()) {
      if (refused) *refused = i;
      return std::nullopt;
    }
  }
  return joined_within(forms, width);
}

std::string restored_text(std::string_view text, LetterRule rule, std::size_t width) {
  std::vector<std::string> forms;
  forms.reserve(text.size());
  for (unsigned char c : text) {
    forms.push_back(stored_form_of_code(c, rule));
    if (forms.back().empty()) forms.back() = std::string(1, static_cast<char>(c));
  }
  return joined_within(forms, width);
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

}  // namespace corklore
