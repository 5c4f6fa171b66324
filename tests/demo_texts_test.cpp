// The demo's supplementary information speaks of the demo's own wines: how many come from
// each country and region, the wines without a vintage, the oldest and youngest vintages,
// when the wines to keep are ready, when the wines to drink young are past their best, and
// which wines a search for sweet ones finds. Each figure is checked here against the demo
// wine file as built, and against the words of the text that gives it, so that a change to
// either that makes them disagree fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "platform/disk.h"
#include "store/chain_heads.h"
#include "store/wine_file_set.h"

namespace corklore::test {
namespace {

const std::string kShare = std::string(CORKLORE_BUILD_DIR) + "/share/corklore";

// A demo wine as the texts speak of it.
struct DemoWine {
  std::string appellation, producer, vintage, type, country, region;
  int year_ready = 0, drink_by = 0;  // 0: none
  int sweetness = 0;
  int vintage_year() const { return vintage == "NV" ? 0 : static_cast<int>(numeric_value(vintage)); }
};

std::string trimmed(std::string text) {
  if (text.starts_with('\\')) text.erase(0, 1);  // the mark of an empty field
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::vector<DemoWine> demo_wines() {
  const std::unique_ptr<Disk> disk = make_real_disk();
  WineFileSet files(*disk, kShare, "DEMO");
  files.open();
  ChainHeads heads;
  files.load_chain_heads(heads);
  std::vector<DemoWine> wines;
  for (int n = 1; n <= heads.highest_number(); ++n) {
    WineRecord record;
    files.read_wine(n, record);
    if (record.status != 1) continue;
    const auto year = [&record](int field) {
      const std::string text = trimmed(record[field]);
      return text.empty() ? 0 : static_cast<int>(numeric_value(text));
    };
    wines.push_back({trimmed(record[1]), trimmed(record[2]), trimmed(record[3]), trimmed(record[4]), trimmed(record[5]),
                     trimmed(record[6]), year(15), year(17), year(19)});
  }
  files.close();
  return wines;
}

// The text of a supplement section as written, its blanks and line ends run together.
std::string section_text(const std::string& name) {
  std::ifstream in(std::string(CORKLORE_SOURCE_DIR) + "/data/demo_supplement/" + name, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::string words;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r';
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : c;
  }
  return words;
}

class DemoTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wines_ = new std::vector<DemoWine>(demo_wines()); }
  static void TearDownTestSuite() { delete wines_; }

  template <typename Predicate>
  static std::vector<DemoWine> where(Predicate wanted) {
    std::vector<DemoWine> out;
    std::copy_if(wines_->begin(), wines_->end(), std::back_inserter(out), wanted);
    return out;
  }
  static int count_of(const std::string& country, const std::string& region = "") {
    return static_cast<int>(where([&](const DemoWine& w) {
                              return w.country == country && (region.empty() || w.region == region);
                            }).size());
  }
  static void says(const std::string& section, const std::string& words) {
    EXPECT_NE(section_text(section).find(words), std::string::npos) << section << " says no longer: " << words;
  }

