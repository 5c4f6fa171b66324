// The searching loop prepares a candidate only in the fields its criteria name (the early end
// looks at the own field only when that has a criterion) and prepares the whole wine only once
// it is shown. Over seeded random wines and criteria of every kind this must decide every
// candidate exactly as preparing all 19 fields first would: the same early end, the same match,
// and a shown wine prepared whole. The wholly prepared wine here comes the other way round: the
// record read whole, then prepared in memory.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "forms/date_entry.h"
#include "index/buckets.h"
#include "index/names.h"
#include "index/walk.h"
#include "base/number_text.h"
#include "search/display_preparation.h"
#include "search/matching.h"
#include "search/wine_search.h"
#include "store/record_layout.h"
#include "testing/dice.h"
#include "testing/recording_printer.h"
#include "testing/temp_dir.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"

namespace corklore::test {
namespace {

using Texts = std::vector<std::string_view>;

// Sample texts per field: real values, neighbours that sort just before or after them, lower
// case, and numbers, dates and times that are odd or cut short.
const std::array<Texts, 20> kSamples = {{
    {},
    {"BORDEAUX", "BORDEAUX SUPERIEUR", "BOURGOGNE", "BURGUNDY", "BAROLO", "CHABLIS", "CHAMPAGNE", "CABERNET SAUVIGNON",
     "RIOJA", "PORT", "B", "BO", "bordeaux", "ZINFANDEL"},
    {"CHATEAU MARSAN", "CHATEAU ANDRON", "CHATEAU", "CHATEAUX", "CLOS DU PUY", "DOMAINE VERNAY", "HILL CREST",
     "MAISON ROCHE", "CONTI", "C", "chateau marsan", "A"},
    {"NV", "1982", "1985", "1990", "85", "19", "0", "-12", "1985X", "N", "NV1", "nv", "2028", "1931", " 198", "NV "},
    {"RED", "WHITE", "ROSE", "SPARKLING", "OTHER", "RE", "REDS", "DESSERT", "red", "OTHERS", "R"},
    {"FRANCE", "USA", "AUSTRALIA", "ITALY", "SPAIN", "GERMANY", "PORTUGAL", "YUGOSLAVIA", "ROMANIA", "OTHER", "FR",
     "NEW ZEALAND", "usa", "FRANCES"},
    {"PAUILLAC", "COTE DE NUITS", "NAPA VALLEY", "RIOJA ALTA", "MEDOC", "HAUT MEDOC", "medoc", "ALTA"},
    {"CORNER SHOP", "WINE SHOP ON MAIN", "AUCTION", "SHOP", "corner shop"},
    {"03/15/88", "12/31/99", "01/01/00", "06/30/29", "07/04/30", "00/00/00", "13/45/88", "1/2/3", "03/15", "AB/CD/EF",
     "  /  /  ", "03/15/8"},
    {"12.50", "0", "-5", "1E3", "12AB", "AB", ".5", "+3", "999999", "1.5.3", "  7", "12.5"},
    {"40", "0", "-5", "12.50", "7A", "x", ".25", "100000", "  40"},
    {"6", "0", "12", "-1", "1.5", "99", "A", " 6"},
    {"A1", "A12", "B", "a1", "A 1", "12", "A"},
    {"DINNER WITH FRIENDS", "BIRTHDAY", "DINNER", "XMAS", "dinner"},
    {"LAMB", "ROAST LAMB", "CHEESE", "FISH AND CHIPS", "lamb"},
    {"1988", "1990", "1992", "88", "0", "NOW", "-1", " 199"},
    {"1:30", ":45", "2", "1:", "abc", "10:0", "0:30", "0", "1:60", "2:5", "-1", ":"},
    {"1989", "1990", "1995", "95", "0", "NEVR", "-1"},
    {"17", "0", "99", "5", "1A", "AB", "-3"},
    {"0", "1", "2", "5", "9", "A", "-"},
}};

std::string lower_some(Dice& dice, std::string text) {
  for (char& c : text)
    if (dice.one_in(2)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string number_text(Dice& dice) {
  std::string text = std::to_string(static_cast<int>(dice.below(4000)) - 500);
  if (dice.one_in(3)) text += "." + std::to_string(dice.below(100));
  return text;
}

// A stored value of field f: empty, blanks, an empty-field mark before text, a sample (maybe
// changed), or a number; never wider than the field.
std::string random_value(Dice& dice, int f) {
  const std::size_t width = static_cast<std::size_t>(kFieldWidth[f]);
  std::string value;
  switch (dice.below(13)) {
    case 0: break;
    case 1: value.assign(1 + dice.below(width), ' '); break;
    case 2: value = "\\" + std::string(dice.pick(kSamples[f])); break;
    case 3: value = number_text(dice); break;
    case 4: value = lower_some(dice, std::string(dice.pick(kSamples[f]))); break;
    case 5: value = std::string(dice.pick(kSamples[f])) + std::string(dice.below(3), ' ') + "X"; break;
    case 6: value = std::string(dice.below(3), ' ') + std::string(dice.pick(kSamples[f])); break;
    case 7: value.assign(width, static_cast<char>('A' + dice.below(26))); break;
    case 8: {
      // Bytes the forms never type but a file may hold: tabs, NULs, code-page letters.
      static const std::string kBytes{"Aa 9\\/:.-\t\x82\xff\0", 13};
      for (std::size_t i = 1 + dice.below(width); i > 0; --i) value += kBytes[dice.below(kBytes.size())];
      break;
    }
    default: value = dice.pick(kSamples[f]); break;
  }
  if (value.size() > width) value.resize(width);
  return value;
}

struct StoredWine {
  int status = 1;
  std::array<std::string, 20> text;  // fields 1..19 as written
};

StoredWine random_wine(Dice& dice) {
  StoredWine wine;
  wine.status = dice.one_in(15) ? 0 : 1;
  for (int f = 1; f <= kInventoryFields; ++f) wine.text[f] = random_value(dice, f);
  return wine;
}

// A piece of `source`: from its start for the begins-with fields, from anywhere for the others.
std::string piece_of(Dice& dice, const std::string& source, bool from_start) {
  if (source.empty()) return "";
  const std::size_t at = from_start ? 0 : dice.below(source.size());
  const std::size_t length = 1 + dice.below(source.size() - at);
  return source.substr(at, length);
}

// A text criterion on field f: most often taken from a wine of the cellar (the candidate's own
// or another's, prepared as matching sees it), sometimes a sample, a name or a stray text.
std::string text_criterion(Dice& dice, int f, const WineRecord& near, bool from_start) {
  std::string criterion;
  switch (dice.below(8)) {
    case 0: criterion = dice.pick(kSamples[f]); break;
    case 1:
      if (f == field::kType) criterion = kTypeNames[1 + dice.below(5)];
      else if (f == field::kCountry) criterion = kCountryNames[1 + dice.below(10)];
      else criterion = lower_some(dice, std::string(dice.pick(kSamples[f])));
      break;
    case 2: criterion = near[f] + (dice.one_in(2) ? " " : "A"); break;
    case 3: criterion = " "; break;
    default: criterion = piece_of(dice, near[f], from_start); break;
  }
  if (criterion.empty()) criterion = dice.pick(kSamples[f]);
  return criterion;
}

// Bounds about `value`: tight, loose, only one side, turned round, or anywhere.
void bounds_about(Dice& dice, double value, double& low, double& high) {
  static const std::vector<double> kSteps = {0, 0, 0.5, 1, 3, 100};
  switch (dice.below(6)) {
    case 0: low = high = value; break;
    case 1: low = value - dice.pick(kSteps), high = value - dice.pick(kSteps); break;
    case 2: low = value + dice.pick(kSteps), high = value + dice.pick(kSteps); break;
    case 3: low = numeric_value(number_text(dice)), high = low + dice.pick(kSteps); break;
    default: low = value - dice.pick(kSteps), high = value + dice.pick(kSteps); break;
  }
}

// Criteria as the criteria entry could leave them, or stranger; `near` is a wholly prepared
// wine of the cellar that the criteria are drawn about, so that many of them match. Every range
// has bounds, whether or not its field has a criterion: the bounds in memory outlive the entry
// that set them, and a field whose criterion was left empty keeps the old ones.
Criteria random_criteria(Dice& dice, const WineRecord& near) {
  Criteria c;
  RangeBounds& b = c.bounds;
  const auto value = [&](int f) { return numeric_value(near[f]); };
  bounds_about(dice, value(field::kVintage), b.vintage_low, b.vintage_high);
  bounds_about(dice, day_number(near[field::kPurchaseDate]), b.date_low, b.date_high);
  bounds_about(dice, value(field::kPrice), b.price_low, b.price_high);
  bounds_about(dice, value(field::kValue), b.value_low, b.value_high);
  bounds_about(dice, value(field::kQuantity), b.quantity_low, b.quantity_high);
  bounds_about(dice, value(field::kRating), b.rating_low, b.rating_high);
  bounds_about(dice, value(field::kSweetness), b.sweetness_low, b.sweetness_high);

  static const std::vector<std::size_t> kOneIn = {1, 2, 4, 10};
  const std::size_t one_in = dice.pick(kOneIn);  // how thickly the fields are given
  for (int f = 1; f <= kInventoryFields; ++f) {
    if (!dice.one_in(one_in)) continue;
    std::string& text = c.text[f];
    switch (f) {
      case field::kAppellation:
      case field::kProducer:
      case field::kType:
      case field::kCountry:
      case field::kBin: text = text_criterion(dice, f, near, true); break;
      case field::kRegion:
      case field::kVendor:
      case field::kOccasion:
      case field::kFood: text = text_criterion(dice, f, near, false); break;
      case field::kVintage: text = dice.one_in(4) ? "NV" : dice.pick(kSamples[f]); break;
      case field::kPurchaseDate:
      case field::kSweetness: text = dice.pick(kSamples[f]); break;
      case field::kPrice:
      case field::kValue: text = "$" + number_text(dice); break;
      case field::kQuantity:
      case field::kRating: text = number_text(dice); break;
      case field::kYearReady:
      case field::kDrinkBy:
        if (dice.one_in(2)) text = std::to_string(static_cast<int>(value(f)) + static_cast<int>(dice.below(3)) - 1);
        else text = dice.one_in(2) ? std::string(dice.pick(kSamples[f])) : number_text(dice);
        break;
      case field::kBreatheTime:
        text = dice.one_in(2) ? std::string(dice.pick(kSamples[f])) : piece_of(dice, near[f], true);
        if (text.empty()) text = "1:00";
        break;
    }
  }
  // As the criteria entry turns the Breathe Time criterion into the limit.
  const std::string& breathe = c.text[field::kBreatheTime];
  c.breathe_limit = breathe.empty() ? 0 : breathing_time_hours(breathe);
  return c;
}

// A text between quotes, with bytes outside printable ASCII as \xNN.
std::string in_quotes(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "\"";
}

std::string quoted_fields(const std::array<std::string, 20>& text) {
  std::ostringstream out;
  for (int f = 1; f <= kInventoryFields; ++f)
    if (!text[f].empty()) out << "\n    " << f << " " << in_quotes(text[f]);
  return out.str();
}

std::string describe(const StoredWine& wine, const Criteria& c, int order) {
  std::ostringstream out;
  const RangeBounds& b = c.bounds;
  out << "order " << order << "\n  wine, status " << wine.status << ", fields as written:" << quoted_fields(wine.text)
      << "\n  criteria:" << quoted_fields(c.text) << "\n  bounds: vintage " << b.vintage_low << ".." << b.vintage_high
      << " date " << b.date_low << ".." << b.date_high << " price " << b.price_low << ".." << b.price_high << " value "
      << b.value_low << ".." << b.value_high << " quantity " << b.quantity_low << ".." << b.quantity_high << " rating "
      << b.rating_low << ".." << b.rating_high << " sweetness " << b.sweetness_low << ".." << b.sweetness_high
      << " breathe limit " << c.breathe_limit;
  return out.str();
}

const char* step_name(SearchStep step) {
  switch (step) {
    case SearchStep::ShowWine: return "shown";
    case SearchStep::NotFound: return "walk ended";
    case SearchStep::NextCandidate: return "passed over";
    default: return "another step";
  }
}

// A real set "PROP" of random wines, and a search session over it whose current wine buffer
// goes from candidate to candidate as in the searching loop (so fields left from earlier
// candidates stay in it).
class CandidatePreparation {
 public:
  CandidatePreparation(std::uint32_t seed, int wines)
      : dice_(seed), disk_(make_real_disk()), state_(console_, *disk_, printer_) {
    create_empty_wine_file(*disk_, dir_.path(), "PROP");
    state_.cellar.files = std::make_unique<WineFileSet>(*disk_, dir_.path(), "PROP");
    files().open();
    static const std::vector<std::string> kColours = {"1", "2", "3", ""};
    for (int n = 1; n <= wines; ++n) add(random_wine(dice_), dice_.pick(kColours));
    files().reopen();
  }

  void add(const StoredWine& stored, const std::string& colour) {
    WineRecord wine;
    wine.status = stored.status;
    for (int f = 1; f <= kInventoryFields; ++f) wine[f] = stored.text[f];
    wine[field::kColourCode] = colour;
    wine[field::kTastingDate] = "03/15/90";
    wine[field::kTastingBreatheTime] = "1:00";
    const int n = static_cast<int>(wines_.size()) + 1;
    files().write_whole_wine(n, wine, /*erased_header=*/false);
    wines_.push_back(stored);
  }

  // The wine as the display preparation makes it, all 19 fields at once.
  WineRecord wholly_prepared(int n) {
    WineRecord wine;
    files().read_wine(n, wine);
    prepare_inventory_fields(wine);
    return wine;
  }

  // One pass of the searching loop over wine n, checked against the wholly prepared wine; an
  // empty text when they agree, else what differs and on what wine and criteria.
  std::string differences(int n, int order, const Criteria& criteria, bool fresh_search) {
    state_.criteria.search = criteria;
    session_.order = order;
    // The first candidate after the criteria entry finds the criteria in the buffer; later
    // ones find what earlier candidates left.
    if (fresh_search)
      for (int f = 1; f <= kInventoryFields; ++f) state_.wine[f] = criteria.text[f];
    state_.wine.number = n;
    const SearchStep step = search_candidate(session_);
    const WineRecord& partly = state_.wine;
    const WineRecord whole = wholly_prepared(n);

    const int own = kIndexField[order];
    const std::string& own_criterion = criteria.text[own];
    SearchStep expected = SearchStep::NextCandidate;
    if (whole.status != 0) {
      if (order == 0) expected = SearchStep::ShowWine;
      else if (walk_is_past(order, own_criterion, whole[own])) expected = SearchStep::NotFound;
      else if (matches_criteria(whole, criteria)) expected = SearchStep::ShowWine;
    }
    ++seen_[static_cast<std::size_t>(expected)];

    std::ostringstream out;
    if (step != expected)
      out << "the candidate was " << step_name(step) << ", prepared whole it is " << step_name(expected) << "\n";
    if (whole.status != 0 && order != 0) {
      if (walk_is_past(order, own_criterion, partly[own]) != walk_is_past(order, own_criterion, whole[own]))
        out << "early end differs on own field " << in_quotes(partly[own]) << " against " << in_quotes(whole[own])
            << "\n";
      if (step != SearchStep::NotFound && matches_criteria(partly, criteria) != matches_criteria(whole, criteria))
        out << "matching differs: partly prepared " << matches_criteria(partly, criteria) << "\n";
    }
    if (step == SearchStep::ShowWine)
      for (int f = 1; f <= kInventoryFields; ++f)
        if (partly[f] != whole[f])
          out << "shown field " << f << " " << in_quotes(partly[f]) << ", prepared whole " << in_quotes(whole[f])
              << "\n";
    if (out.str().empty()) return "";
    return out.str() + describe(wines_[static_cast<std::size_t>(n) - 1], criteria, order);
  }

  // `draws` random candidates, each under criteria drawn about a wine of the set; the first
  // difference found, or an empty text.
  std::string first_difference(int draws) {
    const WineFileSet::Operation walk(files());  // as the searching loop holds one
    for (int i = 0; i < draws; ++i) {
      const int n = 1 + static_cast<int>(dice_.below(wines_.size()));
      const int near = dice_.one_in(3) ? 1 + static_cast<int>(dice_.below(wines_.size())) : n;
      const Criteria criteria = random_criteria(dice_, wholly_prepared(near));
      const int order = static_cast<int>(dice_.below(5));
      const std::string d = differences(n, order, criteria, dice_.one_in(10));
      if (!d.empty()) return "draw " + std::to_string(i) + ": " + d;
    }
    return "";
  }

  // How often each decision came out, so a test can see that all of them were reached.
  int seen(SearchStep step) const { return seen_[static_cast<std::size_t>(step)]; }

 private:
  WineFileSet& files() { return *state_.cellar.files; }

  Dice dice_;
  TempDir dir_;
  std::unique_ptr<Disk> disk_;
  TestConsole console_;
  RecordingPrinter printer_;
  AppState state_;
  SearchSession session_{state_};
  std::vector<StoredWine> wines_;
  std::array<int, static_cast<std::size_t>(SearchStep::MainMenu) + 1> seen_{};
};

class CandidatePreparationTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CandidatePreparationTest, DecidesAsTheWholeWineWould) {
  const std::uint32_t seed = GetParam();
  CandidatePreparation cellar(seed, 120);
  const std::string difference = cellar.first_difference(10000);
  if (!difference.empty()) FAIL() << "seed " << seed << ", " << difference;
  // The draws are worth something only if they reach every decision often.
  for (SearchStep step : {SearchStep::ShowWine, SearchStep::NotFound, SearchStep::NextCandidate})
    EXPECT_GE(cellar.seen(step), 250) << "seed " << seed << ": " << step_name(step);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CandidatePreparationTest, ::testing::Values(1u, 2u, 3u, 20261222u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
}  // namespace corklore::test
