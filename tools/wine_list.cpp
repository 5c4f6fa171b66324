/*
 * Picks, orders and prints the wines of a cellar. parse_vintage_filter and filter_value bring
 * typed text to the form the record stores, because passes() compares most fields as stored text.
 * list_wines then returns sorted pointers into the cellar it was given, and list_text lays them
 * out in columns. The pointers hold only as long as that cellar's wines stay where they are.
 */
#include "tools/wine_list.h"

#include <algorithm>
#include <tuple>

#include "base/cp437.h"
#include "base/letters.h"
#include "store/record_layout.h"
#include "tools/ready_report.h"
#include "tools/stored_values.h"
#include "tools/text_columns.h"
#include "tools/wine_values.h"

namespace corklore {

namespace {

// Stands for a missing year in sort keys: far above any four-digit year, so such wines come last,
// with kNone - 1 left for NV just before them.
constexpr int kNone = 1 << 30;

// A wine must meet every condition that is set. non_vintage wants NV and vintages turns it away,
// so with both set nothing passes.
bool passes(const WineRecord& w, const ListFilter& f) {
  using namespace field;
  if (f.type && w[kType] != *f.type) return false;
  if (f.country && w[kCountry] != *f.country) return false;
  if (f.region && w[kRegion] != *f.region) return false;
  if (f.bin && w[kBin] != *f.bin) return false;
  if (f.producer_prefix && !w[kProducer].starts_with(*f.producer_prefix)) return false;
  if (f.non_vintage && w[kVintage] != "NV") return false;
  if (f.vintages) {
    const auto year = w[kVintage] == "NV" ? std::nullopt : stored_year(w[kVintage]);
    if (!year || *year < f.vintages->first || *year > f.vintages->second) return false;
  }
  if (f.ready_in) {
    if (stored_bottles(w[kQuantity]) == 0) return false;
    const Readiness r = readiness(stored_year(w[kYearReady]), stored_year(w[kDrinkBy]), *f.ready_in);
    if (r != Readiness::kReady && r != Readiness::kLastYear) return false;
  }
  return true;
}

// Cents for sorting, the value first and then the price. stored_cents gives only amounts above
// zero, so -1 is below each of them; negated in the sort it becomes 1 and falls behind them all.
long long worth(const WineRecord& w) {
  if (const auto v = stored_cents(w[field::kValue])) return *v;
  return stored_cents(w[field::kPrice]).value_or(-1);
}

int year_or_none(const std::string& text) {
  if (text == "NV") return kNone - 1;
  return stored_year(text).value_or(kNone);
}

// A missing side stays empty: "1995-2005", "1995-" or "-2005". With four-digit years that is at
// most nine characters, the width list_text gives the column.
std::string window_text(const WineRecord& w) {
  const auto ready = stored_year(w[field::kYearReady]), drink = stored_year(w[field::kDrinkBy]);
  if (!ready && !drink) return "";
  return (ready ? std::to_string(*ready) : "") + "-" + (drink ? std::to_string(*drink) : "");
}

}  // namespace

// Leaves `sort` as it was when the name is unknown. Number order has no name here, so a caller
// gets it by setting it beforehand.
bool parse_list_sort(const std::string& name, ListSort& sort) {
  if (name == "producer") sort = ListSort::kProducer;
  else if (name == "vintage") sort = ListSort::kVintage;
  else if (name == "drink-by" || name == "drink_by") sort = ListSort::kDrinkBy;
  else if (name == "value") sort = ListSort::kValue;
  else return false;
  return true;
}

bool parse_vintage_filter(const std::string& text, ListFilter& filter) {
  std::string t = text;
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (t == "NV") {
    filter.non_vintage = true;
    return true;
  }
  // Without a dash both ends are the same year. The ends are expanded before they are compared, so
  // "90-05" is 1990 to 2005, while "2000-1990" is refused. "-2000" fails on its empty end, and a
  // second dash fails as no digit. The filter is written only after these checks.
  const auto dash = t.find('-');
  const std::string from = t.substr(0, dash), to = dash == std::string::npos ? from : t.substr(dash + 1);
  const auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(from) || !digits(to)) return false;
  const auto a = stored_year(from), b = stored_year(to);
  if (!a || !b || *a > *b) return false;
  filter.vintages = std::make_pair(*a, *b);
  return true;
}

