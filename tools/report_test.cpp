// The ready and value reports of a small cellar whose answers are worked out by hand: a wine
// in every group, one- and two-digit years on both sides of 2000, a wine without bottles, one
// without a value, one without a price and one with neither. Through the command line, as a
// user runs them, line by line.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "testing/temp_dir.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

// The two streams are kept apart so that a test can demand that a refusal writes to err and leaves
// out empty.
struct Outcome {
  int status;
  std::string out, err;
};

// Blank lines in the middle count, but the newline that ends the text adds no empty line after it,
// so back() is the last line printed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The year by local time: tm_year counts from 1900, so 2010 is held as 110.
int current_year() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  return t.tm_year + 1900;
}

// Years of the cellar around a year Y: the wines' windows stand where the groups need them.
std::string cellar_csv(int y) {
  const auto at = [y](int offset) { return std::to_string(y + offset); };
  // The last three fields are year_ready, drink_by and color_code. With y = 2010 the Barolo closed
  // in 2005, the Rioja closes in 2010 itself, the Chablis runs to 2015, the Porto has no end, the
  // Bordeaux opens in 2012 and the Vino has no window. The Merlot's quantity of 0 keeps it out of
  // the reports' groups. Wine numbers in the expected reports follow the order of the rows, so a
  // row moved here changes them.
  return "appellation,producer,vintage,type,country,region,price,value,quantity,bin,year_ready,drink_by,color_code\n"
         "BAROLO,CANTINA ALBA,1990,RED,ITALY,PIEDMONT,20,35,6,A1," +
         at(-15) + "," + at(-5) +
         ",\n"
         "RIOJA,BODEGA BRAVO,2000,RED,SPAIN,RIOJA,15,,3,B2," +
         at(-6) + "," + at(0) +
         ",\n"
         "CHABLIS,DOMAINE CLAIR,2005,WHITE,FRANCE,BURGUNDY,10.50,12.25,12,C3," +
         at(-12) + "," + at(5) +
         ",\n"
         "PORTO,QUINTA DOURADA,NV,PORT,PORTUGAL,DOURO,,80,2,D4," +
         at(-2) +
         ",,1\n"
         "BORDEAUX,CHATEAU ESTE,2008,RED,FRANCE,BORDEAUX,100,150,1,E5," +
         at(2) + "," + at(10) +
         ",\n"
         "VINO DA TAVOLA,CASA FELICE,NV,WHITE,ITALY,VENETO,,,4,F6,,,\n"
         "MERLOT,WINERY GRANDE,2001,RED,USA,CALIFORNIA,9,9,0,G7," +
         at(-7) + "," + at(-1) + ",\n";
}

// Every test gets a fresh fixture, so a set made or patched in one test is not seen by another.
// The set lives in real files, which is what lets store_field change bytes behind the program's
// back.
class Reports : public testing::Test {
 protected:
  Reports() : disk_(make_real_disk()) {}

  // Each call has its own streams, so what one command printed cannot show up in the outcome of
  // the next. `input` takes the place of standard input.
  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, *disk_, in, out, err);
    return {status, out.str(), err.str()};
  }
  // The base name has to agree with the file CELLAR.W that store_field opens.
  std::string set() const { return dir_.path() + "/CELLAR"; }

  void make_cellar(int year) {
    ASSERT_EQ(run({"create", set(), "--title", "FIXTURE CELLAR"}).status, 0);
    // The "-" makes import read the CSV from the input passed to run, so no CSV file is needed on
    // disk.
    const Outcome imported = run({"import", set(), "-"}, cellar_csv(year));
    ASSERT_EQ(imported.status, 0) << imported.err;
  }
  // Writes `text` over the field at `byte` (from 1) of wine n's inventory record, as a set
  // written by an older program may hold it.
  void store_field(int wine, int byte, const std::string& text) {
    // Opening for both reading and writing keeps the file's contents; with out alone the inventory
    // would be cut to nothing.
    std::fstream f(dir_.file("CELLAR.W"), std::ios::in | std::ios::out | std::ios::binary);
    // Records are 274 bytes long and wine 1 starts at offset 0. Byte 260 of wine 3 is therefore at
    // 274 * 2 + 260 - 1 = 807.
    f.seekp(274 * (wine - 1) + byte - 1);
    // Only as many bytes change as `text` has, so the caller pads it: "05  " covers all four
    // characters of a year, where "05" would leave the last two digits standing.
    f << text;
    ASSERT_TRUE(f.good());
  }

  // Declared before disk_ and so destroyed after it: the disk object is gone before the directory
  // object goes.
  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

