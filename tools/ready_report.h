#pragma once
// What to drink now: the wines that have bottles, in five groups by their drinking window in
// a given year, most urgent first, and a forecast of the windows that open and close in the
// ten years after it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/cellar_wines.h"
#include "tools/report_data.h"

namespace corklore {

enum class Readiness {
  kPast,      // drink-by year before the year
  kLastYear,  // drink-by year is the year
  kReady,     // year ready at or before the year, drink-by after it or none
  kNotYet,    // year ready after the year
  kNoWindow,  // neither year ready nor drink-by
};
inline constexpr int kReadinessGroups = 5;

Readiness readiness(std::optional<int> year_ready, std::optional<int> drink_by, int year);

struct ReadyLine {
  const WineRecord* wine = nullptr;
  int bottles = 0;
  std::optional<int> year_ready, drink_by;
};

struct ReadyForecast {
  int year = 0;
  long long opening = 0;  // bottles whose year ready is this year
  long long closing = 0;  // bottles whose drink-by year is this year
};

struct ReadyReport {
  std::string title;  // the wine file's title, code page 437
  int year = 0;
  int left_out = 0;  // wines without bottles
  std::array<std::vector<ReadyLine>, kReadinessGroups> groups;
  std::vector<ReadyForecast> forecast;  // the ten years after `year`
};

// `cellar` must outlive the report (its lines point at the wines).
ReadyReport ready_report(const CellarWines& cellar, int year);

// "Ready to drink in 2026": the report's name, and its section's subject.
std::string ready_subject(int year);
// True for a subject a ready report of any year gives its section.
bool is_ready_subject(const std::string& subject);

// The report as lines of at most `width` characters (code page 437), without line ends.
std::vector<std::string> ready_text(const ReadyReport& report, int width);

StructuredReport ready_data(const ReadyReport& report);

}  // namespace corklore