std::optional<std::string> filter_value(int f, const std::string& utf8) {
  std::u32string typed;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The first byte tells how many follow; 4 marks a continuation byte, which cannot start a
    // character. For é, bytes C3 A9, one follows: C3 & 1F is 3, and (3 << 6) | 29 gives E9, all in
    // hex.
    const std::size_t extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 4;
    if (extra == 4 || i + extra >= utf8.size()) return std::nullopt;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    i += extra + 1;
    typed += cp;
  }
  // A filter is compared with stored values, so it takes the form the field stores.
  const std::optional<std::string> stored = stored_text(typed, letter_rule_for_field(f), 2 * typed.size());
  if (!stored) return std::nullopt;
  std::string text = *stored;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  std::string fault;
  if (f == field::kType || f == field::kCountry) text = stored_value(f, text, "", fault);
  return text;
}

std::vector<const WineRecord*> list_wines(const CellarWines& cellar, const ListFilter& filter, ListSort sort) {
  std::vector<const WineRecord*> out;
  for (const WineRecord& w : cellar.wines)
    if (passes(w, filter)) out.push_back(&w);
  using namespace field;
  // std::sort does not keep the order of equal items, so the wine number ends each key to make the
  // result repeatable. Computed keys need make_tuple, since std::tie only refers to objects that
  // already exist.
  const auto by = [sort](const WineRecord* a, const WineRecord* b) {
    switch (sort) {
      case ListSort::kNumber: return a->number < b->number;
      case ListSort::kProducer:
        return std::tie((*a)[kProducer], (*a)[kAppellation], (*a)[kVintage], a->number) <
               std::tie((*b)[kProducer], (*b)[kAppellation], (*b)[kVintage], b->number);
      case ListSort::kVintage:
        return std::make_tuple(year_or_none((*a)[kVintage]), a->number) <
               std::make_tuple(year_or_none((*b)[kVintage]), b->number);
      case ListSort::kDrinkBy:
        return std::make_tuple(stored_year((*a)[kDrinkBy]).value_or(kNone),
                               stored_year((*a)[kYearReady]).value_or(kNone),
                               a->number) < std::make_tuple(stored_year((*b)[kDrinkBy]).value_or(kNone),
                                                            stored_year((*b)[kYearReady]).value_or(kNone), b->number);
      case ListSort::kValue: return std::make_tuple(-worth(*a), a->number) < std::make_tuple(-worth(*b), b->number);
    }
    return false;
  };
  std::sort(out.begin(), out.end(), by);
  return out;
}

std::vector<std::string> list_text(const std::string& title, const std::vector<const WineRecord*>& wines, int width) {
  using namespace field;
  // Widths of number, vintage, bottles, bin, window and money, then the seven blanks between
  // columns, 42 in all. A width of 80 leaves 38 for the names: 20 for the appellation and 18 for
  // the producer. Changing a column in the lines below means changing this sum.
  const int fixed = 4 + 4 + 4 + 4 + 9 + 10 + 7;
  const int names = std::max(20, width - fixed);
  const auto appellation = static_cast<std::size_t>(names / 2 + 1),
             producer = static_cast<std::size_t>(names - names / 2 - 1);
  std::vector<std::string> out;
  bool at_price = false;
  out.push_back(title + ": " + counted(static_cast<long long>(wines.size()), "wine", "wines"));
  out.push_back(trimmed_line(right_in("No.", 4) + " " + left_in("Appellation", appellation) + " " +
                             left_in("Producer", producer) + " Vint " + right_in("Btls", 4) + " Bin  " +
                             left_in("Window", 9) + " " + right_in("Value ", 10)));
  for (const WineRecord* w : wines) {
    const auto value = stored_cents((*w)[kValue]);
    const auto price = stored_cents((*w)[kPrice]);
    // A blank or a star follows the amount, so the digits line up on the right either way.
    std::string money;
    if (value) money = money_text(*value) + " ";
    else if (price) money = money_text(*price) + "*", at_price = true;
    out.push_back(trimmed_line(right_in(std::to_string(w->number), 4) + " " + left_in((*w)[kAppellation], appellation) +
                               " " + left_in((*w)[kProducer], producer) + " " + left_in((*w)[kVintage], 4) + " " +
                               right_in((*w)[kQuantity], 4) + " " + left_in((*w)[kBin], 4) + " " +
                               left_in(window_text(*w), 9) + " " + right_in(money, 10)));
  }
  if (at_price) out.push_back("* no value stored: the price is shown.");
  return out;
}

}  // namespace corklore
