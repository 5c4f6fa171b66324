#pragma once
// What the cellar is worth: bottles, cost (price x bottles), value (value x bottles, the price
// standing in where no value is stored) and the difference, per group and in total; the ten
// most valuable wines; the wines with neither price nor value.

#include <optional>
#include <string>
#include <vector>

#include "tools/cellar_wines.h"
#include "tools/report_data.h"

namespace corklore {

enum class ValueGrouping { kType, kCountry, kRegion, kVendor, kBin, kVintage };

// "type", "country", "region", "vendor", "bin", "vintage"; false for any other name.
bool parse_value_grouping(const std::string& name, ValueGrouping& grouping);
std::string grouping_name(ValueGrouping grouping);

struct ValueLine {
  const WineRecord* wine = nullptr;
  int bottles = 0;
  std::optional<long long> price;  // cents a bottle
  std::optional<long long> worth;  // cents a bottle: the value, else the price
  bool at_price = false;           // no value stored: the price stands in
  long long value() const { return worth.value_or(0) * bottles; }
};

struct ValueGroup {
  std::string key;  // code page 437; empty for wines without one
  int wines = 0;
  long long bottles = 0;
  long long cost = 0;        // cents, of the wines with a price
  long long value = 0;       // cents
  long long difference = 0;  // cents: value less cost, of the wines with a price
  int at_price = 0;          // wines valued at their price
};

struct ValueReport {
  std::string title;  // code page 437
  ValueGrouping grouping = ValueGrouping::kType;
  int left_out = 0;  // wines without bottles
  std::vector<ValueGroup> groups;
  ValueGroup total;
  std::vector<ValueLine> most_valuable;  // up to ten, most valuable first
  std::vector<ValueLine> unpriced;       // neither price nor value, in number order
  int without_price = 0;                 // wines with a value but no price (no cost counted)
};

// `cellar` must outlive the report.
ValueReport value_report(const CellarWines& cellar, ValueGrouping grouping);

inline constexpr const char* kValueSubject = "Cellar value";

// Lines of at most `width` characters (code page 437); `verbose` lists the unpriced wines.
std::vector<std::string> value_text(const ValueReport& report, int width, bool verbose);

StructuredReport value_data(const ValueReport& report);

}  // namespace corklore
