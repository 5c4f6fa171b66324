/*
 * Adds up what a cellar's wines cost and are worth by a chosen grouping, and renders the result as
 * fixed-width text or as tables of data. One pass over the wines sorts out those without bottles
 * and adds each other wine to its group and to the total by the same function, so the groups sum
 * to the total. Both renderers work from that finished report, whose lines point at the cellar's
 * wine records instead of copying them. Money is counted in whole cents until it is formatted. The
 * text stays in code page 437, while the data tables convert stored text to UTF-8.
 */
#include "tools/value_report.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/cp437.h"
#include "store/record_layout.h"
#include "tools/text_columns.h"
#include "tools/wine_json.h"
#include "tools/wine_values.h"

namespace corklore {

namespace {

// value_text spells this number out in a heading, so the two have to change together.
constexpr std::size_t kMostValuable = 10;

struct GroupingName {
  ValueGrouping grouping;
  const char* name;
  int field;
  const char* heading;
};
// One row ties a grouping to its name, the record field its key is read from and its column
// heading. A grouping without a row here would be treated as type by named().
constexpr GroupingName kGroupings[] = {
    {ValueGrouping::kType, "type", field::kType, "Type"},
    {ValueGrouping::kCountry, "country", field::kCountry, "Country"},
    {ValueGrouping::kRegion, "region", field::kRegion, "Region"},
    {ValueGrouping::kVendor, "vendor", field::kVendor, "Vendor"},
    {ValueGrouping::kBin, "bin", field::kBin, "Bin"},
    {ValueGrouping::kVintage, "vintage", field::kVintage, "Vintage"},
};

const GroupingName& named(ValueGrouping g) {
  for (const GroupingName& n : kGroupings)
    if (n.grouping == g) return n;
  return kGroupings[0];
}

// Groups in the order a reader looks them up: by name, vintages by year with NV after them;
// the wines without a value for the grouping last.
auto group_order(ValueGrouping g, const std::string& key) {
  // Tuples compare from left to right, and false sorts before true, which puts the empty key last.
  // A vintage that stored_year cannot read gets 100000, behind any four-digit year. For other
  // groupings the year is 0 throughout and the key decides; as the last part, it also keeps
  // different keys in different groups.
  const bool none = key.empty();
  const int year = g == ValueGrouping::kVintage ? stored_year(key).value_or(100000) : 0;
  return std::make_tuple(none, year, key);
}

// A wine without a price adds to bottles and value but not to cost or difference, so a group's
// difference need not be value less cost. Two bottles with price 1000 and value 1500 plus one
// bottle worth 2000 without a price give value 5000, cost 2000 and difference 1000.
void add_to(ValueGroup& g, const ValueLine& l) {
  ++g.wines;
  g.bottles += l.bottles;
  g.value += l.value();
  if (l.price) {
    g.cost += *l.price * l.bottles;
    g.difference += l.value() - *l.price * l.bottles;
  }
  if (l.at_price) ++g.at_price;
}

// The blank takes the star's place, so marked and unmarked amounts line up on their last digit.
std::string marked_money(long long cents, bool marked) { return money_text(cents) + (marked ? "*" : " "); }

std::string group_line(const std::string& name, const ValueGroup& g, std::size_t name_width) {
  return trimmed_line(left_in(name, name_width) + " " + right_in(std::to_string(g.wines), 5) + " " +
                      right_in(std::to_string(g.bottles), 7) + " " + right_in(money_text(g.cost), 11) + " " +
                      right_in(marked_money(g.value, g.at_price > 0), 12) + " " +
                      right_in(money_text(g.difference), 11));
}

struct WineWidths {
  std::size_t appellation, producer;
};
WineWidths wine_widths(int width, int fixed) {
  // The names share what the fixed columns leave, but at least 20 characters, and the appellation
  // gets the larger part: width 80 with 40 fixed gives 21 and 19.
  const int names = std::max(20, width - fixed);
  return {static_cast<std::size_t>(names / 2 + 1), static_cast<std::size_t>(names - names / 2 - 1)};
}

std::string wine_start(const WineRecord& w, const WineWidths& ww) {
  return right_in(std::to_string(w.number), 4) + " " + left_in(w[field::kAppellation], ww.appellation) + " " +
         left_in(w[field::kProducer], ww.producer) + " " + left_in(w[field::kVintage], 4);
}

// The cells must stand in the order of `group_keys` in value_data. What the text shows as a star
// is a count of wines here.
Row group_row(const std::string& name, const ValueGroup& g) {
  return {Cell::of_text(name),
          Cell::of_int(g.wines),
          Cell::of_int(g.bottles),
          Cell::of_number(money_text(g.cost, false)),
          Cell::of_number(money_text(g.value, false)),
          Cell::of_number(money_text(g.difference, false)),
          Cell::of_int(g.at_price)};
}

}  // namespace

// `grouping` is written only on a match, so a default the caller has put there survives an unknown
// name.
bool parse_value_grouping(const std::string& name, ValueGrouping& grouping) {
  for (const GroupingName& n : kGroupings)
    if (name == n.name) {
      grouping = n.grouping;
      return true;
    }
  return false;
}

std::string grouping_name(ValueGrouping grouping) { return named(grouping).name; }

ValueReport value_report(const CellarWines& cellar, ValueGrouping grouping) {
  ValueReport report;
  report.title = cellar.control.title;
  report.grouping = grouping;
  report.total.key = "Total";
  const int key_field = named(grouping).field;
  // The map's key is the sort order itself, so walking it later gives the groups in reading order
  // without another sort.
  std::map<decltype(group_order(grouping, "")), ValueGroup> groups;
  std::vector<ValueLine> held;
  for (const WineRecord& wine : cellar.wines) {
    ValueLine line{&wine, stored_bottles(wine[field::kQuantity]), stored_cents(wine[field::kPrice]),
                   stored_cents(wine[field::kValue]), false};
    // A wine without bottles is only counted as left out: it enters no group and neither of the
    // lists.
    if (line.bottles == 0) {
      ++report.left_out;
      continue;
    }
    // The price has to step in before the tests below. After it, an empty `worth` means that both
    // are missing, and an empty `price` beside a `worth` means that the wine has a value of its
    // own.
    if (!line.worth && line.price) line.worth = line.price, line.at_price = true;
    if (!line.worth) report.unpriced.push_back(line);
    else if (!line.price) ++report.without_price;
    const std::string& key = wine[key_field];
    ValueGroup& g = groups[group_order(grouping, key)];
    g.key = key;
    add_to(g, line);
    add_to(report.total, line);
    // Unpriced wines have been counted in their group with value 0, but they do not compete for
    // the most valuable. Lines in `held` therefore have a `worth`, which both renderers
    // dereference without a test.
    if (line.worth) held.push_back(line);
  }
  for (auto& [order, g] : groups) report.groups.push_back(std::move(g));
  // The order goes by the value of all bottles held, so twelve at 20.00 come before one at 200.00.
  // Being stable, the sort leaves wines of equal value in cellar order.
  std::stable_sort(held.begin(), held.end(),
                   [](const ValueLine& a, const ValueLine& b) { return a.value() > b.value(); });
  if (held.size() > kMostValuable) held.resize(kMostValuable);
  report.most_valuable = std::move(held);
  return report;
}

std::vector<std::string> value_text(const ValueReport& report, int width, bool verbose) {
  std::vector<std::string> out;
  out.push_back(report.title + ": " + kValueSubject + " by " + grouping_name(report.grouping));
  // The total counts only wines that have bottles; those left out are named separately and not
  // included in it.
  std::string summary =
      counted(report.total.wines, "wine", "wines") + ", " + counted(report.total.bottles, "bottle", "bottles");
  if (report.left_out > 0)
    summary += "; " + counted(report.left_out, "wine", "wines") + " without bottles (quantity 0) left out";
  out.push_back(summary + ".");
  out.emplace_back();

  // 51 is the sum of the columns in group_line after the name: 5 + 7 + 11 + 12 + 11 characters and
  // five blanks. A width of 80 leaves 29 for the name.
  const std::size_t name_width = static_cast<std::size_t>(std::max(10, width - 51));
  // "Value " ends in a blank, so that the heading stands over the digits and not over the star.
  out.push_back(trimmed_line(left_in(named(report.grouping).heading, name_width) + " " + right_in("Wines", 5) + " " +
                             right_in("Bottles", 7) + " " + right_in("Cost", 11) + " " + right_in("Value ", 12) + " " +
                             right_in("Difference", 11)));
  for (const ValueGroup& g : report.groups) out.push_back(group_line(g.key.empty() ? "(none)" : g.key, g, name_width));
  out.push_back(group_line("Total", report.total, name_width));
  // The footnote appears exactly when some line carries a star, since the total counts the same
  // wines as the groups.
  if (report.total.at_price > 0)
    out.push_back("* " + counted(report.total.at_price, "wine has", "wines have") +
                  " no value stored: valued at the price.");
  if (report.without_price > 0)
    out.push_back(counted(report.without_price, "wine has", "wines have") +
                  " a value but no price: no cost and no difference counted.");

  out.emplace_back();
  out.push_back(report.most_valuable.size() == kMostValuable ? std::string("The ten most valuable wines")
                                                             : std::string("The most valuable wines"));
  // The fixed part is number, vintage, bottles, price each and value, then the six blanks between
  // seven columns: 40 in all.
  const WineWidths ww = wine_widths(width, 4 + 4 + 4 + 10 + 12 + 6);
  out.push_back(trimmed_line(right_in("No.", 4) + " " + left_in("Appellation", ww.appellation) + " " +
                             left_in("Producer", ww.producer) + " Vint " + right_in("Btls", 4) + " " +
                             right_in("Each", 10) + " " + right_in("Value ", 12)));
  for (const ValueLine& l : report.most_valuable)
    out.push_back(trimmed_line(wine_start(*l.wine, ww) + " " + right_in(std::to_string(l.bottles), 4) + " " +
                               right_in(money_text(*l.worth), 10) + " " +
                               right_in(marked_money(l.value(), l.at_price), 12)));
  if (report.most_valuable.empty()) out.push_back("  none");

  out.emplace_back();
  const std::size_t unpriced = report.unpriced.size();
  if (unpriced == 0) {
    out.push_back("Every wine has a price or a value.");
  } else {
    out.push_back(counted(static_cast<long long>(unpriced), "wine has", "wines have") + " neither price nor value" +
                  (verbose ? ":" : " (--verbose lists them)."));
    if (verbose) {
      const WineWidths uw = wine_widths(width, 4 + 4 + 4 + 3);
      for (const ValueLine& l : report.unpriced)
        out.push_back(trimmed_line(wine_start(*l.wine, uw) + " " + right_in(std::to_string(l.bottles), 4)));
    }
  }
  return out;
}

StructuredReport value_data(const ValueReport& report) {
  StructuredReport data;
  data.report = "value";
  data.meta.emplace_back("title", Cell::of_text(cp437::to_utf8(report.title)));
  data.meta.emplace_back("by", Cell::of_text(grouping_name(report.grouping)));
  data.meta.emplace_back("left_out", Cell::of_int(report.left_out));
  data.meta.emplace_back("without_price", Cell::of_int(report.without_price));
  const std::vector<std::string> group_keys = {"group", "wines",      "bottles",        "cost",
                                               "value", "difference", "valued_at_price"};
  Table groups{"groups", group_keys, {}};
  // An empty key stays empty in the data; only the text writes it as "(none)".
  for (const ValueGroup& g : report.groups) groups.rows.push_back(group_row(cp437::to_utf8(g.key), g));
  Table total{"total", group_keys, {group_row("Total", report.total)}, true};
  Table top{
      "most_valuable",
      {"rank", "number", "appellation", "producer", "vintage", "bottles", "value_each", "value", "valued_at_price"},
      {}};
  // Ranks follow the report's order, so wines of equal value get successive ranks rather than a
  // shared one.
  int rank = 0;
  for (const ValueLine& l : report.most_valuable) {
    const WineRecord& w = *l.wine;
    top.rows.push_back({Cell::of_int(++rank), Cell::of_int(w.number),
                        Cell::of_text(cp437::to_utf8(w[field::kAppellation])),
                        Cell::of_text(cp437::to_utf8(w[field::kProducer])), year_cell(w[field::kVintage]),
                        Cell::of_int(l.bottles), Cell::of_number(money_text(*l.worth, false)),
                        Cell::of_number(money_text(l.value(), false)), Cell::of_bool(l.at_price)});
  }
  Table unpriced{"unpriced", {"number", "appellation", "producer", "vintage", "bottles"}, {}};
  for (const ValueLine& l : report.unpriced) {
    const WineRecord& w = *l.wine;
    unpriced.rows.push_back({Cell::of_int(w.number), Cell::of_text(cp437::to_utf8(w[field::kAppellation])),
                             Cell::of_text(cp437::to_utf8(w[field::kProducer])), year_cell(w[field::kVintage]),
                             Cell::of_int(l.bottles)});
  }
  data.tables = {std::move(groups), std::move(total), std::move(top), std::move(unpriced)};
  // These are the two tables built with the same columns; the other two have columns of their own.
  data.csv_tables = {"groups", "total"};
  return data;
}

}  // namespace corklore
