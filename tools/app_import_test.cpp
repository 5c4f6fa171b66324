// Exports of other cellar apps imported the way a collector moving to Corklore would: files
// made from the apps' headers with rows of our own, every convention of theirs at least once.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "base/cp437.h"
#include "store/record_layout.h"
#include "testing/temp_dir.h"
#include "testing/winefile_run.h"
#include "tools/app_mapping.h"
#include "tools/cellar_wines.h"
#include "tools/wine_csv.h"

namespace corklore::test {
namespace {

using Outcome = WinefileOutcome;

using Row = std::map<std::string, std::string>;

const std::vector<std::string> kListColumns = {
    "iWine",    "WineBarcode",  "Quantity", "Pending",  "Location",       "Bin",         "Size",
    "Price",    "Valuation",    "MyValue",  "WBValue",  "CTValue",        "MenuPrice",   "Currency",
    "Vintage",  "Wine",         "Locale",   "Country",  "Region",         "SubRegion",   "Appellation",
    "Producer", "SortProducer", "Type",     "Varietal", "MasterVarietal", "Designation", "Vineyard",
    "WA",       "WS",           "CT",       "MY",       "BeginConsume",   "EndConsume",  "UPC"};

// Appended to the 35 list columns, which makes PurchaseDate column 40 in the inventory messages.
const std::vector<std::string> kInventoryExtra = {"Barcode",      "ExchangeRate", "NativePrice", "StoreName",
                                                  "PurchaseDate", "BottleNote",   "Color",       "Category",
                                                  "CNotes",       "PNotes"};

// Of these 16 columns, five are expected in the report as left out. The drinking window is one
// column holding both years.
const std::vector<std::string> kVivinoColumns = {"Winery",         "Wine name",       "Vintage",
                                                 "Region",         "Country",         "Regional wine style",
                                                 "Average rating", "Scan date",       "Scan/Review Location",
                                                 "Your rating",    "Your review",     "Personal Note",
                                                 "Wine type",      "Drinking Window", "Link to wine",
                                                 "Label image"};

// A file of `columns` and `rows` (values by column name), separated by `separator`.
std::string file_of(const std::vector<std::string>& columns, const std::vector<Row>& rows, char separator = ',') {
  // Serves the header and the rows alike: `value_of` maps a column name to the text to write,
  // which for the header is the name itself.
  auto line = [&](auto value_of) {
    std::string out;
    // The separator goes before every column but the first, so none trails. Values are written
    // without quotes, so a value must contain no separator, quote or line break; that is why the
    // inventory test, with its price of "1.234,56", separates by tabs.
    for (std::size_t k = 0; k < columns.size(); ++k) out += (k ? std::string(1, separator) : "") + value_of(columns[k]);
    return out + "\r\n";
  };
  std::string text = line([](const std::string& c) { return c; });
  for (const Row& r : rows)
    text += line([&](const std::string& c) {
      const auto at = r.find(c);
      // A column the row does not mention becomes an empty field, so rows list just what matters.
      // The reverse is silent: a key that is not in `columns` is never written, so a mistyped name
      // shows up only as a missing value.
      return at == r.end() ? std::string() : at->second;
    });
  return text;
}

// `a` is a copy, so the shared column lists stay unchanged when extended.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A wine as a collector would check it: field number to the text stored (UTF-8).
using Expected = std::map<int, std::string>;

// Gives each test its own temporary directory with an empty set named CELLAR in it. Imports within
// one test add to the same set, so later ones meet the wines of earlier ones.
class AppImport : public testing::Test {
 protected:
  // The directory is a member and already exists when this body runs, so set() can be used here.
  // EXPECT is used because a fatal ASSERT is not allowed in a constructor.
  AppImport() : disk_(make_real_disk()) { EXPECT_EQ(run({"create", set(), "--title", "CELLAR"}).status, 0); }

