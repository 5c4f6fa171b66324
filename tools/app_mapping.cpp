/*
 * Picks the mapping for another app's export and holds the helpers that bring its values into the
 * form of our columns. HeaderColumns finds columns by header name and remembers which were looked
 * up; the text helpers shorten, cut, rescale or classify a value; MappedRow keeps the result with
 * the column it came from. For one field, set has to run before changed or problem, because those
 * two copy the column that set recorded. Widths are counted in UTF-8 characters, while the cuts
 * themselves are made at byte offsets.
 */
#include "tools/app_mapping.h"

#include <cmath>
#include <cstdlib>

#include "base/letters.h"
#include "store/record_layout.h"
#include "tools/cellartracker_export.h"
#include "tools/vivino_export.h"

namespace corklore {
namespace {

// Country names longer than the ten characters of the field, and the form stored instead.
constexpr std::pair<std::string_view, std::string_view> kShortCountries[] = {
    {"BOSNIA AND HERZEGOVINA", "BOSNIA"},
    {"CZECH REPUBLIC", "CZECHIA"},
    {"NETHERLANDS", "NETHERLNDS"},
    {"NEW ZEALAND", "N. ZEALAND"},
    {"NORTH MACEDONIA", "MACEDONIA"},
    {"SOUTH AFRICA", "S. AFRICA"},
    {"SOUTH KOREA", "S. KOREA"},
    {"SWITZERLAND", "SWITZERLND"},
    {"UNITED KINGDOM", "UK"},
    {"UNITED STATES", "USA"},
    {"UNITED STATES OF AMERICA", "USA"},
};

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Bytes of the first `n` characters of UTF-8 text.
std::size_t bytes_of(std::string_view utf8, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < utf8.size(); ++k) {
    // The first byte of a character is stepped over unconditionally, so each round advances; with
    // fewer than `n` characters the result is the whole size.
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

AppFormat app_format_named(std::string_view name) {
  const std::string n = header_key(name);
  if (n == "cellartracker") return AppFormat::kCellarTracker;
  if (n == "vivino") return AppFormat::kVivino;
  return AppFormat::kAny;
}

// The fields are sized here, so set can index them directly without growing the row.
MappedRow::MappedRow(int line) {
  row.line = line;
  row.fields.assign(kColumnNames.size(), std::string());
}

void MappedRow::set(int f, std::string value, int at, std::string_view name) {
  row.fields[f] = std::move(value);
  column[f] = at;
  column_name[f] = std::string(name);
}

// Takes the position and header name from what set stored for f; called before set, the change
// would carry column 0 and an empty name.
void MappedRow::changed(int f, ChangeKind kind, std::string from, std::string to) {
  changes.push_back({row.line, f, std::move(from), std::move(to), kind, column[f], column_name[f]});
}

void MappedRow::problem(int f, std::string message) {
  problems.push_back({row.line, column[f], f, column_name[f], std::move(message)});
}

// names_, keys_ and used_ run in parallel, one entry per header field, so one index serves all
// three.
HeaderColumns::HeaderColumns(const csv::Record& header) : names_(header.fields), used_(header.fields.size()) {
  for (const auto& n : names_) keys_.push_back(header_key(n));
}

// With two columns of the same key the first wins, and only that one is marked; the second still
// shows up in unused().
int HeaderColumns::find(std::string_view name) {
  const std::string key = header_key(name);
  for (std::size_t k = 0; k < keys_.size(); ++k)
    if (keys_[k] == key) {
      used_[k] = true;
      return static_cast<int>(k) + 1;
    }
  return 0;
}

// Unlike find, this leaves used_ alone, so testing for a column does not hide it from unused().
bool HeaderColumns::has(std::string_view name) const {
  const std::string key = header_key(name);
  for (const auto& k : keys_)
    if (k == key) return true;
  return false;
}

std::string HeaderColumns::value(const csv::Record& record, std::string_view name) {
  const int at = find(name);
  // A record may be shorter than the header; its missing fields read as empty, though find has
  // already marked the column as used.
  if (at == 0 || static_cast<std::size_t>(at) > record.fields.size()) return {};
  std::string_view v = record.fields[at - 1];
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return std::string(v);
}

std::vector<std::string> HeaderColumns::unused() const {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < names_.size(); ++k)
    if (!used_[k] && !names_[k].empty()) out.push_back(names_[k]);
  return out;
}

// The whole name must match, in either case: "New Zealand" gives "N. ZEALAND". A name without an
// entry comes back in its own case and at its full length.
std::string short_country(std::string_view name) {
  const std::string upper = upper_ascii(name);
  for (const auto& [full, short_form] : kShortCountries)
    if (upper == full) return std::string(short_form);
  return std::string(name);
}

// Pads names to 26 characters. The longest, UNITED STATES OF AMERICA, has 24 and leaves two
// blanks; a name longer than 26 would make the unsigned subtraction wrap round.
std::string short_country_table() {
  std::string out;
  for (const auto& [full, short_form] : kShortCountries)
    out += std::string(full) + std::string(26 - full.size(), ' ') + std::string(short_form) + "\n";
  return out;
}

namespace {

// A small Latin letter beyond ASCII (à..ÿ, and the small one of each pair of Ā..ž, Ș..ț).
bool is_small_latin(char32_t cp) {
  // U+00F7 is the division sign, which sits among the small letters.
  if (cp >= 0xDF && cp <= 0xFF) return cp != 0xF7;
  // Capitals normally have even code points here, but odd ones in these two stretches: ě (U+011B)
  // is small because it is odd, ł (U+0142) because it is even.
  const bool odd_capitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  if ((cp >= 0x100 && cp <= 0x17F) || (cp >= 0x218 && cp <= 0x21B)) return (cp % 2 == 1) != odd_capitals;
  return false;
}

}  // namespace

std::string with_plain_letters(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = c < 0x80             ? 1
                               : (c & 0xE0) == 0xC0 ? 2
                               : (c & 0xF0) == 0xE0 ? 3
                               : (c & 0xF8) == 0xF0 ? 4
                                                    : 1;
    // ASCII, stray bytes and a sequence that runs past the end are copied byte by byte, so the
    // decoding below never reads beyond the text.
    if (length == 1 || i + length > utf8.size()) {
      out += utf8[i++];
      continue;
    }
    // The mask keeps the payload bits of the lead byte: for ě, bytes C4 9B, C4 gives 4, and 4
    // shifted by 6 with 1B added is U+011B.
    char32_t cp = c & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    std::string plain;
    // The key-field form is asked for only when the letter has no form as typed; if that is empty
    // too, the original bytes are kept.
    if (stored_form(cp, LetterRule::kAsTyped).empty()) plain = stored_form(cp, LetterRule::kKeyField);
    if (plain.empty()) {
      out.append(utf8.substr(i, length));
    } else {
      // The shift to small letters works on capitals A to Z, the case expected of the key-field
      // form.
      if (is_small_latin(cp))
        for (char& ch : plain) ch = static_cast<char>(ch - 'A' + 'a');
      out += plain;
    }
    i += length;
  }
  return out;
}

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string cut_at_word(std::string_view text, std::size_t width) {
  if (characters(text) <= width) return std::string(text);
  const std::size_t room = bytes_of(text, width);
  // The last blank within the room, so that the cut falls between words.
  std::size_t end = room;
  // A blank right after the room means the cut already ends a word. "GRAND CRU CLASSE" at width 9
  // keeps "GRAND CRU" this way; at width 12 it falls inside CLASSE and goes back to the blank at
  // 9, with the same result.
  if (text[room] != ' ') {
    const auto blank = text.substr(0, room).rfind(' ');
    if (blank != std::string_view::npos && blank > 0) end = blank;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::vector<std::string> spread_over_fields(std::string_view text, std::size_t width, std::size_t count, bool& cut) {
  std::vector<std::string> fields;
  cut = false;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty()) {
    // Reached only while text is left, so text that exactly fills the last field does not set
    // `cut`. "AB CD EF" at width 5 with one field gives "AB CD" and sets it for the remaining
    // "EF".
    if (fields.size() == count) {
      cut = true;
      break;
    }
    std::string piece = cut_at_word(text, width);
    if (piece.empty()) piece = std::string(text.substr(0, bytes_of(text, width)));
    text.remove_prefix(piece.size());
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    fields.push_back(std::move(piece));
  }
  return fields;
}

std::optional<std::string> rating_from(std::string_view score, int scale) {
  std::string s(score);
  for (char& c : s)
    if (c == ',') c = '.';
  // Keeps out signs, exponents, blanks and words such as "inf", which strtod would accept.
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double points = std::strtod(s.c_str(), &end);
  // The end check refuses "1.2.3", where strtod stops at the second point. A score of 0 gives no
  // rating rather than a rating of 0.
  if (end != s.c_str() + s.size() || points <= 0 || points > scale) return std::nullopt;
  // 92 of 100 gives 18.4 and so 18; 92.5 gives 18.5 and so 19, as halves round up.
  const long rating = std::lround(points * 20.0 / scale);
  return std::to_string(rating);
}

TypeWords type_from_words(std::string_view type_words, std::string_view colour_words) {
  const std::string type = upper_ascii(type_words), colour = upper_ascii(colour_words);
  TypeWords out;
  auto colour_of = [](const std::string& w) -> std::string {
    if (contains(w, "ROS")) return "3";  // ROSE, ROSÉ
    if (contains(w, "RED")) return "1";
    if (contains(w, "WHITE")) return "2";
    return "";
  };
  // The colour words take precedence; the type words are searched only when those name no colour.
  out.colour = colour_of(colour);
  if (out.colour.empty()) out.colour = colour_of(type);
  const std::string both = type + " " + colour;
  // The order decides between overlapping words: a sparkling sweet wine is SPARKLING and gets no
  // sweetness digit. "Sweet/Dessert" with "White" becomes WHITE, colour 2, sweetness 2.
  if (contains(both, "SPARKLING")) {
    out.type = "SPARKLING";
  } else if (contains(both, "FORTIFIED")) {
    out.type = "OTHER";
  } else if (contains(both, "DESSERT") || contains(both, "SWEET")) {
    // A dessert wine is a sweet wine of its colour.
    out.sweetness = "2";
    out.type = out.colour == "1" ? "RED" : out.colour == "3" ? "ROSE" : out.colour == "2" ? "WHITE" : "OTHER";
  } else if (!out.colour.empty()) {
    out.type = out.colour == "1" ? "RED" : out.colour == "2" ? "WHITE" : "ROSE";
  }
  return out;
}

void set_cut(MappedRow& row, int f, std::string value, int column, std::string_view column_name) {
  const auto width = static_cast<std::size_t>(kFieldWidth[f]);
  row.set(f, cut_at_word(value, width), column, column_name);
  // Compared after set, which also gives changed its column; `value` is moved only here, once the
  // comparison is done.
  if (row.row.fields[f] != value) row.changed(f, ChangeKind::kCut, std::move(value), row.row.fields[f]);
}

std::unique_ptr<AppMapping> app_mapping_for(const csv::Record& header, AppFormat from, const AppOptions& options) {
  if (from == AppFormat::kAny) {
    // CellarTracker is tested first, so a header that both tests accept goes to its mapping.
    if (is_cellartracker_header(header)) from = AppFormat::kCellarTracker;
    else if (is_vivino_header(header)) from = AppFormat::kVivino;
    else return nullptr;
  }
  if (from == AppFormat::kCellarTracker) return cellartracker_mapping(header, options);
  if (from == AppFormat::kVivino) return vivino_mapping(header, options);
  return nullptr;
}

}  // namespace corklore
