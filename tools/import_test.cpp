#include "tools/import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "index/chain_check.h"
#include "index/chains.h"
#include "testing/temp_dir.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/create.h"
#include "tools/csv.h"
#include "tools/wine_csv.h"

namespace corklore::test {
namespace {

const char* const kSuffixes[] = {".WNA", ".W", ".WA", ".WPO", ".WAV", ".W0"};

std::string demo_csv() {
  std::ifstream in(std::string(CORKLORE_SOURCE_DIR) + "/data/demo_cellar.csv", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImportTest : public testing::Test {
 protected:
  ImportTest() : disk_(make_real_disk()) {
    NewSetOptions o;
    o.title = "CELLAR";
    create_wine_file(*disk_, dir_.path(), "CELLAR", o);
  }

  ImportSummary import(const std::string& text) { return import_wines(*disk_, dir_.path(), "CELLAR", text); }

  std::string all_bytes() {
    std::string out;
    for (const char* s : kSuffixes) out += std::string(s) + ":" + dir_.read(std::string("CELLAR") + s) + "|";
    return out;
  }

  std::string inventory_record(int n) { return dir_.read("CELLAR.W").substr(kInventoryRecordSize * (n - 1), kInventoryRecordSize); }
  std::string tasting_record(int n) { return dir_.read("CELLAR.WA").substr(kTastingRecordSize * (n - 1), kTastingRecordSize); }

  ChainHeads heads() {
    WineFileSet files(*disk_, dir_.path(), "CELLAR");
    files.open();
    ChainHeads h;
    files.load_chain_heads(h);
    return h;
  }

  void expect_sound() { EXPECT_EQ(describe(check_wine_file(*disk_, dir_.path(), "CELLAR")), ""); }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

const std::string kKeys = "appellation,producer,vintage,type,country,region";

TEST_F(ImportTest, StoresEachWineAsTheFormsWould) {
  const auto summary = import(
      "number,appellation,producer,vintage,type,country,region,price,comment1,color,score1,sweetness\r\n"
      "77,hermitage,Domaine Chave,1990,RED,FRANCE,Rh\xC3\xB4ne,45.00,Smoky; p\xC3\xA9pper,3,4,5\r\n");
  EXPECT_EQ(summary.first_number, 1);
  EXPECT_EQ(summary.count, 1);
  auto pad = [](std::string s, int width) { return s + std::string(width - s.size(), ' '); };
  std::string expected_inventory = "1" + std::string(32, '0');
  for (int f = 1; f <= 19; ++f) {
    static const std::map<int, std::string> given = {{1, "HERMITAGE"}, {2, "DOMAINE CHAVE"}, {3, "1990"}, {4, "RED"},
                                                     {5, "FRANCE"},    {6, "RH\x93NE"},     {9, "45.00"}, {19, "5"}};
    expected_inventory += pad(given.count(f) ? given.at(f) : "\\", kFieldWidth[f]);
  }
  EXPECT_EQ(inventory_record(1), expected_inventory);
  const std::string tasting = tasting_record(1);
  EXPECT_EQ(tasting.substr(12, 1), "3");                                     // colour descriptor
  EXPECT_EQ(tasting.substr(27, 65), pad("Smoky; p\x82pper", 65));            // case kept, CP437
  EXPECT_EQ(tasting.substr(222, 1), "4");                                    // first score
  EXPECT_EQ(tasting.substr(226, 1), "1");                                    // colour code from RED
  EXPECT_EQ(tasting.substr(0, 8), pad("\\", 8));                             // no tasting date
  const ChainHeads h = heads();
  EXPECT_EQ(h.wine_count(), 1);
  EXPECT_EQ(h.highest_number(), 1);
  expect_sound();
}

TEST_F(ImportTest, BulkImportGivesTheBytesOfLinkingOneAtATime) {
  // Half the demo cellar first, so the second half is merged into filled chains.
  const std::string csv = demo_csv();
  ASSERT_FALSE(csv.empty());
  const auto records = csv::parse(csv);
  const std::size_t half = records.size() / 2;
  std::string first_half, second_half = csv::format_record(records[0].fields);
  for (std::size_t r = 0; r < records.size(); ++r)
    (r <= half ? first_half : second_half) += csv::format_record(records[r].fields);
  import(first_half);
  import(second_half);

  // The same wines saved one by one, as the program saves a wine, into another set.
  TempDir other;
  NewSetOptions o;
  o.title = "CELLAR";
  create_wine_file(*disk_, other.path(), "CELLAR", o);
  WineFileSet files(*disk_, other.path(), "CELLAR");
  files.open();
  ChainHeads h;
  files.load_chain_heads(h);
  const ControlSettings control = files.read_control();
  const ColumnMap columns = read_header(records[0]);
  for (std::size_t r = 1; r < records.size(); ++r) {
    WineRecord w = wine_from_row(records[r], columns);
    const int n = static_cast<int>(r);
    files.write_whole_wine(n, w, true);
    link_wine(files, h, control, n, w);
    h.entry[kWineCountEntry]++;
    h.entry[kHighestNumberEntry] = static_cast<std::int16_t>(n);
    files.write_counters(h);
  }
  files.close();
  for (const char* s : kSuffixes)
    EXPECT_TRUE(dir_.read(std::string("CELLAR") + s) == other.read(std::string("CELLAR") + s)) << s;
  expect_sound();
}

TEST_F(ImportTest, ByteOrderMarkAndLineEndsMakeNoDifference) {
  const std::string body = kKeys + "\nBORDEAUX,CHATEAU X,1985,RED,FRANCE,MEDOC\nBAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT\n";
  import(body);
  const std::string plain = all_bytes();
  for (const std::string& variant : {std::string(csv::kByteOrderMark) + body,
                                     std::string(csv::kByteOrderMark) +
                                         "appellation,producer,vintage,type,country,region\r\n"
                                         "BORDEAUX,CHATEAU X,1985,RED,FRANCE,MEDOC\r\n"
                                         "BAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT",
                                     body + "\n\n,,,,,\n"}) {
    TempDir other;
    NewSetOptions o;
    o.title = "CELLAR";
    create_wine_file(*disk_, other.path(), "CELLAR", o);
    import_wines(*disk_, other.path(), "CELLAR", variant);
    std::string bytes;
    for (const char* s : kSuffixes) bytes += std::string(s) + ":" + other.read(std::string("CELLAR") + s) + "|";
    EXPECT_TRUE(bytes == plain);
  }
}

struct BadRow {
  const char* name;
  std::string text;
  int line;
  int column;
  std::string message;
};

TEST_F(ImportTest, TheFirstBadRowIsReportedAndNothingIsImported) {
  import(kKeys + "\nBORDEAUX,CHATEAU X,1985,RED,FRANCE,MEDOC\n");
  const std::string before = all_bytes();
  const std::string good = "BORDEAUX,CHATEAU Y,1990,RED,FRANCE,MEDOC";
  const BadRow cases[] = {
      {"short vintage", kKeys + "\n" + good + "\nBORDEAUX,CHATEAU Z,85,RED,FRANCE,MEDOC\nBAD\n", 3, 3,
       "\"85\" must be a four-digit year or NV"},
      {"appellation with a digit", kKeys + "\n1ER CRU,X,1990,RED,FRANCE,MEDOC\n", 2, 1,
       "\"1ER CRU\" must begin with a letter A-Z"},
      {"empty region", kKeys + "\nBORDEAUX,X,1990,RED,FRANCE,\n", 2, 6, "must not be empty"},
      {"sparkling without colour", kKeys + "\nCAVA,X,NV,SPARKLING,SPAIN,PENEDES\n", 2, 4,
       "the type \"SPARKLING\" does not tell the colour; add a color_code column: 1 (red), 2 (white) or 3 (rose)"},
      {"empty colour code", kKeys + ",color_code\nCAVA,X,NV,SPARKLING,SPAIN,PENEDES,\n", 2, 7,
       "must be 1 (red), 2 (white) or 3 (rose); the type \"SPARKLING\" does not tell the colour"},
      {"score above its maximum", kKeys + ",score3\n" + good + ",7\n", 2, 7, "\"7\" must be a digit from 0 to 6, or empty"},
      {"descriptor beyond its list", kKeys + ",acidity\n" + good + ",6\n", 2, 7,
       "\"6\" must be a digit from 1 to 5, or empty"},
      {"impossible date", kKeys + ",tasting_date\n" + good + ",02/30/99\n", 2, 7,
       "\"02/30/99\" must be a date MM/DD/YY (month 01-12, a day that month has)"},
      {"too wide", kKeys + ",bin\n" + good + ",A1234\n", 2, 7, "\"A1234\" is 5 characters long; the field holds 4"},
      {"far too wide", kKeys + ",food\n" + good + "," + std::string(100000, 'F') + "\n", 2, 7,
       "\"" + std::string(40, 'F') + "...\" is 100000 characters long; the field holds 40"},
      {"accent too wide", kKeys + ",rating\n" + good + ",\xC3\xA9\xC3\xA9\xC3\xA9\n", 2, 7,
       "\"\xC3\xA9\xC3\xA9\xC3\xA9\" is 3 characters long; the field holds 2"},
      {"not in the code page", kKeys + "\nC\xC3\x94TE-R\xC3\x94TIE,X,1990,RED,FRANCE,RHONE\n", 2, 1,
       "holds \"\xC3\x94\" (U+00D4), which code page 437 does not have; it has the small letter \"\xC3\xB4\""},
      {"row too short", kKeys + "\n" + good + "\nBORDEAUX,X\n", 3, 0, "the row has 2 values; the header has 6 columns"},
      {"unknown column", kKeys + ",colour\n" + good + ",1\n", 1, 7, "unknown column \"colour\""},
      {"no header", "", 1, 0, "the file is empty; it needs a header row naming the columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      import(c.text);
      ADD_FAILURE() << "imported";
    } catch (const ImportError& e) {
      EXPECT_EQ(e.line, c.line);
      EXPECT_EQ(e.column, c.column);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_TRUE(all_bytes() == before);
  }
  EXPECT_THROW(import(kKeys + "\n" + good + "\n\"open,X\n"), csv::SyntaxError);
  EXPECT_TRUE(all_bytes() == before);
}

TEST_F(ImportTest, NewWinesTakeNumbersAfterTheLastRecord) {
  import(kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\n"
                 "BORDEAUX,C,1985,RED,FRANCE,MEDOC\n");
  {  // delete wines 2 and then 3 (the highest), as the record view does
    WineFileSet files(*disk_, dir_.path(), "CELLAR");
    files.open();
    ChainHeads h;
    files.load_chain_heads(h);
    const ControlSettings control = files.read_control();
    for (int n : {2, 3}) {
      WineRecord w;
      files.read_wine(n, w);
      const KeyFields keys = key_fields_of(w);
      const WineLinks links = WineLinks::of(w);
      w.status = 0;
      w.next = w.prev = {};
      files.write_header(n, w);
      unlink_wine(files, h, control, n, keys, links);
      files.push_freed_number(h, n);
    }
    files.close();
  }
  ASSERT_EQ(heads().highest_number(), 2);
  const auto summary = import(kKeys + "\nBORDEAUX,D,1985,RED,FRANCE,MEDOC\nBORDEAUX,E,1985,RED,FRANCE,MEDOC\n");
  EXPECT_EQ(summary.first_number, 4);
  EXPECT_EQ(summary.count, 2);
  EXPECT_EQ(heads().wine_count(), 3);
  EXPECT_EQ(heads().highest_number(), 5);
  EXPECT_EQ(inventory_record(2)[0], '0');  // freed numbers stay free
  EXPECT_EQ(inventory_record(3)[0], '0');
  expect_sound();
}

TEST_F(ImportTest, NoNumbersBeyond9999) {
  // A set whose records run to 9998, all erased.
  std::string erased = std::string(kHeaderSize, '0') + std::string(kInventoryBodySize, ' ');
  std::string inventory, tasting;
  for (int n = 0; n < 9998; ++n) inventory += erased;
  dir_.write("CELLAR.W", inventory);
  dir_.write("CELLAR.WA", std::string(static_cast<std::size_t>(kTastingRecordSize) * 9998, ' '));
  const std::string two = kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\n";
  const std::string before = all_bytes();
  try {
    import(two);
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(e.line, 0);
    EXPECT_EQ(std::string(e.what()),
              "the wine file's records run to 9998; 2 more wines would need numbers beyond 9999");
  }
  EXPECT_TRUE(all_bytes() == before);
  EXPECT_EQ(import(kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\n").first_number, 9999);
  try {
    import(kKeys + "\nBORDEAUX,C,1985,RED,FRANCE,MEDOC\n");
    ADD_FAILURE() << "imported a wine number 10000";
  } catch (const ImportError& e) {
    EXPECT_EQ(std::string(e.what()), "the wine file's records run to 9999; 1 more wine would need a number beyond 9999");
  }
  expect_sound();
}

TEST_F(ImportTest, DamagedSetsAreRefused) {
  import(kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\n");
  std::string heads_file = dir_.read("CELLAR.WPO");
  heads_file[2 * (kWineCountEntry - 1)] = 7;  // a wrong wine count
  dir_.write("CELLAR.WPO", heads_file);
  const std::string before = all_bytes();
  try {
    import(kKeys + "\nBORDEAUX,C,1985,RED,FRANCE,MEDOC\n");
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(e.line, 0);
    EXPECT_NE(std::string(e.what()).find("the chain-head file counts 7 wines"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(all_bytes() == before);
}

TEST_F(ImportTest, AHeaderAloneImportsNothing) {
  const std::string before = all_bytes();
  EXPECT_EQ(import(kKeys + "\r\n").count, 0);
  EXPECT_TRUE(all_bytes() == before);
}

TEST_F(ImportTest, AMissingSetIsADiskError) {
  EXPECT_THROW(import_wines(*disk_, dir_.path(), "NOSUCH", kKeys + "\n"), DiskError);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("NOSUCH.W")));
}

}  // namespace
}  // namespace corklore::test
