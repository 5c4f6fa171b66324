/*
 * Checks the way of a wine from CSV text to stored record and back, and the exact message and
 * place given for input that cannot be stored. A header goes through read_header to a column map,
 * and wine_from_row uses that map to read a row; a bad header throws, while a bad row lists its
 * problems in the result. kHeader and row() must keep the same column order, since values are
 * matched by position. Expected stored text is written in code page 437 bytes, given and exported
 * text in UTF-8.
 */
#include "tools/wine_csv.h"

#include <gtest/gtest.h>

#include <tuple>

namespace corklore::test {
namespace {

csv::Record record(int line, std::vector<std::string> fields) { return {line, std::move(fields)}; }

// All six key fields are here, as read_header refuses a header lacking one. comment1 is then
// column 7 and food column 8, the positions that the refused rows below expect.
const csv::Record kHeader =
    record(1, {"appellation", "producer", "vintage", "type", "country", "region", "comment1", "food", "color_code"});

csv::Record row(std::string appellation, std::string comment = "", std::string food = "", std::string type = "RED",
                std::string colour = "") {
  return record(2, {std::move(appellation), "DOMAINE X", "1990", std::move(type), "FRANCE", "RHONE", std::move(comment),
                    std::move(food), std::move(colour)});
}

TEST(WineCsvHeader, MapsColumnsToFields) {
  auto map = read_header(record(1, {"Number", " APPELLATION ", "producer", "vintage", "type", "country", "region",
                                    "score4", "Purchase date", "year-ready"}));
  // field_of_column counts columns from 0 but column_of_field counts from 1, because 0 there means
  // the column is absent: score4, field 41, is entry 7 of the first and gives 8 in the second.
  EXPECT_EQ(map.field_of_column, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 41, 8, 15}));
  EXPECT_EQ(map.column_of_field[41], 8);
  EXPECT_FALSE(map.has(42));
}

