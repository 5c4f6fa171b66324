/*
 * Turns records of a CSV file into wines and wines back into rows. read_header comes first: it
 * maps each column to a field, and wine_from_row uses that map for every row, decoding the UTF-8
 * values to code page 437, bringing them into stored form and judging them with check_field. A bad
 * header throws CsvInputError, whereas faults in a row are collected in its RowResult, so one row
 * can report several. export_header and export_row go the other way and write the fields in number
 * order.
 */
#include "tools/wine_csv.h"

#include <array>
#include <optional>

#include "base/cp437.h"
#include "base/letters.h"
#include "store/record_layout.h"
#include "tools/character_names.h"
#include "tools/stored_values.h"
#include "tools/wine_checks.h"

namespace corklore {
namespace {

// Drops blanks only, not tabs, and lowers only A to Z; bytes of accented letters pass through
// unchanged.
std::string lower_trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Decodes one UTF-8 sequence at `i`; nothing for a malformed one.
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& i) {
  // Made unsigned so that bytes from 0x80 up compare as positive numbers in the tests below.
  const auto c = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t cp;
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else return std::nullopt;
  // The last byte of the sequence must still lie inside the text: a lead byte for two at the very
  // end (i + 1 equal to the size) is refused instead of read past.
  if (i + extra >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest code point that needs each length. A longer spelling than necessary is refused,
  // so the bytes C0 80 do not pass as character 0; surrogates and values past 10FFFF are refused
  // too.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  // The index moves only on success; after a failure the caller must step on itself or it would
  // loop on the same byte.
  i += 1 + extra;
  return cp;
}

// A small letter of the code page for a capital it lacks (it has no Ô, but has ô).
std::optional<char32_t> small_letter_of(char32_t cp) {
  // In this range a small letter lies 0x20 above its capital: Ô is D4 and ô is F4. D7 is left out
  // because it is the multiplication sign.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  return std::nullopt;
}

// Counted in characters, not bytes, so the cut never falls inside a UTF-8 sequence.
constexpr std::size_t kLongestShownValue = 40;

// A type or country digit stored as its name is a word for a code; anything else there is
// a matter of letters.
ChangeKind kind_of_type_change(std::string_view given, std::string_view) {
  return given.size() == 1 && given[0] >= '0' && given[0] <= '9' ? ChangeKind::kWord : ChangeKind::kLetters;
}

}  // namespace

// Makes a value from the file fit for a one-line message: malformed bytes and control characters
// become question marks, and long values are cut.
std::string shown_in_message(std::string_view utf8) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++characters) {
    // Tested before the next character is decoded, so a value of exactly 40 characters is shown
    // whole and only a 41st brings the dots.
    if (characters == kLongestShownValue) return shown + "...";
    const std::size_t start = i;
    const auto cp = decode_utf8(utf8, i);
    if (!cp) {
      shown += '?';
      ++i;
    } else if (*cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) {
      shown += '?';
    } else {
      shown.append(utf8.substr(start, i - start));
    }
  }
  return shown;
}

// Both the header's names and the names given as ignored go through this, so the two match
// whatever their case, blanks or hyphens.
std::string header_key(std::string_view name) {
  std::string key = lower_trimmed(name);
  for (char& c : key)
    if (c == ' ' || c == '-') c = '_';
  return key;
}

ColumnMap read_header(const csv::Record& header) {
  std::vector<std::string> left_out;
  // Reads with the default options; the list of columns left out is dropped.
  return read_header(header, {}, left_out);
}

ColumnMap read_header(const csv::Record& header, const HeaderOptions& options, std::vector<std::string>& left_out) {
  ColumnMap map;
  // Remembers which ignored names met a column, for the check after the loop.
  std::vector<bool> ignored_seen(options.ignored.size());
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const int position = static_cast<int>(k) + 1;
    // Spreadsheet headings write "Purchase date" or "purchase-date" for purchase_date.
    const std::string name = header_key(header.fields[k]);
    bool ignore = false;
    for (std::size_t i = 0; i < options.ignored.size(); ++i)
      if (header_key(options.ignored[i]) == name) ignore = ignored_seen[i] = true;
    // -1 stands for a column left out, 0 for the number column, and 1 to 42 for the fields. An
    // ignored name skips the search, so even a known column can be left out.
    int field = -1;
    for (int f = 0; f <= kColourCodeField && !ignore; ++f)
      if (name == kColumnNames[f]) field = f;
    if (field < 0 && !ignore && !options.ignore_unknown) {
      const std::string shown = shown_in_message(header.fields[k]);
      throw CsvInputError(header.line, position, shown,
                          "unknown column \"" + shown + "\" (leave it out with --ignore-column \"" + shown +
                              "\", or every unknown column with --ignore-unknown-columns)");
    }
    // Positions count from 1, so 0 in column_of_field means that the field has no column yet.
    if (field > 0 && map.column_of_field[field] != 0)
      throw CsvInputError(header.line, position, name, "the column " + name + " appears twice");
    if (field > 0) map.column_of_field[field] = position;
    if (field < 0) left_out.push_back(header.fields[k]);
    // Every column gets an entry, even one left out, because wine_from_row compares a row's width
    // with this list and looks fields up by position.
    map.field_of_column.push_back(field);
  }
  for (std::size_t i = 0; i < options.ignored.size(); ++i)
    if (!ignored_seen[i])
      throw CsvInputError(
          header.line, 0, "",
          "--ignore-column \"" + shown_in_message(options.ignored[i]) + "\" names no column of the header");
  // Runs after the whole header is read, so it also catches a key column that was ignored by name.
  for (int f = 1; f <= kKeyFields; ++f)
    if (!map.has(f))
      throw CsvInputError(header.line, 0, std::string(kColumnNames[f]),
                          "the header has no column " + std::string(kColumnNames[f]) + "; every wine needs one");
  return map;
}

