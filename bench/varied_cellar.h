#pragma once
// A cellar of 9,999 varied wines for the benchmarks that compare with other stores: 800
// producers whose names begin with one of 15 prefixes shared by many ("CHATEAU ", "DOMAINE ",
// ...), so a producer-prefix search walks a long bucket; some 200 appellations over most
// letters; vintages 1930..2028 and NV; every type and country, OTHER included; 60 regions.
// The same rows, as CSV text with a header row, are what `winefile import` takes.

#include <random>
#include <string>
#include <vector>

#include "store/record_layout.h"
#include "tools/csv.h"
#include "tools/wine_csv.h"

namespace corklore::bench {

inline constexpr int kVariedWines = kMaxWineNumber;

inline const std::vector<std::string>& producer_prefixes() {
  static const std::vector<std::string> prefixes = {"CHATEAU ", "DOMAINE ", "BODEGAS ", "CASTELLO ", "WEINGUT ",
                                                    "QUINTA ",  "TENUTA ",  "CAVE ",    "MAISON ",   "CLOS ",
                                                    "CANTINA ", "ESTATE ",  "VINEDOS ", "PODERE ",   "SCHLOSS "};
  return prefixes;
}

// One row per wine: the 42 field values, field 1 first.
inline std::vector<std::vector<std::string>> varied_rows(int count = kVariedWines) {
  static const char* const kSyllables[] = {"MA", "MO", "LA",  "RO",  "BE",  "SA", "VI",  "TA", "NE",  "CO",
                                           "DU", "PI", "GRA", "FON", "MER", "LU", "CHE", "AR", "VAL", "SO"};
  static const char* const kTypes[] = {"RED", "RED", "WHITE", "WHITE", "ROSE", "SPARKLING", "OTHER"};
  static const char* const kCountries[] = {"FRANCE",  "FRANCE",   "USA",        "AUSTRALIA", "ITALY", "SPAIN",
                                           "GERMANY", "PORTUGAL", "YUGOSLAVIA", "ROMANIA",   "CHILE"};
  static const char* const kRegionWords[] = {"VALLEY", "COAST", "HILLS", "RIVER", "PLATEAU", "SLOPES"};
  std::mt19937 rng(1999);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto word = [&](int syllables) {
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[pick(20)];
    return w;
  };

  std::vector<std::string> producers;
  for (int p = 0; p < 800; ++p)
    producers.push_back((producer_prefixes()[p % 15] + word(2 + pick(2)) + " " + word(2)).substr(0, 31));
  std::vector<std::string> appellations;
  for (int a = 0; a < 200; ++a)
    appellations.push_back(std::string(1, static_cast<char>('A' + pick(26))) + word(2 + pick(3)));
  std::vector<std::string> regions;
  for (int r = 0; r < 60; ++r) regions.push_back((word(2) + " " + kRegionWords[r % 6]).substr(0, 20));

  std::vector<std::vector<std::string>> rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> f(kColourCodeField);
    auto set = [&](int field, std::string value) { f[field - 1] = std::move(value); };
    set(1, appellations[pick(200)]);
    set(2, producers[pick(800)]);
    set(3, pick(20) == 0 ? "NV" : std::to_string(pick(10) == 0 ? 1930 + pick(99) : 1960 + pick(63)));
    const std::string type = kTypes[pick(7)];
    set(4, type);
    set(5, kCountries[pick(11)]);
    set(6, regions[pick(60)]);
    set(7, pick(3) == 0 ? "" : "VENDOR " + word(2));
    char date[9];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", 1 + pick(12), 1 + pick(28), pick(100));
    set(8, date);
    set(9, std::to_string(5 + pick(200)) + ".00");
    set(10, std::to_string(5 + pick(400)) + ".50");
    set(11, std::to_string(1 + pick(24)));
    set(12, std::string(1, static_cast<char>('A' + pick(6))) + std::to_string(1 + pick(99)));
    set(13, pick(4) == 0 ? "DINNER WITH FRIENDS" : "");
    set(14, pick(2) == 0 ? "ROAST LAMB" : "");
    set(15, std::to_string(1990 + pick(40)));
    set(16, pick(2) == 0 ? "1:00" : "");
    set(17, std::to_string(2000 + pick(40)));
    set(18, std::to_string(pick(21)));
    set(19, std::to_string(1 + pick(6)));
    set(35, pick(3) == 0 ? "Ripe fruit, fine tannins." : "");
    set(42, type == "WHITE" ? "2" : type == "ROSE" ? "3" : "1");
    rows.push_back(std::move(f));
  }
  return rows;
}

// The rows as `winefile import` takes them: a header row, then one row per wine.
inline std::string varied_csv(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> header(kColumnNames.begin() + 1, kColumnNames.end());
  std::string text = csv::format_record(header);
  for (const auto& row : rows) text += csv::format_record(row);
  return text;
}

}  // namespace corklore::bench