  Outcome run(std::vector<std::string> args) { return run_winefile_on(*disk_, args); }
  // The bytes are written as given, with no conversion, so a test decides the encoding itself.
  // Options follow the set and the file on the command line.
  Outcome import(const std::string& name, const std::string& bytes, std::vector<std::string> options = {}) {
    dir_.write(name, bytes);
    return run(with({"import", set(), dir_.file(name)}, options));
  }
  std::string set() const { return dir_.path() + "/CELLAR"; }
  // Reads the stored records rather than winefile's own listing, so a wrong record cannot be
  // hidden by the way it is printed.
  std::vector<WineRecord> wines() { return read_cellar_wines(*disk_, dir_.path(), "CELLAR").wines; }

  // Checks just the fields listed; a field left out of `expected` may hold anything. The stored
  // text is code page 437 and is converted first, so expectations can be written in UTF-8. To
  // assert that a field is empty, list it with "".
  void expect_wine(const WineRecord& wine, const Expected& expected) {
    for (const auto& [f, text] : expected)
      EXPECT_EQ(cp437::to_utf8(wine[f]), text) << "wine " << wine.number << ", " << kColumnNames[f];
  }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using namespace field;

// Each row carries a different convention of the export, and the expectations for w[0] to w[5]
// follow the order of the rows.
TEST_F(AppImport, CellarTrackerListKeepsWhatACollectorExpectsOfEachConvention) {
  const std::vector<Row> rows = {
      {{"iWine", "101"},
       {"Quantity", "6"},
       {"Bin", "A1"},
       {"Price", "45"},
       {"Valuation", "60"},
       {"MyValue", "75"},
       {"Vintage", "2015"},
       {"Wine", "Chateau Test Saint-Julien"},
       {"Country", "France"},
       {"Region", "Bordeaux"},
       {"SubRegion", "Médoc"},
       {"Appellation", "Saint-Julien"},
       {"Producer", "Château Léoville Test"},
       {"Type", "Red"},
       {"Varietal", "Red Bordeaux Blend"},
       {"MY", "92"},
       {"BeginConsume", "2025"},
       {"EndConsume", "2040"}},
      // A non-vintage sparkling wine, a gift (price 0), no drinking window, valued by the app.
      {{"iWine", "202"},
       {"Quantity", "2"},
       {"Bin", "C3"},
       {"Price", "0"},
       {"Valuation", "40"},
       {"Vintage", "1001"},
       {"Country", "France"},
       {"Region", "Champagne"},
       {"Appellation", "Champagne"},
       {"Producer", "Maison Test"},
       {"Type", "White - Sparkling"},
       {"BeginConsume", "9999"},
       {"EndConsume", "9999"}},
      // No appellation: the varietal stands in; a country with a short form.
      {{"iWine", "303"},
       {"Quantity", "1"},
       {"Vintage", "2018"},
       {"Country", "New Zealand"},
       {"Region", "Marlborough"},
       {"Appellation", "Unknown"},
       {"Varietal", "Sauvignon Blanc"},
       {"Producer", "Kiwi Estate"},
       {"Type", "White"}},
      {{"iWine", "404"},
       {"Vintage", "2011"},
       {"Country", "Portugal"},
       {"Region", "Douro"},
       {"Appellation", "Porto"},
       {"Producer", "Quinta Test"},
       {"Type", "Red - Fortified"}},
      {{"iWine", "505"},
       {"Vintage", "2009"},
       {"Country", "France"},
       {"Region", "Bordeaux"},
       {"Appellation", "Sauternes"},
       {"Producer", "Château Doux"},
       {"Type", "White - Sweet/Dessert"}},
      // A producer longer than our 31 characters is cut between words.
      {{"iWine", "606"},
       {"Vintage", "2022"},
       {"Country", "South Africa"},
       {"Region", "Stellenbosch"},
       {"Appellation", "Stellenbosch"},
       {"Producer", "The Very Long Named Family Estate Vineyards"},
       {"Type", "Rosé"}},
  };
  // No --from is given, so the format has to be recognised from the header.
  const Outcome r = import("list.csv", file_of(kListColumns, rows));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("CELLAR: " + dir_.file("list.csv") +
                                ": CellarTracker List export, UTF-8 without a byte-order mark, comma-separated\n"))
      << r.out;
  // The division leaves whole numbers: 92 / 5 is 18.4 and is stored as 18.
  EXPECT_TRUE(
      has(r.out, "CELLAR: ratings: CellarTracker's 100-point scores on our 0-20 scale, points / 5 (92 is 18)\n"));
  EXPECT_TRUE(has(r.out,
                  "columns are left out: WineBarcode, Pending, Location, Size, WBValue, CTValue, MenuPrice, "
                  "Currency, Wine, Locale, SortProducer, Designation, Vineyard, WA, WS, CT, UPC\n"))
      << r.out;
  EXPECT_TRUE(has(r.out,
                  "  cut to fit: 1\n    line 7, column 22 (Producer): \"The Very Long Named Family Estate "
                  "Vineya...\" as \"The Very Long Named Family\"\n"))
      << r.out;
  // Five values in these rows stand for nothing known: vintage 1001, price 0 and the two 9999
  // years in the second row, and the appellation "Unknown" in the third. The report's example is
  // the vintage.
  EXPECT_TRUE(has(r.out, "  sentinels: 5\n    line 3, column 15 (Vintage): \"1001\" as \"NV\"\n")) << r.out;
  EXPECT_TRUE(has(r.out, "imported 6 wines"));

