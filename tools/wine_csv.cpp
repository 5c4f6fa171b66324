#include "tools/wine_csv.h"

#include <cstdio>
#include <optional>

#include "base/cp437.h"
#include "store/record_layout.h"

namespace corklore {
namespace {

std::string lower_trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string code_point_name(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Decodes one UTF-8 sequence at `i`; nothing for a malformed one.
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t cp;
  if (c < 0x80) { ++i; return c; }
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
  else return std::nullopt;
  if (i + extra >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += 1 + extra;
  return cp;
}

// A small letter of the code page for a capital it lacks (it has no Ô, but has ô).
std::optional<char32_t> small_letter_of(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  return std::nullopt;
}

constexpr std::size_t kLongestShownValue = 40;

}  // namespace

std::string shown_in_message(std::string_view utf8) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++characters) {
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

ColumnMap read_header(const csv::Record& header) {
  ColumnMap map;
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const int position = static_cast<int>(k) + 1;
    const std::string name = lower_trimmed(header.fields[k]);
    int field = -1;
    for (int f = 0; f <= kColourCodeField; ++f)
      if (name == kColumnNames[f]) field = f;
    if (field < 0)
      throw CsvInputError(header.line, position, shown_in_message(header.fields[k]),
                          "unknown column \"" + shown_in_message(header.fields[k]) + "\"");
    if (field > 0 && map.column_of_field[field] != 0)
      throw CsvInputError(header.line, position, name, "the column " + name + " appears twice");
    if (field > 0) map.column_of_field[field] = position;
    map.field_of_column.push_back(field);
  }
  for (int f = 1; f <= kKeyFields; ++f)
    if (!map.has(f))
      throw CsvInputError(header.line, 0, std::string(kColumnNames[f]),
                          "the header has no column " + std::string(kColumnNames[f]) +
                              "; every wine needs one");
  return map;
}

bool is_blank_row(const csv::Record& row) {
  for (const auto& f : row.fields)
    if (!f.empty()) return false;
  return true;
}

WineRecord wine_from_row(const csv::Record& row, const ColumnMap& columns) {
  const auto width = columns.field_of_column.size();
  if (row.fields.size() != width)
    throw CsvInputError(row.line, 0, "",
                        "the row has " + std::to_string(row.fields.size()) + " values; the header has " +
                            std::to_string(width) + " columns");
  WineRecord wine;
  wine.status = 1;
  for (std::size_t k = 0; k < width; ++k) {
    const int field = columns.field_of_column[k];
    if (field == 0) continue;
    const int position = static_cast<int>(k) + 1;
    const std::string name(kColumnNames[field]);
    const std::string_view in = row.fields[k];
    std::string text;
    for (std::size_t i = 0; i < in.size();) {
      const auto cp = decode_utf8(in, i);
      if (!cp) throw CsvInputError(row.line, position, name, "the text is not valid UTF-8");
      if (*cp < 0x20 || *cp == 0x7F)
        throw CsvInputError(row.line, position, name,
                            "holds the control character " + code_point_name(*cp) +
                                "; a field is one line of text");
      if (*cp == '"')
        throw CsvInputError(row.line, position, name, "holds a double quote, which no field can hold");
      const auto code = cp437::from_unicode(*cp);
      if (!code) {
        std::string glyph;
        cp437::append_utf8(glyph, *cp);
        std::string why = "holds \"" + glyph + "\" (" + code_point_name(*cp) +
                          "), which code page 437 does not have";
        if (auto small = small_letter_of(*cp); small && cp437::from_unicode(*small)) {
          std::string s;
          cp437::append_utf8(s, *small);
          why += "; it has the small letter \"" + s + "\"";
        }
        throw CsvInputError(row.line, position, name, why);
      }
      char c = static_cast<char>(*code);
      // The keyboard gives capitals below field 19 (a-z only: accented letters stay).
      if (field < field::kSweetness && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      text += c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    wine[field] = std::move(text);
  }
  std::string& colour = wine[kColourCodeField];
  if (colour.empty()) {
    const std::string& type = wine[field::kType];
    if (type == "RED") colour = "1";
    else if (type == "WHITE") colour = "2";
    else if (type == "ROSE") colour = "3";
  }
  return wine;
}

std::vector<std::string> export_header() {
  return std::vector<std::string>(kColumnNames.begin(), kColumnNames.end());
}

std::vector<std::string> export_row(int number, const WineRecord& wine) {
  std::vector<std::string> row;
  row.reserve(kColumnNames.size());
  row.push_back(std::to_string(number));
  for (int f = 1; f <= kColourCodeField; ++f) {
    std::string text = wine[f];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text == "\\") text.clear();
    row.push_back(cp437::to_utf8(text));
  }
  return row;
}

}  // namespace corklore