// A row without any fields counts as blank too, but a value made of blanks does not.
bool is_blank_row(const csv::Record& row) {
  for (const auto& f : row.fields)
    if (!f.empty()) return false;
  return true;
}

namespace {

// Free text keeps blanks in front (an export writes them quoted); every other value is a
// name, a number, a date or a code, where blanks around it are only spreadsheet padding.
bool keeps_leading_blanks(int f) {
  using namespace field;
  return f == kVendor || f == kQuantity || f == kBin || f == kOccasion || f == kFood ||
         (f >= kComment1 && f <= kComment3);
}

std::string trimmed(std::string text, bool keep_leading) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!keep_leading) {
    std::size_t blanks = 0;
    while (blanks < text.size() && text[blanks] == ' ') ++blanks;
    text.erase(0, blanks);
  }
  return text;
}

// The value of one column in code page 437, each character in the form field `field`
// stores it, or why it cannot be.
std::optional<std::string> decode_value(std::string_view in, int field, std::string& why) {
  const LetterRule rule = letter_rule_for_field(field);
  std::string text;
  text.reserve(in.size());
  std::u32string typed;  // the value decoded, once a character beyond ASCII is met
  for (std::size_t i = 0; i < in.size();) {
    // Plain ASCII letters, digits and punctuation, the bulk of every file, go straight through.
    if (const char c = in[i]; typed.empty() && c >= 0x20 && c < 0x7F && c != '"') {
      // The fast path applies the letter rule itself, since stored_text is not called for values
      // that stay on it.
      text += rule == LetterRule::kAsTyped ? c : ascii_upper(c);
      ++i;
      continue;
    }
    // Takes the characters so far from the input, not from text, which may already be in capitals:
    // stored_text applies the rule to the whole value. From here on every character is decoded, as
    // typed is no longer empty.
    if (typed.empty()) typed.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(i));
    const auto decoded = decode_utf8(in, i);
    if (!decoded) {
      why = "the text is not valid UTF-8 (save the file as UTF-8, or as UTF-16)";
      return std::nullopt;
    }
    const char32_t cp = *decoded;
    if (cp < 0x20 || cp == 0x7F) {
      why = "holds the control character " + code_point_name(cp) + "; a field is one line of text";
      return std::nullopt;
    }
    if (cp == '"') {
      why = "holds a double quote, which no field can hold";
      return std::nullopt;
    }
    typed += cp;
  }
  if (typed.empty()) return text;
  std::size_t refused = 0;
  // On failure refused is the index in typed of the character that could not be stored, and the
  // messages below are built around it.
  if (auto stored = stored_text(typed, rule, static_cast<std::size_t>(kFieldWidth[field]), &refused)) return stored;
  const char32_t cp = typed[refused];
  std::string glyph;
  cp437::append_utf8(glyph, cp);
  // The code page has this character and it was refused all the same, so the message must not
  // claim that it is lacking.
  if (cp437::from_unicode(cp)) {
    why = "holds \"" + glyph + "\" (" + code_point_name(cp) +
          "), the code page's picture of a control character, which no field can hold";
    return std::nullopt;
  }
  why = "holds \"" + glyph + "\" (" + code_point_name(cp) + "), which code page 437 does not have";
  if (auto small = small_letter_of(cp); small && cp437::from_unicode(*small)) {
    std::string s;
    cp437::append_utf8(s, *small);
    why += "; it has the small letter \"" + s + "\"";
  }
  return std::nullopt;
}

}  // namespace

