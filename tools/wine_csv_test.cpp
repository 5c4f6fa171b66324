#include "tools/wine_csv.h"

#include <gtest/gtest.h>

namespace corklore::test {
namespace {

csv::Record record(int line, std::vector<std::string> fields) { return {line, std::move(fields)}; }

const csv::Record kHeader = record(1, {"appellation", "producer", "vintage", "type", "country",
                                       "region", "comment1", "food", "color_code"});

csv::Record row(std::string appellation, std::string comment = "", std::string food = "",
                std::string type = "RED", std::string colour = "") {
  return record(2, {std::move(appellation), "DOMAINE X", "1990", std::move(type), "FRANCE", "RHONE",
                    std::move(comment), std::move(food), std::move(colour)});
}

TEST(WineCsvHeader, MapsColumnsToFields) {
  auto map = read_header(record(1, {"Number", " APPELLATION ", "producer", "vintage", "type",
                                    "country", "region", "score4"}));
  EXPECT_EQ(map.field_of_column, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 41}));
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
  auto with = [&](std::vector<std::string> extra) {
    auto v = keys;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  const Case cases[] = {
      {with({"colour"}), 7, "unknown column \"colour\""},
      // A header saved in UTF-16: its bytes are no text to put in a message as they are.
      {{"\xFF\xFE" + std::string("a\0p\0", 4)}, 1, "unknown column \"??a?p?\""},
      {with({std::string(100, 'x')}), 7, "unknown column \"" + std::string(40, 'x') + "...\""},
      {with({"food", "Food"}), 8, "the column food appears twice"},
      {{"appellation", "producer", "vintage", "type", "country"}, 0,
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

TEST(WineCsvRow, ShapesTextAsTheFormsStoreIt) {
  const auto map = read_header(kHeader);
  // Capitals in fields 1-18 only; case kept in comments; trailing blanks dropped.
  auto wine = wine_from_row(row("hermitage  ", "Peppery, smoky  ", "lamb stew"), map);
  EXPECT_EQ(wine[1], "HERMITAGE");
  EXPECT_EQ(wine[35], "Peppery, smoky");
  EXPECT_EQ(wine[14], "LAMB STEW");
  EXPECT_EQ(wine.status, 1);
  // Accents become code page 437; the keyboard capitalises a-z only.
  wine = wine_from_row(row("CR\xC3\x89MANT", "C\xC3\xB4te-R\xC3\xB4tie"), map);
  EXPECT_EQ(wine[1], "CR\x90MANT");
  EXPECT_EQ(wine[35], "C\x93te-R\x93tie");
  wine = wine_from_row(row("c\xC3\xB4te"), map);
  EXPECT_EQ(wine[1], "C\x93TE");
}

TEST(WineCsvRow, ColourCodeComesFromTheTypeWhenLeftOut) {
  const auto map = read_header(kHeader);
  const std::pair<std::string, std::string> cases[] = {
      {"RED", "1"}, {"white", "2"}, {"ROSE", "3"}, {"SPARKLING", ""}, {"OTHER", ""}};
  for (const auto& [type, colour] : cases)
    EXPECT_EQ(wine_from_row(row("A", "", "", type), map)[42], colour) << type;
  EXPECT_EQ(wine_from_row(row("A", "", "", "SPARKLING", "2"), map)[42], "2");
  EXPECT_EQ(wine_from_row(row("A", "", "", "RED", "3"), map)[42], "3");
}

TEST(WineCsvRow, RefusesTextNoFieldCanHold) {
  const auto map = read_header(kHeader);
  struct Case {
    csv::Record input;
    int column;
    std::string message;
  };
  const Case cases[] = {
      {row("C\xC3\x94TE-R\xC3\x94TIE"), 1,
       "holds \"\xC3\x94\" (U+00D4), which code page 437 does not have; it has the small letter "
       "\"\xC3\xB4\""},
      {row("A", "snow \xE2\x98\x83 man"), 7, "holds \"\xE2\x98\x83\" (U+2603), which code page 437 does not have"},
      {row("A", "tab\there"), 7, "holds the control character U+0009; a field is one line of text"},
      {row("A", "", "two\r\nlines"), 8, "holds the control character U+000D; a field is one line of text"},
      {row("A", "say \"hi\""), 7, "holds a double quote, which no field can hold"},
      {row("A", "bad \xC3"), 7, "the text is not valid UTF-8"},
      {row("A", "overlong \xC0\xAF"), 7, "the text is not valid UTF-8"},
      {record(5, {"A", "B"}), 0, "the row has 2 values; the header has 9 columns"},
  };
  for (const auto& c : cases) {
    try {
      wine_from_row(c.input, map);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const CsvInputError& e) {
      EXPECT_EQ(e.line, c.input.line);
      EXPECT_EQ(e.column, c.column) << c.message;
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(WineCsvRow, BlankRows) {
  EXPECT_TRUE(is_blank_row(record(3, {""})));
  EXPECT_TRUE(is_blank_row(record(3, {"", "", ""})));
  EXPECT_FALSE(is_blank_row(record(3, {"", " "})));
}

TEST(WineCsvExport, WritesStoredTextWithoutPadding) {
  WineRecord wine;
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
  for (int f = 1; f <= 42; ++f) wine[f] = "";
  wine[1] = "GEW\x9ARZTRAMINER";
  wine[2] = "MAISON \xA5";  // a yen sign, just to leave ASCII
  wine[3] = "NV";
  wine[4] = "WHITE";
  wine[5] = "FRANCE";
  wine[6] = "ALSACE";
  wine[36] = "Lychee, rose petal";
  wine[42] = "2";
  csv::Record header{1, export_header()};
  csv::Record line{2, export_row(1, wine)};
  auto back = wine_from_row(line, read_header(header));
  for (int f = 1; f <= 42; ++f) EXPECT_EQ(back[f], wine[f]) << "field " << f;
}

}  // namespace
}  // namespace corklore::test