// Positions within the record, counted from 1 as store_field expects.
constexpr int kYearReadyByte = 260, kDrinkByByte = 268;

TEST_F(Reports, ReadyGroupsEveryWineByItsWindowInTheGivenYear) {
  // The patched years equal the imported ones, 2010 - 5 = 2005 and 2010 - 12 = 1998. Only their
  // stored form differs, so the windows expected below prove that two digits are read in the right
  // century.
  make_cellar(2010);
  // Two-digit years as an older program stored them: 05 is 2005 and 98 is 1998.
  store_field(1, kDrinkByByte, "05  ");
  store_field(3, kYearReadyByte, "98  ");
  const Outcome r = run({"report", "ready", set(), "--year", "2010"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The groups add up to the summary: 6 + 3 + 14 + 1 + 4 = 28 bottles. The forecast covers the ten
  // years after the given one, so the Rioja, closing in 2010 itself, is not in it. The Bordeaux
  // opens in 2012 and closes in 2020; the 12 bottles of Chablis close in 2015.
  const std::vector<std::string> expected = {
      "FIXTURE CELLAR: Ready to drink in 2010",
      "6 wines, 28 bottles; 1 wine without bottles (quantity 0) left out.",
      "",
      " No. Appellation               Producer                Vint Btls Bin  Window",
      "Past their drink-by year (before 2010): 6 bottles, 1 wine",
      "   1 BAROLO                    CANTINA ALBA            1990    6 A1   1995-2005",
      "",
      "Last year to drink (drink by 2010): 3 bottles, 1 wine",
      "   2 RIOJA                     BODEGA BRAVO            2000    3 B2   2004-2010",
      "",
      "Ready to drink: 14 bottles, 2 wines",
      "   3 CHABLIS                   DOMAINE CLAIR           2005   12 C3   1998-2015",
      "   4 PORTO                     QUINTA DOURADA          NV      2 D4   2008-",
      "",
      "Not yet ready: 1 bottle, 1 wine",
      "   5 BORDEAUX                  CHATEAU ESTE            2008    1 E5   2012-2020",
      "",
      "No window (neither year ready nor drink-by): 4 bottles, 1 wine",
      "   6 VINO DA TAVOLA            CASA FELICE             NV      4 F6",
      "",
      "Forecast: bottles whose window opens and closes",
      "  Year  Opening  Closing",
      "  2011        0        0",
      "  2012        1        0",
      "  2013        0        0",
      "  2014        0        0",
      "  2015        0       12",
      "  2016        0        0",
      "  2017        0        0",
      "  2018        0        0",
      "  2019        0        0",
      "  2020        0        1",
  };
  EXPECT_EQ(lines_of(r.out), expected);
  // Bytes equal columns here because the fixture is plain ASCII.
  for (const std::string& line : lines_of(r.out)) EXPECT_LE(line.size(), 79u) << line;
}

TEST_F(Reports, ReadyWithoutAYearIsThisYears) {
  const int y = current_year();
  make_cellar(y);
  const auto at = [y](int offset) { return std::to_string(y + offset); };
  const Outcome r = run({"report", "ready", set()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected = {
      "FIXTURE CELLAR: Ready to drink in " + at(0),
      "6 wines, 28 bottles; 1 wine without bottles (quantity 0) left out.",
      "",
      " No. Appellation               Producer                Vint Btls Bin  Window",
      "Past their drink-by year (before " + at(0) + "): 6 bottles, 1 wine",
      "   1 BAROLO                    CANTINA ALBA            1990    6 A1   " + at(-15) + "-" + at(-5),
      "",
      "Last year to drink (drink by " + at(0) + "): 3 bottles, 1 wine",
      "   2 RIOJA                     BODEGA BRAVO            2000    3 B2   " + at(-6) + "-" + at(0),
      "",
      "Ready to drink: 14 bottles, 2 wines",
      "   3 CHABLIS                   DOMAINE CLAIR           2005   12 C3   " + at(-12) + "-" + at(5),
      "   4 PORTO                     QUINTA DOURADA          NV      2 D4   " + at(-2) + "-",
      "",
      "Not yet ready: 1 bottle, 1 wine",
      "   5 BORDEAUX                  CHATEAU ESTE            2008    1 E5   " + at(2) + "-" + at(10),
      "",
      "No window (neither year ready nor drink-by): 4 bottles, 1 wine",
      "   6 VINO DA TAVOLA            CASA FELICE             NV      4 F6",
      "",
      "Forecast: bottles whose window opens and closes",
      "  Year  Opening  Closing",
  };
  // The forecast follows the offsets in cellar_csv: the Bordeaux opens at +2 and closes at +10,
  // the Chablis closes at +5. Each count is right-aligned in nine characters, so 12 has one space
  // fewer before it.
  for (int k = 1; k <= 10; ++k)
    expected.push_back("  " + at(k) + (k == 2 ? "        1" : "        0") +
                       (k == 5    ? "       12"
                        : k == 10 ? "        1"
                                  : "        0"));
  EXPECT_EQ(lines_of(r.out), expected);
  // Naming the current year must give the very same text as leaving it out.
  EXPECT_EQ(run({"report", "ready", set(), "--year", at(0)}).out, r.out);
}

TEST_F(Reports, ValueCountsCostValueAndDifferencePerGroupAndInTotal) {
  make_cellar(2010);
  // The total difference is 140 + 21 = 161 and not 712 - 391 = 321, because the Porto's 160 has no
  // cost to be set against. The list of the most valuable wines goes by the value of all bottles,
  // not of one: the Barolo at 6 x 35 = 210 stands before the Bordeaux at 150 each.
  const Outcome r = run({"report", "value", set(), "--verbose"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Barolo 6 x 20 cost, 6 x 35 value; Rioja valued at its price 15 (marked); Chablis 12 x
  // 10.50 and 12 x 12.25; the Porto has a value and no price, so no cost and no difference;
  // the Bordeaux 100 and 150; the Vino neither; the Merlot has no bottles.
  const std::vector<std::string> expected = {
      "FIXTURE CELLAR: Cellar value by type",
      "6 wines, 28 bottles; 1 wine without bottles (quantity 0) left out.",
      "",
      "Type                         Wines Bottles        Cost       Value   Difference",
      "PORT                             1       2        0.00      160.00         0.00",
      "RED                              3      10      265.00      405.00*      140.00",
      "WHITE                            2      16      126.00      147.00        21.00",
      "Total                            6      28      391.00      712.00*      161.00",
      "* 1 wine has no value stored: valued at the price.",
      "1 wine has a value but no price: no cost and no difference counted.",
      "",
      "The most valuable wines",
      " No. Appellation          Producer            Vint Btls       Each       Value",
      "   1 BAROLO               CANTINA ALBA        1990    6      35.00      210.00",
      "   4 PORTO                QUINTA DOURADA      NV      2      80.00      160.00",
      "   5 BORDEAUX             CHATEAU ESTE        2008    1     150.00      150.00",
      "   3 CHABLIS              DOMAINE CLAIR       2005   12      12.25      147.00",
      "   2 RIOJA                BODEGA BRAVO        2000    3      15.00       45.00*",
      "",
      "1 wine has neither price nor value:",
      "   6 VINO DA TAVOLA                    CASA FELICE                     NV      4",
  };
  EXPECT_EQ(lines_of(r.out), expected);
  // Without --verbose the wine is counted, not named.
  EXPECT_EQ(lines_of(run({"report", "value", set()}).out).back(),
            "1 wine has neither price nor value (--verbose lists them).");
}

TEST_F(Reports, ValueGroupsInTheOrderAReaderLooksThemUp) {
  make_cellar(2010);
  struct Case {
    std::string by;
    std::vector<std::string> groups;  // the first word of each group line, then Total
  };
  // USA, 2001 and G7 are absent because the Merlot has no bottles and so makes no group. NV comes
  // after the numbered vintages. The imported CSV has no vendor column, which puts all wines under
  // "(none)".
  const std::vector<Case> cases = {
      {"country", {"FRANCE", "ITALY", "PORTUGAL", "SPAIN", "Total"}},
      {"vintage", {"1990", "2000", "2005", "2008", "NV", "Total"}},
      {"vendor", {"(none)", "Total"}},
      {"bin", {"A1", "B2", "C3", "D4", "E5", "F6", "Total"}},
  };
  for (const Case& c : cases) {
    const Outcome r = run({"report", "value", set(), "--by", c.by});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    std::vector<std::string> groups;
    // Group lines start at index 4, after the title, the summary, a blank line and the column
    // heads. The test looks at the line before, so the Total line itself is still collected and
    // the loop ends after it.
    for (std::size_t i = 4; i < lines.size() && !lines[i - 1].starts_with("Total"); ++i)
      groups.push_back(lines[i].substr(0, lines[i].find(' ')));
    EXPECT_EQ(groups, c.groups) << c.by;
  }
}

// A filter is typed as the field stores it: an accented producer finds the plain capitals.
TEST_F(Reports, ListFiltersTakeTheStoredFormOfTheirLetters) {
  make_cellar(current_year());
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "de" of "dega" would become part of \xB3.
  const Outcome r = run({"list", set(), "--producer",
                         "b\xC3\xB3"
                         "dega"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("BODEGA BRAVO"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("CANTINA ALBA"), std::string::npos) << r.out;
  // A letter that cannot be stored is bad usage, not a filter that matches nothing.
  EXPECT_EQ(run({"list", set(), "--region", "\xE2\x82\xAC"}).status, 2) << "a euro sign no field can hold";
}

// The message is matched in part, so the words around it may change. Out must stay empty, so that
// a script reading it never takes a refusal for a report.
TEST_F(Reports, RefusesWhatItCannotDoAndSaysWhy) {
  make_cellar(2010);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  // The cellar exists, so these refusals come from the arguments, except the last, which names a
  // set that was never made. Several values are near misses: 85 is a form of year a record may
  // hold but --year does not take, 2 lines is one below the shortest page, and 2000-1990 is a
  // range turned round.
  const std::vector<Case> cases = {
      {{"report", "ready", set(), "--year", "85"}, 2, "--year takes a four-digit year from 1900 on, not \"85\""},
      {{"report", "value", set(), "--by", "colour"}, 2, "--by takes type, country, region, vendor, bin or vintage"},
      {{"report", "ready", set(), "--print", "--format", "json"}, 2, "--print writes the text of the report"},
      {{"report", "ready", set(), "--lines", "40"}, 2, "--lines sets the length of a printed page"},
      {{"report", "ready", set(), "--print", "--lines", "2"}, 2, "--lines takes the lines of a page, 3 to 9999"},
      {{"report", "ready", set(), "--format", "xml"}, 2, "--format takes text, csv, json or ndjson"},
      {{"report", "drink", set()}, 2, "unknown report \"drink\""},
      {{"report", "ready"}, 2, "report ready needs DIR/BASE"},
      {{"list", set(), "--marked"}, 2, "marks are kept only while CRKMAIN runs"},
      {{"list", set(), "--vintage", "2000-1990"}, 2, "--vintage takes a year, a range such as 1990-2000, or NV"},
      {{"list", set(), "--sort", "price"}, 2, "--sort takes producer, vintage, drink-by or value"},
      {{"list", set(), "--into-supplement"}, 2, "unknown option --into-supplement for list"},
      {{"export", set(), "--format", "text"}, 2, "export --format takes csv, json or ndjson"},
      {{"report", "ready", dir_.path() + "/NONE"}, 2, "there is no wine file NONE"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    // The last argument is printed to tell which case failed.
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.args.back();
  }
}

}  // namespace
}  // namespace corklore::test