// Works in passes: decode every column, settle type and colour, bring the other fields into stored
// form, then judge them all. The checks wait for the last pass because a descriptor can only be
// judged once the colour code is known.
RowResult wine_from_row(const csv::Record& row, const ColumnMap& columns, const ControlSettings& control) {
  RowResult result;
  WineRecord& wine = result.wine;
  wine.status = 1;
  const auto width = columns.field_of_column.size();
  // Field 0 means the row as a whole and is reported with column 0 and no column name.
  auto problem = [&](int field, std::string message) {
    result.problems.push_back({row.line, field ? columns.column_of_field[field] : 0, field,
                               field ? std::string(kColumnNames[field]) : std::string(), std::move(message)});
  };
  // With a different number of values it is unknown which value belongs to which column, so
  // nothing else in the row is looked at.
  if (row.fields.size() != width) {
    problem(0, "the row has " + std::to_string(row.fields.size()) + " values; the header has " + std::to_string(width) +
                   " columns");
    return result;
  }

  std::array<std::string, 43> given;  // each value as given, UTF-8, blanks around it dropped
  std::array<bool, 43> unreadable{};
  for (std::size_t k = 0; k < width; ++k) {
    const int f = columns.field_of_column[k];
    if (f <= 0) continue;  // the number column, or one left out
    std::string why;
    const bool keep = keeps_leading_blanks(f);
    given[f] = trimmed(row.fields[k], keep);
    auto text = decode_value(given[f], f, why);
    if (!text) {
      problem(f, why);
      // Keeps the later passes off this field. It is still empty in the wine, and a producer with
      // a double quote in it would otherwise be reported a second time as empty.
      unreadable[f] = true;
      continue;
    }
    wine[f] = std::move(*text);
  }

  // The type and the colour code first: the colour comes from the type when left out, and
  // the Color descriptor's words depend on it.
  std::string fault;
  std::array<std::string, 43> faults;
  if (!unreadable[field::kType])
    wine[field::kType] = stored_value(field::kType, wine[field::kType], "", faults[field::kType]);
  std::string& colour = wine[kColourCodeField];
  colour = stored_value(kColourCodeField, colour, "", fault);
  // A colour code given in the file wins over the type, and an unreadable one is not replaced. A
  // type such as SPARKLING leaves the code empty, which the last pass reports.
  if (colour.empty() && !unreadable[kColourCodeField]) {
    const std::string& type = wine[field::kType];
    if (type == "RED") colour = "1";
    else if (type == "WHITE") colour = "2";
    else if (type == "ROSE") colour = "3";
  }
  // Skips the type and stops before the colour code, as both are already in stored form.
  for (int f = 1; f < kColourCodeField; ++f) {
    if (unreadable[f] || f == field::kType) continue;
    std::string why;
    wine[f] = stored_value(f, wine[f], colour, why);
    faults[f] = why;
  }

  for (int f = 1; f <= kColourCodeField; ++f) {
    if (unreadable[f]) continue;
    std::string message = faults[f];
    if (message.empty()) {
      const auto check = check_field(f, wine, control);
      if (!check) {
        if (columns.has(f) && given[f] != wine[f]) {  // the same bytes are the same text
          // The given value is UTF-8 and the stored one code page 437, so an accented letter
          // differs in bytes even when nothing changed; the comparison that counts is made in
          // UTF-8.
          std::string stored = cp437::to_utf8(wine[f]);
          if (is_reported_change(f, given[f], stored)) {
            const ChangeKind kind = f == field::kPurchaseDate || f == field::kTastingDate ? ChangeKind::kDate
                                    : f == field::kPrice || f == field::kValue            ? ChangeKind::kAmount
                                    : f == field::kType || f == field::kCountry ? kind_of_type_change(given[f], stored)
                                                                                : ChangeKind::kLetters;
            result.changes.push_back({row.line, f, given[f], std::move(stored), kind, columns.column_of_field[f],
                                      std::string(kColumnNames[f])});
          }
        }
        continue;
      }
      message = check->message;
    }
    // The field the problem is reported under, which can differ from the field that failed.
    int at = f;
    if (f == kColourCodeField) {
      const std::string type = shown_in_message(cp437::to_utf8(wine[field::kType]));
      if (!columns.has(f)) {
        // Without a colour column there is no cell to point at, so the problem goes to the type,
        // which could not supply the colour.
        at = field::kType;
        message = "the type \"" + type +
                  "\" does not tell the colour; add a color_code column: 1 (red), "
                  "2 (white) or 3 (rose)";
      } else if (wine[f].empty()) {
        message += "; the type \"" + type + "\" does not tell the colour";
      }
    }
    // The value as the user gave it, so that it can be found in the file.
    const std::string& shown = at == f ? given[f] : std::string();
    if (!shown.empty()) message = "\"" + shown_in_message(shown) + "\" " + message;
    problem(at, std::move(message));
  }
  return result;
}

std::vector<std::string> export_header() { return std::vector<std::string>(kColumnNames.begin(), kColumnNames.end()); }

// The values follow the order of export_header: the number first, then fields 1 to 42.
std::vector<std::string> export_row(int number, const WineRecord& wine) {
  std::vector<std::string> row;
  row.reserve(kColumnNames.size());
  row.push_back(std::to_string(number));
  for (int f = 1; f <= kColourCodeField; ++f) {
    std::string text = wine[f];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A lone backslash is exported as an empty value. The blanks must be gone by now, or a padded
    // one would not match.
    if (text == "\\") text.clear();
    row.push_back(cp437::to_utf8(text));
  }
  return row;
}

}  // namespace corklore