  static std::vector<DemoWine>* wines_;
};

std::vector<DemoWine>* DemoTexts::wines_ = nullptr;

TEST_F(DemoTexts, WinesPerCountry) {
  says("regions.txt",
       "The demo cellar holds 150 wines from fifteen countries. France leads with 58 wines, then the "
       "United States (23), Italy (20), Spain (9), Australia (9), Germany (7) and Portugal (7).");
  EXPECT_EQ(wines_->size(), 150u);
  std::set<std::string> countries;
  for (const DemoWine& w : *wines_) countries.insert(w.country);
  EXPECT_EQ(countries.size(), 15u);
  const std::map<std::string, int> leading = {{"FRANCE", 58},   {"USA", 23},    {"ITALY", 20},  {"SPAIN", 9},
                                              {"AUSTRALIA", 9}, {"GERMANY", 7}, {"PORTUGAL", 7}};
  for (const auto& [country, count] : leading) EXPECT_EQ(count_of(country), count) << country;
  for (const std::string& country : countries) {
    if (!leading.contains(country)) { EXPECT_LT(count_of(country), 7) << country << " would be among the leaders"; }
  }

  // The countries the form does not list, named as the text names them.
  says("regions.txt", "Countries that the form does not list (Argentina, Austria, Chile, Greece, Hungary, Lebanon)");
  const std::set<std::string> on_the_form = {"FRANCE",  "USA",      "AUSTRALIA",  "ITALY",   "SPAIN",
                                             "GERMANY", "PORTUGAL", "YUGOSLAVIA", "ROMANIA", "OTHER"};
  std::set<std::string> others;
  for (const std::string& country : countries)
    if (!on_the_form.contains(country)) others.insert(country);
  EXPECT_EQ(others, (std::set<std::string>{"ARGENTINA", "AUSTRIA", "CHILE", "GREECE", "HUNGARY", "LEBANON"}));
}

TEST_F(DemoTexts, WinesPerRegion) {
  says("regions.txt", "Bordeaux (15 wines)");
  says("regions.txt", "Burgundy (11)");
  says("regions.txt", "Rhône Valley (11)");
  says("regions.txt", "Loire (6), Alsace (3), Champagne (4), Beaujolais (3), Provence (3)");
  says("regions.txt", "Piedmont (7)");
  says("regions.txt", "Tuscany (6)");
  says("regions.txt", "Veneto (4)");
  says("regions.txt", "Napa Valley (9) and Sonoma County (5)");
  struct Region {
    const char* country;
    const char* region;
    int wines;
  };
  for (const Region& r : std::vector<Region>{{"FRANCE", "BORDEAUX", 15},
                                             {"FRANCE", "BURGUNDY", 11},
                                             {"FRANCE", "RHONE VALLEY", 11},
                                             {"FRANCE", "LOIRE VALLEY", 6},
                                             {"FRANCE", "ALSACE", 3},
                                             {"FRANCE", "CHAMPAGNE", 4},
                                             {"FRANCE", "BEAUJOLAIS", 3},
                                             {"FRANCE", "PROVENCE", 3},
                                             {"ITALY", "PIEDMONT", 7},
                                             {"ITALY", "TUSCANY", 6},
                                             {"ITALY", "VENETO", 4},
                                             {"USA", "NAPA VALLEY", 9},
                                             {"USA", "SONOMA COUNTY", 5}})
    EXPECT_EQ(count_of(r.country, r.region), r.wines) << r.region;

  // Portugal: one Douro red; the rest are port, Madeira and a Vinho Verde.
  says("regions.txt", "From Portugal: a Douro red, vintage and tawny port, Madeira and a Vinho Verde.");
  const auto reds = where([](const DemoWine& w) { return w.country == "PORTUGAL" && w.type == "RED"; });
  ASSERT_EQ(reds.size(), 1u);
  EXPECT_EQ(reds[0].region, "DOURO");
  says("regions.txt", "two sherries from Jerez");
  EXPECT_EQ(count_of("SPAIN", "JEREZ"), 2);
}

TEST_F(DemoTexts, VintagesFromTheOldestToTheYoungest) {
  says("vintages.txt",
       "The cellar runs from a 1928 vintage port to wines of 2023, with thirteen wines without a "
       "vintage (NV)");
  const auto nv = where([](const DemoWine& w) { return w.vintage == "NV"; });
  EXPECT_EQ(nv.size(), 13u);
  int oldest = 9999, youngest = 0;
  for (const DemoWine& w : *wines_) {
    if (w.vintage_year() == 0) continue;
    oldest = std::min(oldest, w.vintage_year());
    youngest = std::max(youngest, w.vintage_year());
  }
  EXPECT_EQ(oldest, 1928);
  EXPECT_EQ(youngest, 2023);

  // The old wines the text names, each in the cellar with its vintage.
  struct Old {
    const char* appellation;
    const char* vintage;
  };
  for (const Old& old : std::vector<Old>{{"VINTAGE PORT", "1928"},
                                         {"VINTAGE PORT", "1977"},
                                         {"VINTAGE PORT", "1985"},
                                         {"PAUILLAC", "1982"},
                                         {"PAUILLAC", "1990"},
                                         {"MARGAUX", "1986"},
                                         {"CABERNET SAUVIGNON", "1985"},
                                         {"BAROLO", "1989"},
                                         {"SAUTERNES", "1989"},
                                         {"RIESLING AUSLESE", "1990"}})
    EXPECT_EQ(
        where([&](const DemoWine& w) { return w.appellation == old.appellation && w.vintage == old.vintage; }).size(),
        1u)
        << old.appellation << " " << old.vintage;
}

TEST_F(DemoTexts, WinesToKeepAreReadyFiveToNineYearsOn) {
  says("vintages.txt",
       "Barolo, Brunello, Hermitage, Cornas, Amarone and Priorat of the 2010s want years in the "
       "bottle: their Year Ready on the inventory form, five to nine years after the vintage");
  for (const std::string keep :
       {"BAROLO", "BRUNELLO DI MONTALCINO", "HERMITAGE", "CORNAS", "AMARONE DELLA VALPOLICELLA", "PRIORAT"}) {
    const auto of_the_2010s = where([&](const DemoWine& w) {
      return w.appellation == keep && w.vintage_year() >= 2010 && w.vintage_year() <= 2019;
    });
    EXPECT_FALSE(of_the_2010s.empty()) << keep;
    for (const DemoWine& w : of_the_2010s) {
      EXPECT_GE(w.year_ready - w.vintage_year(), 5) << keep << " " << w.vintage;
      EXPECT_LE(w.year_ready - w.vintage_year(), 9) << keep << " " << w.vintage;
    }
  }
}

TEST_F(DemoTexts, WinesToDrinkYoungAreDrunkByTwoOrThreeYearsOn) {
  says("vintages.txt",
       "Beaujolais-Villages, Vinho Verde, Muscadet, Moscato d'Asti and the still rosés are at their "
       "best in their first two or three years: their Drink by on the inventory form is two or three "
       "years after the vintage.");
  const std::set<std::string> young = {"BEAUJOLAIS-VILLAGES", "VINHO VERDE", "MUSCADET SEVRE ET MAINE",
                                       "MOSCATO D'ASTI"};
  const auto drunk_young = where([&](const DemoWine& w) { return young.contains(w.appellation) || w.type == "ROSE"; });
  EXPECT_EQ(drunk_young.size(), young.size() + 5);  // and five still rosés
  for (const DemoWine& w : drunk_young) {
    SCOPED_TRACE(w.appellation + " " + w.vintage);
    EXPECT_GE(w.drink_by - w.vintage_year(), 2);
    EXPECT_LE(w.drink_by - w.vintage_year(), 3);
    EXPECT_LE(w.year_ready, w.drink_by);
  }
}

// Sweetness 1 to 2 (Very Sweet to Sweet) finds exactly the wines the text lists.
TEST_F(DemoTexts, ASearchForSweetWinesFindsTheListedOnes) {
  says("sweet.txt", "Search for Very Sweet to Sweet (1 to 2) to find these wines.");
  for (const char* listed :
       {"Sauternes", "Tokaji Aszú 5 puttonyos", "Riesling Spätlese, Auslese", "and Eiswein", "Vouvray",
        "Moscato d'Asti", "Muscat of Rutherglen", "Vintage and tawny port", "Madeira Malmsey", "Oloroso sherry"})
    says("sweet.txt", listed);
  std::set<std::string> sweet;
  for (const DemoWine& w : where([](const DemoWine& w) { return w.sweetness >= 1 && w.sweetness <= 2; }))
    sweet.insert(w.appellation);
  EXPECT_EQ(sweet, (std::set<std::string>{"SAUTERNES", "TOKAJI ASZU 5 PUTTONYOS", "RIESLING SPATLESE",
                                          "RIESLING AUSLESE", "RIESLING EISWEIN", "VOUVRAY", "MOSCATO D'ASTI", "MUSCAT",
                                          "VINTAGE PORT", "TAWNY PORT 20 YEARS", "MADEIRA MALMSEY", "OLOROSO"}));
  // The Muscat is the one from Rutherglen; the fino is dry.
  EXPECT_EQ(where([](const DemoWine& w) { return w.appellation == "MUSCAT"; }).at(0).region, "RUTHERGLEN");
  EXPECT_EQ(where([](const DemoWine& w) { return w.appellation == "FINO"; }).at(0).sweetness, 6);
}

}  // namespace
}  // namespace corklore::test
