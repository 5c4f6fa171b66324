/*
 * Puts the wines of a cellar that have bottles into groups for one year, and counts the bottles
 * whose windows open or close in the years after it. ready_report does this work once; ready_text
 * and ready_data only lay out its result, as lines and as tables, so both show the same wines in
 * the same order. A Readiness value serves as index into the report's groups and into kGroups,
 * which ties the enum's order to the captions. Text stays in code page 437 except in ready_data,
 * which turns it into UTF-8.
 */
#include "tools/ready_report.h"

#include <algorithm>
#include <tuple>

#include "base/cp437.h"
#include "store/record_layout.h"
#include "tools/text_columns.h"
#include "tools/wine_json.h"
#include "tools/wine_values.h"

namespace corklore {

namespace {

constexpr int kForecastYears = 10;

struct GroupName {
  const char* key;
  const char* caption;
};
// Indexed by Readiness, so the entries must stand in the enum's order; an entry left out would
// shift the captions after it and leave null pointers at the end.
constexpr std::array<GroupName, kReadinessGroups> kGroups = {{
    {"past", "Past their drink-by year"},
    {"last_year", "Last year to drink"},
    {"ready", "Ready to drink"},
    {"not_yet", "Not yet ready"},
    {"no_window", "No window (neither year ready nor drink-by)"},
}};

// A missing year leaves its side empty: 2000 to 2010 gives "2000-2010", no drink-by "2000-", no
// year ready "-2010".
std::string window_text(const ReadyLine& l) {
  if (!l.year_ready && !l.drink_by) return "";
  return (l.year_ready ? std::to_string(*l.year_ready) : "") + "-" + (l.drink_by ? std::to_string(*l.drink_by) : "");
}

constexpr int kNoYear = 100000;

// Most urgent first: the wine that must go soonest, then the one ready longest.
bool more_urgent(const ReadyLine& a, const ReadyLine& b, Readiness group) {
  // A missing year counts as kNoYear and so sorts after real ones. Among ready wines drink-by 2016
  // comes before 2020 whatever their year ready; in kNotYet the year ready is compared first. The
  // wine number settles ties and alone orders the wines without a window.
  const auto key = [group](const ReadyLine& l) {
    const int ready = l.year_ready.value_or(kNoYear), drink = l.drink_by.value_or(kNoYear);
    return group == Readiness::kNotYet ? std::make_tuple(ready, drink, l.wine->number)
                                       : std::make_tuple(drink, ready, l.wine->number);
  };
  return key(a) < key(b);
}

struct Widths {
  std::size_t appellation, producer;
};

// Number, appellation, producer, vintage, bottles, bin and window share the line; the names
// take what the others leave.
Widths widths_for(int width) {
  // Number, vintage, bottles and bin take 4 each, a window such as 2000-2010 takes 9, and 6 blanks
  // stand between the seven columns: 31 in all.
  const int fixed = 4 + 4 + 4 + 4 + 9 + 6;
  // At width 80 the names share 49, appellation 25 and producer 24. The floor of 20 gives 11 and
  // 9, and keeps a small width from making a negative number that the cast would turn into a huge
  // one.
  const int names = std::max(20, width - fixed);
  return {static_cast<std::size_t>(names / 2 + 1), static_cast<std::size_t>(names - names / 2 - 1)};
}

std::string wine_line(const ReadyLine& l, const Widths& w) {
  const WineRecord& wine = *l.wine;
  return trimmed_line(
      right_in(std::to_string(wine.number), 4) + " " + left_in(wine[field::kAppellation], w.appellation) + " " +
      left_in(wine[field::kProducer], w.producer) + " " + left_in(wine[field::kVintage], 4) + " " +
      right_in(std::to_string(l.bottles), 4) + " " + left_in(wine[field::kBin], 4) + " " + window_text(l));
}

long long bottles_in(const std::vector<ReadyLine>& lines) {
  long long n = 0;
  for (const ReadyLine& l : lines) n += l.bottles;
  return n;
}

}  // namespace

Readiness readiness(std::optional<int> year_ready, std::optional<int> drink_by, int year) {
  if (!year_ready && !drink_by) return Readiness::kNoWindow;
  // A drink-by year reached or passed decides before the year ready is looked at: with year ready
  // 2018 and drink-by 2015, the year 2015 gives kLastYear, not kNotYet. After these two tests
  // drink-by is later than the year or absent.
  if (drink_by && *drink_by < year) return Readiness::kPast;
  if (drink_by && *drink_by == year) return Readiness::kLastYear;
  if (year_ready && *year_ready > year) return Readiness::kNotYet;
  return Readiness::kReady;
}

ReadyReport ready_report(const CellarWines& cellar, int year) {
  ReadyReport report;
  report.title = cellar.control.title;
  report.year = year;
  for (int y = year + 1; y <= year + kForecastYears; ++y) report.forecast.push_back({y, 0, 0});
  for (const WineRecord& wine : cellar.wines) {
    ReadyLine line{&wine, stored_bottles(wine[field::kQuantity]), stored_year(wine[field::kYearReady]),
                   stored_year(wine[field::kDrinkBy])};
    // A wine without bottles stops here, so it is in no group, no total and no forecast, only in
    // left_out.
    if (line.bottles == 0) {
      ++report.left_out;
      continue;
    }
    report.groups[static_cast<std::size_t>(readiness(line.year_ready, line.drink_by, year))].push_back(line);
    for (ReadyForecast& f : report.forecast) {
      // An empty optional equals no year, so a missing year adds nothing. The two tests are
      // independent: 6 bottles with year ready 2028 and drink-by 2030 add 6 to the opening of 2028
      // and 6 to the closing of 2030.
      if (line.year_ready == f.year) f.opening += line.bottles;
      if (line.drink_by == f.year) f.closing += line.bottles;
    }
  }
  for (int g = 0; g < kReadinessGroups; ++g) {
    auto& lines = report.groups[static_cast<std::size_t>(g)];
    std::stable_sort(lines.begin(), lines.end(), [g](const ReadyLine& a, const ReadyLine& b) {
      return more_urgent(a, b, static_cast<Readiness>(g));
    });
  }
  return report;
}

std::string ready_subject(int year) { return "Ready to drink in " + std::to_string(year); }

bool is_ready_subject(const std::string& subject) {
  const std::string stem = "Ready to drink in ";
  if (!subject.starts_with(stem) || subject.size() != stem.size() + 4) return false;
  return std::all_of(subject.begin() + static_cast<long>(stem.size()), subject.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> ready_text(const ReadyReport& report, int width) {
  const Widths w = widths_for(width);
  std::vector<std::string> out;
  long long bottles = 0;
  std::size_t wines = 0;
  for (const auto& g : report.groups) bottles += bottles_in(g), wines += g.size();
  out.push_back(report.title + ": " + ready_subject(report.year));
  std::string summary =
      counted(static_cast<long long>(wines), "wine", "wines") + ", " + counted(bottles, "bottle", "bottles");
  if (report.left_out > 0)
    summary += "; " + counted(report.left_out, "wine", "wines") + " without bottles (quantity 0) left out";
  out.push_back(summary + ".");
  out.emplace_back();
  out.push_back(trimmed_line(right_in("No.", 4) + " " + left_in("Appellation", w.appellation) + " " +
                             left_in("Producer", w.producer) + " Vint Btls Bin  Window"));
  for (int g = 0; g < kReadinessGroups; ++g) {
    const auto& lines = report.groups[static_cast<std::size_t>(g)];
    std::string caption = kGroups[static_cast<std::size_t>(g)].caption;
    if (g == static_cast<int>(Readiness::kPast)) caption += " (before " + std::to_string(report.year) + ")";
    if (g == static_cast<int>(Readiness::kLastYear)) caption += " (drink by " + std::to_string(report.year) + ")";
    if (g > 0) out.emplace_back();
    out.push_back(caption + ": " + counted(bottles_in(lines), "bottle", "bottles") +
                  (lines.empty() ? "" : ", " + counted(static_cast<long long>(lines.size()), "wine", "wines")));
    for (const ReadyLine& l : lines) out.push_back(wine_line(l, w));
  }
  out.emplace_back();
  out.push_back("Forecast: bottles whose window opens and closes");
  // Each head with its two blanks is 9 wide, the same width the counts are given below, so the
  // digits end under the last letter.
  out.push_back("  Year  Opening  Closing");
  for (const ReadyForecast& f : report.forecast)
    out.push_back("  " + std::to_string(f.year) + right_in(std::to_string(f.opening), 9) +
                  right_in(std::to_string(f.closing), 9));
  return out;
}

StructuredReport ready_data(const ReadyReport& report) {
  StructuredReport data;
  data.report = "ready";
  data.meta.emplace_back("title", Cell::of_text(cp437::to_utf8(report.title)));
  data.meta.emplace_back("year", Cell::of_int(report.year));
  long long bottles = 0, wines = 0;
  for (const auto& g : report.groups) bottles += bottles_in(g), wines += static_cast<long long>(g.size());
  data.meta.emplace_back("wine_count", Cell::of_int(wines));
  data.meta.emplace_back("bottle_count", Cell::of_int(bottles));
  data.meta.emplace_back("left_out", Cell::of_int(report.left_out));

  Table lines{"wines",
              {"group", "number", "appellation", "producer", "vintage", "bottles", "bin", "year_ready", "drink_by"},
              {}};
  Table groups{"groups", {"group", "title", "wines", "bottles"}, {}};
  const auto year_or_none = [](std::optional<int> y) { return y ? Cell::of_int(*y) : Cell::none(); };
  for (int g = 0; g < kReadinessGroups; ++g) {
    const auto& group = report.groups[static_cast<std::size_t>(g)];
    const std::string key = kGroups[static_cast<std::size_t>(g)].key;
    // Each group gets a row here even when it has no wines, while the wines table has rows only
    // for wines.
    groups.rows.push_back({Cell::of_text(key), Cell::of_text(kGroups[static_cast<std::size_t>(g)].caption),
                           Cell::of_int(static_cast<long long>(group.size())), Cell::of_int(bottles_in(group))});
    for (const ReadyLine& l : group) {
      const WineRecord& wine = *l.wine;
      lines.rows.push_back({Cell::of_text(key), Cell::of_int(wine.number),
                            Cell::of_text(cp437::to_utf8(wine[field::kAppellation])),
                            Cell::of_text(cp437::to_utf8(wine[field::kProducer])), year_cell(wine[field::kVintage]),
                            Cell::of_int(l.bottles), Cell::of_text(cp437::to_utf8(wine[field::kBin])),
                            year_or_none(l.year_ready), year_or_none(l.drink_by)});
    }
  }
  Table forecast{"forecast", {"year", "opening", "closing"}, {}};
  for (const ReadyForecast& f : report.forecast)
    forecast.rows.push_back({Cell::of_int(f.year), Cell::of_int(f.opening), Cell::of_int(f.closing)});
  data.tables = {std::move(lines), std::move(groups), std::move(forecast)};
  data.csv_tables = {"wines"};
  return data;
}

}  // namespace corklore
