/*
 * Builds the column help from the field tables in two layouts, plain text and manual page. Both
 * table functions walk the fields from 0, the wine number, and take the wording from column_form()
 * and column_codes(), so a change of wording there reaches both.
 */
#include "tools/column_help.h"

#include <vector>

#include "index/names.h"
#include "store/record_layout.h"
#include "tools/wine_checks.h"
#include "tools/wine_csv.h"

namespace corklore {
namespace {

constexpr std::string_view kDate = "a date MM/DD/YY (YYYY-MM-DD and MM/DD/YYYY are taken)";
constexpr std::string_view kAmount = "an amount above 0 (\"$\", thousands separators and a decimal comma are taken)";
constexpr std::string_view kBreathe = "a breathing time hh:mm, :45 or 2 (hours), or 0";

// Entry 0 of the table is skipped, as codes start at 1. The remainder keeps a code to one digit,
// so a tenth entry would be shown as 0.
std::string names(std::string_view numbered_from, const auto& table, std::size_t last) {
  std::string out;
  for (std::size_t i = 1; i <= last; ++i) {
    if (i > 1) out += ", ";
    out += std::to_string(i % 10) + " " + std::string(table[i]);
  }
  return std::string(numbered_from) + out;
}

// Breaks `text` at blanks so that no line passes column 79: the first line starts with
// `first`, the others with `indent` blanks.
std::string wrapped(const std::string& first, const std::string& text, int indent) {
  std::string out, line = first;
  const std::size_t start = first.size();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    // A code's digit stays on the line of its word.
    if (end < text.size() && end - at == 1 && text[at] >= '0' && text[at] <= '9') {
      end = text.find(' ', end + 1);
      if (end == std::string::npos) end = text.size();
    }
    const std::string word = text.substr(at, end - at);
    // A fresh line holds only its prefix. It takes the word without a blank and however long it
    // is; otherwise an overlong word would leave a line of nothing but the prefix above it.
    const bool fresh = out.empty() ? line.size() == start : line.size() == static_cast<std::size_t>(indent);
    if (!fresh && line.size() + 1 + word.size() > 79) {
      out += line + "\n";
      line = std::string(indent, ' ');
    } else if (!fresh) {
      line += ' ';
    }
    line += word;
    at = end + 1;
  }
  out += line + "\n";
  return out;
}

// Text as roff prints it: backslashes and hyphens as themselves, and no line taken for a
// request.
std::string roff_text(const std::string& text) {
  // The leading \& prints nothing but keeps a period or an apostrophe from standing first on the
  // line. It is added once, so the text must be a single line.
  std::string out = "\\&";
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

}  // namespace

std::string column_form(int f) {
  using namespace field;
  switch (f) {
    case 0: return "the wine number 1-9999 (export writes it; import reads it with --keep-numbers only)";
    case kAppellation: return "required: a letter, then a letter or a blank (stored in capitals)";
    case kProducer: return "required: as the appellation";
    case kVintage: return "required: a four-digit year, or NV";
    case kType: return "required: RED, WHITE, ROSE, SPARKLING or another word";
    case kCountry: return "required: a country's name";
    case kRegion: return "required: a word, not a number";
    case kPurchaseDate:
    case kTastingDate: return std::string(kDate);
    case kPrice:
    case kValue: return std::string(kAmount);
    case kQuantity: return "the number of bottles (text)";
    case kYearReady: return "a year from 1900 on";
    case kDrinkBy: return "a year from 1980 on";
    case kBreatheTime:
    case kTastingBreatheTime: return std::string(kBreathe);
    case kRating: return "0 to 99 (recommended scale 0-20)";
    case kAftertaste: return "seconds";
    case kColourCode:
      return "the colour: 1 red, 2 white, 3 rose, or the word; left out, from a type RED, WHITE or ROSE";
  }
  // Reached by fields without a case above: first the groups given by ranges, then plain text for
  // the rest.
  if (f == kSweetness || (f >= kFirstDescriptor && f <= kLastDescriptor)) return "the digit of a word, or the word";
  if (f >= kFirstScore && f <= kLastScore)
    return "a score, one digit from 0 to its maximum in the control file (new files: 4, 5, 6, 5)";
  return "text";
}

std::string column_codes(int f) {
  using namespace field;
  if (f == kType) return names("codes ", kTypeNames, 4);
  if (f == kCountry) return names("codes ", kCountryNames, 9);
  // Has to stand before the range test below, which includes this field and would ask for its
  // words without a colour.
  if (f == kFirstDescriptor)
    return "red: " + word_list(f, "1") + "; white: " + word_list(f, "2") + "; rose: " + word_list(f, "3");
  if (f == kSweetness || (f >= kFirstDescriptor && f <= kLastDescriptor)) return word_list(f, "");
  return "";
}

std::string column_table(int indent) {
  std::string out;
  for (int f = 0; f <= kColourCodeField; ++f) {
    std::string head(indent, ' ');
    head += std::string(kColumnNames[f]);
    // Pads the name to a fixed column but leaves at least one blank after a long one. With an
    // indent of 2, a name of 8 letters is padded to 23; the width and its blanks bring the form to
    // column 28, counted from 0.
    head.resize(std::max<std::size_t>(head.size() + 1, indent + 21), ' ');
    const std::string width = f == 0 ? "4" : std::to_string(kFieldWidth[f]);
    // The width is set flush right in three places, so it may have at most three digits; a fourth
    // would make the unsigned subtraction wrap.
    head += std::string(3 - width.size(), ' ') + width + "  ";
    // The form and the codes run on below, aligned under the form.
    const int under = static_cast<int>(head.size());
    out += wrapped(head, column_form(f), under);
    if (const std::string codes = column_codes(f); !codes.empty())
      out += wrapped(std::string(under, ' '), codes, under);
  }
  return out;
}

std::string column_table_roff() {
  std::string out = ".TS\nl r lw(42).\n";
  for (int f = 0; f <= kColourCodeField; ++f) {
    const std::string width = f == 0 ? "4" : std::to_string(kFieldWidth[f]);
    // T{ and T} enclose a text block, which lets the form wrap inside its 42-wide column; T} must
    // start its own line.
    out += roff_text(std::string(kColumnNames[f])) + "\t" + width + "\tT{\n" + roff_text(column_form(f)) + "\n";
    if (const std::string codes = column_codes(f); !codes.empty()) out += ".br\n" + roff_text(codes) + "\n";
    out += "T}\n";
  }
  return out + ".TE\n";
}

}  // namespace corklore