TEST(WineCsvHeader, RefusesUnknownRepeatedAndMissingColumns) {
  struct Case {
    std::vector<std::string> names;
    int column;
    std::string message;
  };
  const std::vector<std::string> keys = {"appellation", "producer", "vintage", "type", "country", "region"};
  auto unknown = [](const std::string& shown) {
    return "unknown column \"" + shown + "\" (leave it out with --ignore-column \"" + shown +
           "\", or every unknown column with --ignore-unknown-columns)";
  };
  auto with = [&](std::vector<std::string> extra) {
    auto v = keys;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  const Case cases[] = {
      {with({"colour"}), 7, unknown("colour")},
      // A header saved in UTF-16: its bytes are no text to put in a message as they are.
      {{"\xFF\xFE" + std::string("a\0p\0", 4)}, 1, unknown("??a?p?")},
      {with({std::string(100, 'x')}), 7, unknown(std::string(40, 'x') + "...")},
      {with({"food", "Food"}), 8, "the column food appears twice"},
      {{"appellation", "producer", "vintage", "type", "country"},
       0,
       "the header has no column region; every wine needs one"},
  };
  for (const auto& c : cases) {
    try {
      read_header(record(1, c.names));
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const CsvInputError& e) {
      EXPECT_EQ(e.line, 1);
      EXPECT_EQ(e.column, c.column) << c.message;
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// For rows that must be storable: a problem fails the test with its place and message, yet the
// wine is still returned so that later checks run too.
WineRecord stored(const csv::Record& input, const ColumnMap& map) {
  const RowResult r = wine_from_row(input, map, ControlSettings{});
  for (const auto& p : r.problems) ADD_FAILURE() << "line " << p.line << " column " << p.column << ": " << p.message;
  return r.wine;
}

TEST(WineCsvRow, ShapesTextAsTheFormsStoreIt) {
  const auto map = read_header(kHeader);
  // Capitals in fields 1-18 only; case kept in comments; blanks around values dropped,
  // except in front of free text.
  auto wine = stored(row(" hermitage  ", "  Peppery, smoky  ", "lamb stew"), map);
  EXPECT_EQ(wine[1], "HERMITAGE");
  EXPECT_EQ(wine[35], "  Peppery, smoky");
  EXPECT_EQ(wine[14], "LAMB STEW");
  EXPECT_EQ(wine.status, 1);
  // An accent is lost in the key field (É to E), kept in capitals in food (é to É, byte 0x90) and
  // left alone in the comment (ô stays small, byte 0x93).
  wine = stored(row("CR\xC3\x89MANT", "C\xC3\xB4te-R\xC3\xB4tie", "cr\xC3\xA9mant"), map);
  EXPECT_EQ(wine[1], "CREMANT");
  EXPECT_EQ(wine[35], "C\x93te-R\x93tie");
  EXPECT_EQ(wine[14], "CR\x90MANT");
}

// Appellation (a key field) in plain capitals; Food (free text) in the code page's capitals
// where it has them.
TEST(WineCsvRow, LettersOfFieldsOneToEighteenTakeTheirStoredForm) {
  const auto map = read_header(kHeader);
  struct Case {
    std::string given, appellation, food;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // without the break, the letter a after \xA7 would be read as part of the escape.
  const Case cases[] = {
      {"gew\xC3\xBCrztraminer", "GEWURZTRAMINER", "GEW\x9ARZTRAMINER"},  // ü, Ü in free text
      {"cr\xC3\xA9mant", "CREMANT", "CR\x90MANT"},                       // é É
      {"x m\xC3\xA4rz \xC3\xB6l", "X MARZ OL", "X M\x8ERZ \x99L"},       // ä Ä, ö Ö
      {"x \xC3\xA5s \xC3\xA6 \xC3\xA7"
       "a \xC3\xB1",
       "X AS AE CA N",
       "X \x8FS \x92 \x80"
       "A \xA5"},                                                // å æ ç ñ
      {"c\xC3\xB4te-r\xC3\xB4tie", "COTE-ROTIE", "COTE-ROTIE"},  // ô has no capital: O
      {"C\xC3\x94TE-R\xC3\x94TIE", "COTE-ROTIE", "COTE-ROTIE"},  // Ô, which the code page lacks: O
      {"ch\xC3\xA2teau l\xC3\xA9ovill\xC3\xA9", "CHATEAU LEOVILLE", "CHATEAU L\x90OVILL\x90"},
      {"stra\xC3\x9F"
       "e",
       "STRASSE", "STRASSE"},                 // ß: two letters
      {"dinga\xC4\x8D", "DINGAC", "DINGAC"},  // č, beyond Latin-1
  };
  for (const auto& c : cases) {
    const WineRecord wine = stored(row(c.given, "", c.given), map);
    EXPECT_EQ(wine[1], c.appellation) << c.given;
    EXPECT_EQ(wine[14], c.food) << c.given;
  }
  // Comments keep their case and accents.
  EXPECT_EQ(stored(row("A", "gew\xC3\xBCrz"), map)[35], "gew\x81rz");
}

// A type Rosé is the type ROSE: the colour code is taken from it.
TEST(WineCsvRow, ARoseWithItsAccentIsTheTypeRose) {
  const auto map = read_header(kHeader);
  const WineRecord wine = stored(row("TAVEL", "", "", "Ros\xC3\xA9"), map);
  EXPECT_EQ(wine[4], "ROSE");
  EXPECT_EQ(wine[42], "3");
}

TEST(WineCsvRow, ChangedValuesAreReported) {
  const auto map = read_header(record(1, {"appellation", "producer", "vintage", "type", "country", "region",
                                          "purchase_date", "price", "sweetness", "color_code"}));
  const RowResult r = wine_from_row(
      record(4, {"bordeaux", "CHATEAU X", "1990", "RED", "FRANCE", "MEDOC", "2019-03-15", "$1,250", "dry", " Red "}),
      map, ControlSettings{});
  EXPECT_TRUE(r.problems.empty());
  std::vector<std::tuple<int, int, std::string, std::string>> got;
  for (const auto& c : r.changes) got.emplace_back(c.line, c.field, c.given, c.stored);
  // Words stored as their digits are no change worth a line: the forms show the word again.
  const std::vector<std::tuple<int, int, std::string, std::string>> expected = {
      {4, 1, "bordeaux", "BORDEAUX"}, {4, 8, "2019-03-15", "03/15/19"}, {4, 9, "$1,250", "1250"}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(r.wine[19], "5");
  EXPECT_EQ(r.wine[42], "1");
}

TEST(WineCsvRow, ColourCodeComesFromTheTypeWhenLeftOut) {
  const auto map = read_header(kHeader);
  // A type given as the digit 2 yields the same colour as WHITE, and a type with no colour of its
  // own leaves the field empty.
  const std::pair<std::string, std::string> cases[] = {{"RED", "1"}, {"white", "2"},    {"ROSE", "3"},
                                                       {"2", "2"},   {"SPARKLING", ""}, {"OTHER", ""}};
  for (const auto& [type, colour] : cases)
    EXPECT_EQ(wine_from_row(row("A", "", "", type), map, ControlSettings{}).wine[42], colour) << type;
  // A colour the row gives wins over the type: RED with 3 keeps 3. It may be a digit or a word,
  // even one with an accent.
  EXPECT_EQ(stored(row("A", "", "", "SPARKLING", "2"), map)[42], "2");
  EXPECT_EQ(stored(row("A", "", "", "RED", "3"), map)[42], "3");
  EXPECT_EQ(stored(row("A", "", "", "SPARKLING", "ros\xC3\xA9"), map)[42], "3");
}

TEST(WineCsvRow, RefusesTextNoFieldCanHold) {
  const auto map = read_header(kHeader);
  struct Case {
    csv::Record input;
    int column;
    std::string message;
  };
  // Each input must yield exactly one problem, so of the two control characters in a line break
  // only the first is named. Ô is refused here although a key field takes it as O, because a
  // comment keeps its letters as given. The bytes C0 AF spell a slash in two bytes where one is
  // enough, which UTF-8 forbids. A row of the wrong length has no single column to name and
  // reports 0.
  const Case cases[] = {
      {row("A", "snow \xE2\x98\x83 man"), 7, "holds \"\xE2\x98\x83\" (U+2603), which code page 437 does not have"},
      {row("A", "C\xC3\x94TE"), 7,
       "holds \"\xC3\x94\" (U+00D4), which code page 437 does not have; it has the small letter \"\xC3\xB4\""},
      {row("A", "tab\there"), 7, "holds the control character U+0009; a field is one line of text"},
      {row("A", "", "two\r\nlines"), 8, "holds the control character U+000D; a field is one line of text"},
      {row("A", "say \"hi\""), 7, "holds a double quote, which no field can hold"},
      {row("A", "bad \xC3"), 7, "the text is not valid UTF-8 (save the file as UTF-8, or as UTF-16)"},
      {row("A", "overlong \xC0\xAF"), 7, "the text is not valid UTF-8 (save the file as UTF-8, or as UTF-16)"},
      {record(5, {"A", "B"}), 0, "the row has 2 values; the header has 9 columns"},
  };
  for (const auto& c : cases) {
    const RowResult r = wine_from_row(c.input, map, ControlSettings{});
    ASSERT_EQ(r.problems.size(), 1u) << c.message;
    EXPECT_EQ(r.problems[0].line, c.input.line);
    EXPECT_EQ(r.problems[0].column, c.column) << c.message;
    EXPECT_EQ(r.problems[0].message, c.message);
  }
}

TEST(WineCsvRow, BlankRows) {
  EXPECT_TRUE(is_blank_row(record(3, {""})));
  EXPECT_TRUE(is_blank_row(record(3, {"", "", ""})));
  // A single space already counts as content; only empty values make a row blank.
  EXPECT_FALSE(is_blank_row(record(3, {"", " "})));
}

TEST(WineCsvExport, WritesStoredTextWithoutPadding) {
  WineRecord wine;
  // A lone backslash is the mark of an empty field, which export must turn into an empty value, as
  // out[2] shows.
  for (int f = 1; f <= 41; ++f) wine[f] = "\\";
  wine[1] = "CR\x90MANT D'ALSACE               ";  // stored at full width
  wine[6] = " LEADING BLANK";
  wine[9] = "12.50 ";
  wine[35] = "C\x93te-R\x93tie like";
  wine[42] = " ";
  auto out = export_row(27, wine);
  ASSERT_EQ(out.size(), 43u);
  EXPECT_EQ(out[0], "27");
  EXPECT_EQ(out[1], "CR\xC3\x89MANT D'ALSACE");
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[6], " LEADING BLANK");
  EXPECT_EQ(out[9], "12.50");
  EXPECT_EQ(out[35], "C\xC3\xB4te-R\xC3\xB4tie like");
  EXPECT_EQ(out[42], "");
  EXPECT_EQ(export_header().front(), "number");
  EXPECT_EQ(export_header().back(), "color_code");
}

TEST(WineCsvExport, ExportedRowsImportToTheSameFields) {
  WineRecord wine;
  // Fields not filled below must be empty text here, because the loop at the end compares all 42
  // with what the import stored.
  for (int f = 1; f <= 42; ++f) wine[f] = "";
  wine[1] = "GEWURZTRAMINER";
  wine[2] = "MAISON \x9D";  // a yen sign, just to leave ASCII
  // Vendor is stored in capitals, so É and Ü are used; small letters would come back changed and
  // break the comparison.
  wine[7] = "CAF\x90 \x9A";
  wine[3] = "NV";
  wine[4] = "WHITE";
  wine[5] = "FRANCE";
  wine[6] = "ALSACE";
  wine[36] = "Lychee, rose petal";
  wine[42] = "2";
  csv::Record header{1, export_header()};
  csv::Record line{2, export_row(1, wine)};
  auto back = stored(line, read_header(header));
  for (int f = 1; f <= 42; ++f) EXPECT_EQ(back[f], wine[f]) << "field " << f;
}

}  // namespace
}  // namespace corklore::test