  const auto w = wines();
  // Must be fatal: the lines below index up to w[5].
  ASSERT_EQ(w.size(), 6u);
  // The collector's own value wins: MyValue 75 is stored, not Valuation 60. Region takes Bordeaux,
  // not the SubRegion. Appellation, producer, type, country and region are stored in capitals, and
  // the producer loses its accents even where the code page has the letter.
  expect_wine(w[0], {{kAppellation, "SAINT-JULIEN"},
                     {kProducer, "CHATEAU LEOVILLE TEST"},
                     {kVintage, "2015"},
                     {kType, "RED"},
                     {kCountry, "FRANCE"},
                     {kRegion, "BORDEAUX"},
                     {kPrice, "45"},
                     {kValue, "75"},
                     {kQuantity, "6"},
                     {kBin, "A1"},
                     {kYearReady, "2025"},
                     {kDrinkBy, "2040"},
                     {kRating, "18"},
                     {kColourCode, "1"}});
  // With no MyValue the app's Valuation of 40 is used. A price of 0 and the 9999 years are stored
  // as empty fields, not as numbers. Sparkling replaces White as the type, but the colour code
  // remains that of a white, 2.
  expect_wine(w[1], {{kVintage, "NV"},
                     {kType, "SPARKLING"},
                     {kColourCode, "2"},
                     {kPrice, ""},
                     {kValue, "40"},
                     {kYearReady, ""},
                     {kDrinkBy, ""},
                     {kQuantity, "2"}});
  expect_wine(w[2], {{kAppellation, "SAUVIGNON BLANC"}, {kCountry, "N. ZEALAND"}, {kType, "WHITE"}});
  // A fortified wine has no type of its own and becomes OTHER; the colour code 1 still records
  // that it is red.
  expect_wine(w[3], {{kType, "OTHER"}, {kColourCode, "1"}, {kAppellation, "PORTO"}});
  // The sweet part of the type is not lost: it moves to the sweetness field, leaving WHITE as the
  // type.
  expect_wine(w[4], {{kType, "WHITE"}, {kColourCode, "2"}, {kSweetness, "2"}});
  expect_wine(
      w[5], {{kType, "ROSE"}, {kColourCode, "3"}, {kCountry, "S. AFRICA"}, {kProducer, "THE VERY LONG NAMED FAMILY"}});
}

// This export has one row per bottle, so the quantity has to be counted. Rows agreeing in wine and
// bin become one record; the barcode, different in every row, must not keep them apart.
TEST_F(AppImport, CellarTrackerInventoryInWindows1252CountsTheBottlesOfEachWineAndBin) {
  const std::vector<std::string> columns = with(kListColumns, kInventoryExtra);
  // Bottles differ in bin and barcode only. The producer mixes plain UTF-8 letters, converted
  // below, with numeric references that are already in the text.
  auto bottle = [](std::string bin, std::string barcode) {
    return Row{{"iWine", "101"},
               {"Bin", bin},
               {"Price", "1.234,56"},
               {"Vintage", "2015"},
               {"Country", "Czech Republic"},
               {"Region", "Moravia"},
               {"Appellation", "Znojmo"},
               {"Producer", "Vinařství &#268;ern&#253;"},
               {"Type", "White"},
               {"Barcode", barcode},
               {"StoreName", "Vinotéka"},
               {"PurchaseDate", "15.03.2019"},
               {"Color", "White"},
               {"Category", "Dry"}};
  };
  // The last A1 bottle comes after the B2 one, so grouping that joined only neighbouring rows
  // would give three wines instead of two.
  const std::vector<Row> rows = {bottle("A1", "1"), bottle("A1", "2"), bottle("B2", "3"), bottle("A1", "4")};
  // The download as the web site gives it: windows-1252, letters beyond it as references.
  std::string utf8 = file_of(columns, rows, '\t');
  // Converts just the three accented letters that occur unescaped in these rows. Any other
  // non-ASCII letter added above would pass through as its UTF-8 bytes and spoil the windows-1252
  // file.
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Each of these letters takes two bytes in UTF-8, so the extra ++i skips the second.
    // windows-1252 has no ř, hence its code point 345 as a reference; the other two have
    // single-byte codes.
    if (utf8.compare(i, 2, "\xC5\x99") == 0) bytes += "&#345;", ++i;     // ř
    else if (utf8.compare(i, 2, "\xC3\xAD") == 0) bytes += '\xED', ++i;  // í
    else if (utf8.compare(i, 2, "\xC3\xA9") == 0) bytes += '\xE9', ++i;  // é
    else bytes += utf8[i];
  }
  // The option makes "1.234,56" read as 1234.56, with the point grouping thousands; rounded to
  // whole units it is 1235.
  const Outcome r = import("inventory.txt", bytes, {"--decimal-comma"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, ": CellarTracker Inventory export, windows-1252, tab-separated\n")) << r.out;
  // Two amounts, although four rows carry a price: the report counts once for each wine made, not
  // for each bottle. The dates below count the same way.
  EXPECT_TRUE(
      has(r.out, "  amounts: 2\n    line 2, column 8 (Price): \"1.234,56\" as \"1235 (rounded to whole units)\"\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "  dates: 2\n    line 2, column 40 (PurchaseDate): \"15.03.2019\" as \"03/15/19\"\n"))
      << r.out;
  const auto w = wines();
  ASSERT_EQ(w.size(), 2u);
  // Three A1 rows give quantity 3. References are decoded before the letters are made plain, so
  // the producer becomes VINARSTVI CERNY. The vendor, unlike the producer, keeps its É.
  expect_wine(w[0], {{kProducer, "VINARSTVI CERNY"},
                     {kBin, "A1"},
                     {kQuantity, "3"},
                     {kPrice, "1235"},
                     {kCountry, "CZECHIA"},
                     {kVendor, "VINOTÉKA"},
                     {kPurchaseDate, "03/15/19"}});
  expect_wine(w[1], {{kBin, "B2"}, {kQuantity, "1"}});
}

// The first wine has two notes and no score in the list; the second has a score and no note. This
// separates what comes from the notes file from what comes from the list.
TEST_F(AppImport, NotesGiveEachWineItsLatestNoteCutBetweenWords) {
  const std::vector<Row> rows = {{{"iWine", "101"},
                                  {"Vintage", "2015"},
                                  {"Country", "France"},
                                  {"Region", "Bordeaux"},
                                  {"Appellation", "Margaux"},
                                  {"Producer", "Chateau Note"},
                                  {"Type", "Red"}},
                                 {{"iWine", "202"},
                                  {"Vintage", "2016"},
                                  {"Country", "France"},
                                  {"Region", "Bordeaux"},
                                  {"Appellation", "Pauillac"},
                                  {"Producer", "Chateau Silent"},
                                  {"Type", "Red"},
                                  {"MY", "90"}}};
  std::string long_note;
  // Adds 40 times 17 characters, far more than the comment fields can take, to force both the
  // spreading over fields and the cut at the end.
  for (int i = 0; i < 40; ++i) long_note += "cassis and cedar ";
  const std::vector<std::string> note_columns = {"iWine", "Vintage", "Wine", "TastingDate", "Rating", "TastingNotes"};
  // The later note stands first, so the choice has to follow TastingDate and not the position in
  // the file.
  const std::vector<Row> notes = {
      {{"iWine", "101"},
       {"TastingDate", "2024-06-01"},
       {"Rating", "95"},
       {"TastingNotes", "The later note: " + long_note}},
      {{"iWine", "101"}, {"TastingDate", "2021-01-10"}, {"Rating", "88"}, {"TastingNotes", "An earlier note."}}};
  // Has to be on disk before the import, which is given its path.
  dir_.write("notes.csv", file_of(note_columns, notes));
  const Outcome r = import("list.csv", file_of(kListColumns, rows), {"--notes", dir_.file("notes.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Counts wines, not notes: the two notes belong to one wine.
  EXPECT_TRUE(has(
      r.out, "tasting notes: the latest note of each wine from " + dir_.file("notes.csv") + ", 1 wine with notes\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "(the note's end left out)")) << r.out;
  const auto w = wines();
  ASSERT_EQ(w.size(), 2u);
  // The rating comes from the chosen note, 95 / 5 = 19; the earlier note's 88 would give 17.
  // Fields break between words: the first holds 60 characters, and "cedar" with its space would
  // make 66, so that word opens the second field.
  expect_wine(w[0], {{kTastingDate, "06/01/24"},
                     {kRating, "19"},
                     {kComment1, "The later note: cassis and cedar cassis and cedar cassis and"},
                     {kComment1 + 1, "cedar cassis and cedar cassis and cedar cassis and cedar cassis"}});
  expect_wine(w[0], {{kComment3, "and cedar cassis and cedar cassis and cedar cassis and cedar"}});
  // A wine without a note keeps its own score from the list, 90 / 5 = 18, and its note fields stay
  // empty.
  expect_wine(w[1], {{kTastingDate, ""}, {kComment1, ""}, {kRating, "18"}});
}

// One wine has everything filled in, the other hardly more than its name, so missing reviews,
// scores and windows are covered too.
TEST_F(AppImport, VivinoWineListTakesStarsWindowsAndReviews) {
  const std::vector<Row> rows = {
      {{"Winery", "Cantina Test"},
       {"Wine name", "Barolo Riserva"},
       {"Vintage", "2016"},
       {"Region", "Barolo"},
       {"Country", "Italy"},
       {"Your rating", "4.5"},
       {"Your review", "Tar and roses."},
       {"Personal Note", "Bought in Alba from Ji\xC5\x99\xC3\xAD."},
       {"Wine type", "Red Wine"},
       {"Drinking Window", "2024 - 2036"},
       {"Scan date", "2023-05-02 18:30:00"},
       {"Average rating", "4.3"}},
      {{"Winery", "Bulles"},
       {"Wine name", "Brut"},
       {"Vintage", "N.V."},
       {"Region", "Champagne"},
       {"Country", "France"},
       {"Wine type", "Sparkling"}},
  };
  const Outcome r = import("full_wine_list.csv", file_of(kVivinoColumns, rows));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, ": Vivino wine list, UTF-8 without a byte-order mark, comma-separated\n")) << r.out;
  // The scale factor differs from the other app's: 4.5 stars x 4 is 18.
  EXPECT_TRUE(has(r.out, "ratings: Vivino's one to five stars on our 0-20 scale, stars x 4 (4.5 is 18)\n"));
  EXPECT_TRUE(has(r.out,
                  "5 columns are left out: Regional wine style, Average rating, Scan/Review Location, "
                  "Link to wine, Label image\n"))
      << r.out;
  const auto w = wines();
  ASSERT_EQ(w.size(), 2u);
  // The rating is the collector's own; the average of 4.3 would give 17. The window is split into
  // its two years, and the scan date becomes the tasting date without its time. Review and
  // personal note are joined by a space in one comment, where ř, absent from the code page, turns
  // into r while í stays.
  expect_wine(w[0], {{kAppellation, "BAROLO"},
                     {kProducer, "CANTINA TEST"},
                     {kRegion, "BAROLO"},
                     {kCountry, "ITALY"},
                     {kType, "RED"},
                     {kColourCode, "1"},
                     {kRating, "18"},
                     {kYearReady, "2024"},
                     {kDrinkBy, "2036"},
                     {kTastingDate, "05/02/23"},
                     {kComment1, "Tar and roses. Bought in Alba from Jir\xC3\xAD."}});
  // "N.V." is understood as a non-vintage, and the type is accepted without the word "Wine" that
  // the first row has.
  expect_wine(w[1], {{kVintage, "NV"}, {kType, "SPARKLING"}, {kColourCode, "2"}});
}

TEST_F(AppImport, TheFormatIsFoundFromTheHeaderOrRefusedWhenItIsNotTheOneNamed) {
  // Several columns of the list export reappear here in another order, so the mapping must go by
  // name and not by position.
  const std::vector<std::string> my_cellar = {
      "iWine",     "Type",          "Color",          "Category",    "Size",     "Currency", "Value",
      "Price",     "TotalQuantity", "Quantity",       "Pending",     "Vintage",  "Wine",     "Locale",
      "Producer",  "Varietal",      "MasterVarietal", "Designation", "Vineyard", "Country",  "Region",
      "SubRegion", "Appellation",   "BeginConsume",   "EndConsume"};
  const Row wine = {{"iWine", "1"},           {"Vintage", "2010"},        {"Country", "Spain"}, {"Region", "Rioja"},
                    {"Appellation", "Rioja"}, {"Producer", "Bodega Una"}, {"Type", "Red"},      {"Value", "30"},
                    {"Quantity", "3"},        {"TotalQuantity", "4"}};
  // The cases run in order against one set. Only the first stores a wine: the second is a dry run,
  // and the remaining five are refused. The exit status tells a file that does not fit, 1, from an
  // option value that is not accepted, 2.
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> options;
    int status;
    std::string said;  // in the output or the errors
  } const cases[] = {
      {"my cellar", file_of(my_cellar, {wine}), {}, 0, ": CellarTracker My Cellar export, UTF-8"},
      {"named",
       file_of(my_cellar, {wine}),
       {"--from", "cellartracker", "--dry-run", "--allow-duplicates"},
       0,
       ": CellarTracker My Cellar export"},
      {"not the app named", file_of(my_cellar, {wine}), {"--from", "vivino"}, 1, "the header is no Vivino wine list's"},
      {"our own columns named as an app's",
       "appellation,producer,vintage,type,country,region\n",
       {"--from", "cellartracker"},
       1,
       "the header is no CellarTracker export's"},
      {"notes as the list",
       file_of({"iWine", "Vintage", "Wine", "TastingDate", "Rating", "TastingNotes"}, {}),
       {},
       1,
       "this is a CellarTracker Notes export: give it with --notes"},
      {"an app that is none",
       file_of(my_cellar, {wine}),
       {"--from", "excel"},
       2,
       "--from takes cellartracker or vivino"},
      {"notes beside our own file",
       "appellation,producer,vintage,type,country,region\n",
       {"--notes", "/dev/null"},
       1,
       "--notes takes the Notes export of CellarTracker"},
  };
  // The same file name is reused, each case replacing the previous contents.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = import("in.csv", c.text, c.options);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Output and errors are searched together, since accepted cases report in one and refusals in
    // the other.
    EXPECT_TRUE(has(r.out + r.err, c.said)) << r.out << r.err;
  }
  const auto w = wines();
  // Exactly one wine shows that neither the dry run nor a refused case stored anything.
  ASSERT_EQ(w.size(), 1u);
  // Quantity is 3, from the column of that name, not the TotalQuantity of 4.
  expect_wine(w[0], {{kValue, "30"}, {kQuantity, "3"}, {kProducer, "BODEGA UNA"}});
}

// Each row has one value that cannot be mapped, in different columns, so both the row and the
// column in the messages are tested.
TEST_F(AppImport, WinesTheMappingCannotTakeAreNamedAndNothingIsImported) {
  const std::vector<Row> rows = {
      {{"iWine", "1"},
       {"Vintage", "2010"},
       {"Country", "Spain"},
       {"Region", "Rioja"},
       {"Appellation", "Rioja"},
       {"Producer", "Bodega Una"},
       {"Type", "Cider"}},
      {{"iWine", "2"},
       {"Vintage", "2010"},
       {"Country", "Spain"},
       {"Region", "Rioja"},
       {"Appellation", "Rioja"},
       {"Producer", "Bodega Dos"},
       {"Type", "Red"},
       {"MY", "great"}},
  };
  const Outcome r = import("list.csv", file_of(kListColumns, rows));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "list.csv:2: column 24 (Type): \"Cider\" tells none of our types")) << r.err;
  EXPECT_TRUE(has(r.err, "list.csv:3: column 32 (MY): \"great\" is no score of 1 to 100 points")) << r.err;
  EXPECT_TRUE(has(r.err, "2 problems; nothing was imported")) << r.err;
  // The set itself is read as well, because the message alone would not prove that nothing was
  // written.
  EXPECT_TRUE(wines().empty());
}

// Calls the text helpers directly, with widths small enough to follow by hand.
TEST(AppMappingText, CommentsKeepTheirLettersWhereTheCodePageHasThemAndTakeThePlainOnesElsewhere) {
  // Ř ě Ł ő é ñ: the code page has é and ñ only.
  EXPECT_EQ(with_plain_letters("\xC5\x98 \xC4\x9B \xC5\x81 \xC5\x91 \xC3\xA9 \xC3\xB1"), "R e L o \xC3\xA9 \xC3\xB1");
  bool cut = false;
  // Fields are 5 wide and there are 3. "one two" would need 7, so each word gets a field of its
  // own, and nothing is left over to set `cut`.
  EXPECT_EQ(spread_over_fields("one two three", 5, 3, cut), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_FALSE(cut);
  // The first three words fill the fields as before; "four" finds no room, which shows only in the
  // flag.
  EXPECT_EQ(spread_over_fields("one two three four", 5, 3, cut), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(cut);
  EXPECT_EQ(cut_at_word("Abcdefghij klm", 6), "Abcdef");  // one word too long is cut inside it
  // A country with a short form comes back in capitals; one without is returned unchanged, so
  // capitals for it are not this function's work.
  EXPECT_EQ(short_country("New Zealand"), "N. ZEALAND");
  EXPECT_EQ(short_country("Chile"), "Chile");
}

}  // namespace
}  // namespace corklore::test
