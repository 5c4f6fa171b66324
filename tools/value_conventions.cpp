/*
 * Brings dates, amounts and HTML character references found in imported text into one plain form
 * each, by splitting at separators and counting digits. The date and amount readers answer in
 * three ways: a value, nothing for a form they do not know, or nothing with `problem` set where
 * choosing a reading would be a guess. `problem` is left untouched in the first two cases. An
 * amount first loses its currency signs, then its decimal mark is settled, its groups are checked,
 * and last it is fitted to the width.
 */
#include "tools/value_conventions.h"

#include <cstdio>
#include <vector>

#include "base/cp437.h"
#include "tools/digit_text.h"

namespace corklore {
namespace {

// A time of day after a date: 00:00, 00:00:00, 00:00:00.000.
bool is_time_of_day(std::string_view s) {
  // The fraction of a second is cut off unexamined; without a point, find gives npos and the whole
  // text is split.
  const auto parts = split(s.substr(0, s.find('.')), ':');
  if (parts.size() < 2 || parts.size() > 3) return false;
  for (auto p : parts)
    if (!all_digits(p, 1, 2)) return false;
  return true;
}

// The year is copied as text, so two digits stay two. The remainders hold month and day to two
// digits each, which keeps the formatted part within `out`: 3 and 5 give "03/05/".
std::string month_day_year(int month, int day, std::string_view year) {
  char out[16];
  std::snprintf(out, sizeof out, "%02d/%02d/", month % 100, day % 100);
  return out + std::string(year);
}

// The whole part of an amount: digits, or groups of three after the first, split by `mark`.
std::optional<std::string> whole_units(std::string_view s, char mark) {
  // "1,234,567" splits into 1, 234 and 567 and gives "1234567"; "12,34" fails because its second
  // group has two digits.
  const auto groups = split(s, mark);
  if (groups.size() == 1) return all_digits(s, 1, 12) ? std::optional<std::string>(s) : std::nullopt;
  if (!all_digits(groups[0], 1, 3)) return std::nullopt;
  std::string out(groups[0]);
  for (std::size_t g = 1; g < groups.size(); ++g) {
    if (!all_digits(groups[g], 3, 3)) return std::nullopt;
    out += groups[g];
  }
  return out;
}

std::string trimmed_of_signs(std::string_view s) {
  // Currency signs and codes a price may carry: $ € £, "EUR 12", "12 USD".
  static constexpr std::string_view kSigns[] = {"$", "\xE2\x82\xAC", "\xC2\xA3", " "};
  // Taking one sign off can lay another bare, so passes go on until one removes nothing: "EUR $12"
  // loses the code in the first pass and the $ in the second.
  bool changed = true;
  while (changed && !s.empty()) {
    changed = false;
    for (auto sign : kSigns) {
      if (s.starts_with(sign)) s.remove_prefix(sign.size()), changed = true;
      if (s.ends_with(sign)) s.remove_suffix(sign.size()), changed = true;
    }
    // The length test keeps s[3] and s[size - 4] inside the text. A code goes only together with
    // the blank beside it, so "EUR12" stays as it is.
    if (s.size() > 3) {
      const auto letters = [](std::string_view t) {
        return t.size() == 3 && t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
      };
      if (letters(s.substr(0, 3)) && s[3] == ' ') s.remove_prefix(4), changed = true;
      else if (letters(s.substr(s.size() - 3)) && s[s.size() - 4] == ' ') s.remove_suffix(4), changed = true;
    }
  }
  return std::string(s);
}

// The amount as a plain number; trailing zeros of the cents say nothing, and are dropped only
// where the field would be too narrow for them.
std::string plain_of(const std::string& whole, std::string fraction, std::size_t width) {
  // At width 6, "24.50" is kept, while "1234.50" has seven characters and becomes "1234.5". The
  // result can still be too wide; amount_in_file then rounds it.
  std::string plain = fraction.empty() ? whole : whole + "." + fraction;
  if (plain.size() <= width) return plain;
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? whole : whole + "." + fraction;
}

}  // namespace

std::optional<std::string> date_in_file(std::string_view text, const Conventions& conventions, std::string& problem) {
  // A spreadsheet's date-time: the time of day says nothing about a purchase.
  if (const auto blank = text.find_first_of(" T"); blank == 10 && is_time_of_day(text.substr(11)))
    text = text.substr(0, 10);
  // Year first here, day first in the dotted form below; both are passed on as month, day, year.
  // Digits are only counted, not held against a calendar.
  if (const auto iso = split(text, '-');
      iso.size() == 3 && all_digits(iso[0], 4, 4) && all_digits(iso[1], 1, 2) && all_digits(iso[2], 1, 2))
    return month_day_year(value_of(iso[1]), value_of(iso[2]), iso[0]);
  if (const auto dotted = split(text, '.'); dotted.size() == 3 && all_digits(dotted[0], 1, 2) &&
                                            all_digits(dotted[1], 1, 2) &&
                                            (all_digits(dotted[2], 2, 2) || all_digits(dotted[2], 4, 4)))
    return month_day_year(value_of(dotted[1]), value_of(dotted[0]), dotted[2]);
  const auto slashed = split(text, '/');
  if (slashed.size() != 3 || !all_digits(slashed[0], 1, 2) || !all_digits(slashed[1], 1, 2) ||
      !(all_digits(slashed[2], 2, 2) || all_digits(slashed[2], 4, 4)))
    return std::nullopt;
  const int first = value_of(slashed[0]), second = value_of(slashed[1]);
  DateOrder order = conventions.date_order;
  // Without a known order, 15/03/19 is reported rather than turned round, since 03/04/19 in the
  // same file would be read month first. Two numbers above 12 fit neither order and go on as month
  // first.
  if (order == DateOrder::kUnknown) {
    if (first > 12 && second <= 12) {
      problem =
          "is written day first; give --date-order dmy for a file of day-first dates (or mdy for "
          "month-first ones)";
      return std::nullopt;
    }
    order = DateOrder::kMonthFirst;
  }
  return order == DateOrder::kDayFirst ? month_day_year(second, first, slashed[2])
                                       : month_day_year(first, second, slashed[2]);
}

std::optional<Amount> amount_in_file(std::string_view text, const Conventions& conventions, std::size_t width,
                                     std::string& problem) {
  const std::string s = trimmed_of_signs(text);
  if (s.empty()) return std::nullopt;
  const char decimal = conventions.decimal_comma ? ',' : '.';
  const char thousands = conventions.decimal_comma ? '.' : ',';
  const auto last_point = s.rfind('.'), last_comma = s.rfind(',');
  std::optional<std::string> whole;
  std::string fraction;
  // Splits at the decimal mark, or takes the text as whole units when `at` is npos. A decimal mark
  // needs at least one digit after it, so "12." leaves `whole` empty, which means no amount.
  auto split_at = [&](std::size_t at, char group_mark) {
    whole = whole_units(std::string_view(s).substr(0, at), group_mark);
    fraction = at == std::string::npos ? std::string() : s.substr(at + 1);
    if (!all_digits(fraction, at == std::string::npos ? 0 : 1, 9)) whole.reset();
  };
  if (last_point != std::string::npos && last_comma != std::string::npos) {
    // Both marks: the last one is the decimal mark, whatever the file's convention.
    const bool comma_last = last_comma > last_point;
    // "1.234,50" has its comma last: the whole part "1.234" is grouped by points, the fraction is
    // "50", and the outcome is 1234.50.
    split_at(comma_last ? last_comma : last_point, comma_last ? '.' : ',');
  } else if (last_point == std::string::npos && last_comma == std::string::npos) {
    split_at(std::string::npos, thousands);
  } else {
    const char mark = last_point != std::string::npos ? '.' : ',';
    const std::size_t at = mark == '.' ? last_point : last_comma;
    const std::size_t after = s.size() - at - 1;
    // `at` is the last place of the mark and find gives the first; they differ only if the mark
    // occurs more than once, which a decimal mark cannot.
    const bool several = s.find(mark) != at;
    if (several || (mark == thousands && after == 3)) {
      split_at(std::string::npos, mark);  // 1,234,567 or, in its own convention, 1,234
    } else if (mark != decimal || after != 3) {
      split_at(at, thousands);  // 24.95; 24,95 is read as the decimal comma it can only be
    } else {
      // 1.234 where the point is the decimal mark: cents have two digits, so it may as well
      // be a thousands separator.
      split_at(std::string::npos, mark);
      // Only a text that also passes as grouped digits has two readings. Otherwise `whole` is
      // empty and the result is nothing, without a message.
      if (whole) {
        const std::string units = s.substr(0, at);
        problem = "can be read as " + units + "." + s.substr(at + 1) + " or as " + *whole +
                  (conventions.decimal_comma ? "; write the amount with a decimal comma or without a separator"
                                             : "; give --decimal-comma if the file writes 1.234,50, or write the "
                                               "amount without the separator");
        return std::nullopt;
      }
    }
  }
  if (!whole) return std::nullopt;
  Amount amount{plain_of(*whole, fraction, width)};
  if (amount.plain.size() > width && !fraction.empty()) {
    // Whole units, rounded half up: 1234.56 is 1235.
    std::string units = *whole;
    // The first digit of the fraction decides the rounding. The carry turns nines at the end into
    // zeros: 1299.56 becomes 1300, and 99999.95 runs out of digits to raise and gets a 1 in front,
    // 100000.
    if (fraction[0] >= '5') {
      std::size_t i = units.size();
      while (i > 0 && units[i - 1] == '9') units[--i] = '0';
      if (i == 0) units.insert(units.begin(), '1');
      else ++units[i - 1];
    }
    amount = {units, true};
  }
  return amount;
}

std::string decode_html_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  static constexpr std::pair<std::string_view, char32_t> kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                                                     {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto end = text.find(';', i);
    // The semicolon must stand within ten places of the &, which leaves at most nine characters
    // between them; the longest code point, &#x10FFFF;, fits.
    if (text[i] != '&' || end == std::string_view::npos || end - i > 10) {
      out += text[i++];
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    std::optional<char32_t> cp;
    if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view number = name.substr(hex ? 2 : 1);
      // The length limit above leaves at most eight decimal or seven hexadecimal digits, so `v`
      // cannot overflow.
      char32_t v = 0;
      bool ok = !number.empty();
      for (char c : number) {
        int d = is_digit(c) ? c - '0' : -1;
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) ok = false;
        else v = v * (hex ? 16 : 10) + static_cast<char32_t>(d);
      }
      // Zero, surrogates and numbers above 0x10FFFF are not decoded; such a reference stays in the
      // text as written.
      if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) cp = v;
    } else {
      for (const auto& [n, c] : kNamed)
        if (name == n) cp = c;
    }
    // Only the & is copied and the scan goes on right behind it, so in "&x&amp;" the second
    // reference is still decoded. Decoded output is not scanned again: "&amp;lt;" gives "&lt;".
    if (!cp) {
      out += text[i++];
      continue;
    }
    cp437::append_utf8(out, *cp);
    i = end + 1;
  }
  return out;
}

}  // namespace corklore
