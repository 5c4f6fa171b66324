/*
 * Runs the CSV import on wine file sets in temporary directories and checks what ends up on disk,
 * often byte by byte. The fixture makes an empty set CELLAR before each test, and its helpers
 * import text, delete a wine, read raw records and run the chain checker over the result. Bad
 * values come back as problems in the report, while a refusal of the whole import is thrown as
 * ImportError, so the tests handle the two differently. Several tests take all_bytes() before and
 * after an import that must not write. Tests that compare two sets create the second one in a
 * directory of its own.
 */
#include "tools/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <iterator>

#include "index/buckets.h"
#include "index/chain_check.h"
#include "index/chains.h"
#include "testing/temp_dir.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/create.h"
#include "tools/csv.h"
#include "tools/export.h"
#include "tools/wine_csv.h"

namespace corklore::test {
namespace {

// The files compared as one set. all_bytes() and the comparisons between two sets walk this list,
// so a file whose suffix is not here goes uncompared.
const char* const kSuffixes[] = {".WNA", ".W", ".WA", ".WPO", ".WAV", ".W0"};

// Read in binary, so the parser sees the line ends as they stand in the file. A file that cannot
// be opened gives an empty string, which the bulk test rules out before it splits the text.
std::string demo_csv() {
  std::ifstream in(std::string(CORKLORE_SOURCE_DIR) + "/data/demo_cellar.csv", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImportTest : public testing::Test {
 protected:
  // The set is created in the body, after the initializers, because it needs both the directory
  // and the disk.
  ImportTest() : disk_(make_real_disk()) {
    NewSetOptions o;
    o.title = "CELLAR";
    create_wine_file(*disk_, dir_.path(), "CELLAR", o);
  }

  ImportReport import(const std::string& text, const ImportOptions& options = {}) {
    return import_wines(*disk_, dir_.path(), "CELLAR", text, options);
  }
  // An import that must go in.
  ImportReport accepted(const std::string& text, const ImportOptions& options = {}) {
    // ADD_FAILURE marks the test failed without leaving it, so every problem in the report is
    // printed and the caller still gets the report to check.
    ImportReport r = import(text, options);
    for (const auto& p : r.problems) ADD_FAILURE() << "line " << p.line << ": " << p.message;
    return r;
  }
  // Deletes wine n as the record view does.
  void erase(int n) {
    WineFileSet files(*disk_, dir_.path(), "CELLAR");
    files.open();
    ChainHeads h;
    files.load_chain_heads(h);
    const ControlSettings control = files.read_control();
    WineRecord w;
    files.read_wine(n, w);
    // Keys and links are copied out before the record is cleared below: unlink_wine needs the
    // buckets the wine was in and its old neighbours to close the gaps in the chains.
    const KeyFields keys = key_fields_of(w);
    const WineLinks links = WineLinks::of(w);
    // Status 0 marks the record as erased. Only the header is rewritten, so the wine's text stays
    // in the body until the number is taken again.
    w.status = 0;
    w.next = w.prev = {};
    files.write_header(n, w);
    unlink_wine(files, h, control, n, keys, links);
    // The freed number goes on top of the stack, so the wine erased last gives its number back
    // first.
    files.push_freed_number(h, n);
    files.close();
  }

  // The suffix and the bar frame each file's bytes, so content that moves from one file to its
  // neighbour still shows as a difference.
  std::string all_bytes() {
    std::string out;
    for (const char* s : kSuffixes) out += std::string(s) + ":" + dir_.read(std::string("CELLAR") + s) + "|";
    return out;
  }

  // Records have a fixed size and no file header stands before them, so wine 1 starts at byte 0
  // and wine n at n - 1 record sizes. A number just past the last record gives an empty string;
  // one further on makes substr throw.
  std::string inventory_record(int n) {
    return dir_.read("CELLAR.W").substr(kInventoryRecordSize * (n - 1), kInventoryRecordSize);
  }
  std::string tasting_record(int n) {
    return dir_.read("CELLAR.WA").substr(kTastingRecordSize * (n - 1), kTastingRecordSize);
  }

  // Opens the set anew on each call, so the counters and heads come from the disk and not from an
  // older copy.
  ChainHeads heads() {
    WineFileSet files(*disk_, dir_.path(), "CELLAR");
    files.open();
    ChainHeads h;
    files.load_chain_heads(h);
    return h;
  }

  // The checker's findings are compared as text with an empty string, so a failure prints what is
  // wrong with the chains and not just that something is.
  void expect_sound() { EXPECT_EQ(describe(check_wine_file(*disk_, dir_.path(), "CELLAR")), ""); }

  // Declared before disk_, so the directory is made first and outlives the disk object.
  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

// The six columns that the rows here fill. A test that appends a column gets it as column 7, and
// one that puts "number," in front makes the number column 1; the expected problem positions rest
// on this.
const std::string kKeys = "appellation,producer,vintage,type,country,region";

TEST_F(ImportTest, StoresEachWineAsTheFormsWould) {
  const auto summary = accepted(
      "number,appellation,producer,vintage,type,country,region,price,comment1,color,score1,sweetness\r\n"
      "77,hermitage,Domaine Chave,1990,RED,FRANCE,Rh\xC3\xB4ne,45.00,Smoky; p\xC3\xA9pper,3,4,5\r\n");
  // Without keep_numbers the 77 in the number column is passed over, and the first wine of an
  // empty set gets number 1.
  EXPECT_EQ(summary.numbers, std::vector<int>{1});
  EXPECT_TRUE(summary.written);
  // The text must not be longer than the width: the subtraction is unsigned, so a longer text
  // would ask for a huge string and throw.
  auto pad = [](std::string s, int width) { return s + std::string(width - s.size(), ' '); };
  // The 33-byte header: status 1, then zeros for all links, since a wine alone in the set has no
  // neighbour in any chain.
  std::string expected_inventory = "1" + std::string(32, '0');
  for (int f = 1; f <= 19; ++f) {
    static const std::map<int, std::string> given = {{1, "HERMITAGE"}, {2, "DOMAINE CHAVE"}, {3, "1990"},  {4, "RED"},
                                                     {5, "FRANCE"},    {6, "RHONE"},         {9, "45.00"}, {19, "5"}};
    // A field the row does not give is stored as a backslash padded to the field's width, so only
    // the given fields need to be listed above.
    expected_inventory += pad(given.count(f) ? given.at(f) : "\\", kFieldWidth[f]);
  }
  EXPECT_EQ(inventory_record(1), expected_inventory);
  const std::string tasting = tasting_record(1);
  EXPECT_EQ(tasting.substr(12, 1), "3");                           // colour descriptor
  EXPECT_EQ(tasting.substr(27, 65), pad("Smoky; p\x82pper", 65));  // case kept, CP437
  EXPECT_EQ(tasting.substr(222, 1), "4");                          // first score
  // The last byte of the 227-byte tasting record. The row has no color_code column, so the digit
  // can come only from the type.
  EXPECT_EQ(tasting.substr(226, 1), "1");                          // colour code from RED
  EXPECT_EQ(tasting.substr(0, 8), pad("\\", 8));                   // no tasting date
  const ChainHeads h = heads();
  EXPECT_EQ(h.wine_count(), 1);
  EXPECT_EQ(h.highest_number(), 1);
  expect_sound();
}

// Names as a collector types them, accents and all: every one goes in, the key fields in plain
// capitals, the free text with the code page's capitals where it has them, and a type Rosé
// without a colour column is the type ROSE with colour code 3.
TEST_F(ImportTest, AccentedNamesAreStoredByTheLetterRule) {
  // The literal is broken after \x89 because a hex escape runs on through following hex digits and
  // would swallow the c of "chezeaux".
  const auto report = accepted(
      "appellation,producer,vintage,type,country,region,vendor\n"
      "Pomerol,P\xC3\xA9trus,1990,Red,France,Bordeaux,Coop\xC3\xA9rative\n"
      "\xC3\x89"
      "chezeaux,Domaine X,1999,Red,France,Bourgogne,C\xC3\xB4te-R\xC3\xB4tie\n"
      "M\xC3\xBCller-Thurgau,Weingut Y,2019,White,Germany,Baden,M\xC3\xBCller\n"
      "C\xC3\xB4te-R\xC3\xB4tie,Guigal,2015,Red,France,Rh\xC3\xB4ne,\n"
      "Tavel,Domaine Z,2021,Ros\xC3\xA9,France,Rh\xC3\xB4ne,\n");
  ASSERT_EQ(report.numbers.size(), 5u);
  // Reads both records of the wine, since the names lie in the inventory record and the colour
  // code in the tasting record, then strips the padding so that plain text can be compared.
  auto field = [&](int n, int f) {
    WineFileSet files(*disk_, dir_.path(), "CELLAR");
    files.open();
    WineRecord w;
    files.read_wine(n, w);
    files.read_tasting(n, w);
    std::string text = w[f];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  EXPECT_EQ(field(1, field::kProducer), "PETRUS");
  // CP437 has a capital É at 0x90, so this free text keeps its accent, while the same letter in
  // the key field above becomes a plain E.
  EXPECT_EQ(field(1, field::kVendor), "COOP\x90RATIVE");
  EXPECT_EQ(field(2, field::kAppellation), "ECHEZEAUX");
  // CP437 has ô but no capital for it, so even free text falls back to the plain O here. The Ü of
  // wine 3 does exist, at 0x9A, and is kept.
  EXPECT_EQ(field(2, field::kVendor), "COTE-ROTIE");
  EXPECT_EQ(field(3, field::kAppellation), "MULLER-THURGAU");
  EXPECT_EQ(field(3, field::kVendor), "M\x9ALLER");
  EXPECT_EQ(field(4, field::kAppellation), "COTE-ROTIE");
  EXPECT_EQ(field(4, field::kRegion), "RHONE");
  EXPECT_EQ(field(5, field::kType), "ROSE");
  EXPECT_EQ(field(5, kColourCodeField), "3");
  const ChainHeads h = heads();
  // Wine 5 is the only one with colour code 3, so it must head this bucket whatever order the
  // chain keeps.
  EXPECT_EQ(h.head(type_country_bucket(3, 1)), 5) << "the rose wines' bucket";
  expect_sound();
}

// The import links many wines in bulk, and the saving loop below links them singly. Both must end
// in identical files, or sets would differ by how their wines came in.
TEST_F(ImportTest, BulkImportGivesTheBytesOfLinkingOneAtATime) {
  // Half the demo cellar first, so the second half is merged into filled chains.
  const std::string csv = demo_csv();
  ASSERT_FALSE(csv.empty());
  const auto records = csv::parse(csv);
  // Record 0 is the header, so it falls in the first half, and the second half starts with its own
  // copy. The demo's 150 wines make 151 records and half = 75: wines 1 to 75 go in first, 76 to
  // 150 after them.
  const std::size_t half = records.size() / 2;
  std::string first_half, second_half = csv::format_record(records[0].fields);
  for (std::size_t r = 0; r < records.size(); ++r)
    (r <= half ? first_half : second_half) += csv::format_record(records[r].fields);
  accepted(first_half);
  accepted(second_half);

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
    WineRecord w = wine_from_row(records[r], columns, control).wine;
    // The header is record 0, so the record index is also the number the wine gets in an empty
    // set.
    const int n = static_cast<int>(r);
    files.write_whole_wine(n, w, true);
    link_wine(files, h, control, n, w);
    // The wine count and the highest number are raised here by hand and written after each wine,
    // so the next link_wine starts from the state a separate save would have left.
    h.entry[kWineCountEntry]++;
    h.entry[kHighestNumberEntry] = static_cast<std::int16_t>(n);
    files.write_counters(h);
  }
  files.close();
  // Compared with == inside EXPECT_TRUE, so a mismatch names the suffix and does not dump whole
  // binary files.
  for (const char* s : kSuffixes)
    EXPECT_TRUE(dir_.read(std::string("CELLAR") + s) == other.read(std::string("CELLAR") + s)) << s;
  expect_sound();
}

TEST_F(ImportTest, ByteOrderMarkAndLineEndsMakeNoDifference) {
  const std::string body =
      kKeys + "\nBORDEAUX,CHATEAU X,1985,RED,FRANCE,MEDOC\nBAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT\n";
  accepted(body);
  const std::string plain = all_bytes();
  // Works for ASCII only: each character gets a zero byte beside it, so B becomes 42 00 in
  // little-endian order and 00 42 in big-endian order.
  auto utf16 = [](const std::string& ascii, bool little, bool mark) {
    std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : ascii) out += little ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  // No value in the body contains a comma, so replacing every comma changes the separators and
  // nothing else.
  std::string semicolons = body, tabs = body;
  std::replace(semicolons.begin(), semicolons.end(), ',', ';');
  std::replace(tabs.begin(), tabs.end(), ',', '\t');
  // The last two texts carry no mark, so their byte order has to be told from where the zero bytes
  // stand.
  const std::pair<std::string, std::string> named[] = {{body, "UTF-8 without a byte-order mark"},
                                                       {std::string(csv::kByteOrderMark) + body, "UTF-8"},
                                                       {utf16(body, true, true), "UTF-16 (little-endian)"},
                                                       {utf16(body, false, true), "UTF-16 (big-endian)"},
                                                       {utf16(body, true, false), "UTF-16 (little-endian)"},
                                                       {utf16(body, false, false), "UTF-16 (big-endian)"}};
  for (const auto& [text, name] : named) {
    TempDir other;
    NewSetOptions o;
    o.title = "CELLAR";
    create_wine_file(*disk_, other.path(), "CELLAR", o);
    const ImportReport r = import_wines(*disk_, other.path(), "CELLAR", text, {.dry_run = true});
    EXPECT_EQ(r.encoding, name);
    EXPECT_EQ(r.problem_count, 0) << name;
  }
  // Every variant goes into a fresh set and must give the bytes of the plain import. Besides
  // separators and encodings, the list covers CRLF line ends, a last row without a line end, and a
  // blank line and a row of nothing but commas, neither of which may become a wine or a problem.
  for (const std::string& variant :
       {std::string(csv::kByteOrderMark) + body, utf16(body, true, true), semicolons, tabs, utf16(tabs, false, false),
        std::string(csv::kByteOrderMark) + "appellation,producer,vintage,type,country,region\r\n"
                                           "BORDEAUX,CHATEAU X,1985,RED,FRANCE,MEDOC\r\n"
                                           "BAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT",
        body + "\n\n,,,,,\n"}) {
    TempDir other;
    NewSetOptions o;
    o.title = "CELLAR";
    create_wine_file(*disk_, other.path(), "CELLAR", o);
    EXPECT_EQ(import_wines(*disk_, other.path(), "CELLAR", variant).problem_count, 0);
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

TEST_F(ImportTest, EveryBadValueIsReportedAndNothingIsImported) {
  accepted(kKeys + "\nBORDEAUX,CHATEAU X,1985,RED,FRANCE,MEDOC\n");
  const std::string before = all_bytes();
  // Valid in all six columns, so a case that appends a bad value to it has that single problem.
  const std::string good = "BORDEAUX,CHATEAU Y,1990,RED,FRANCE,MEDOC";
  const BadRow cases[] = {
      {"short vintage", kKeys + "\n" + good + "\nBORDEAUX,CHATEAU Z,85,RED,FRANCE,MEDOC\n", 3, 3,
       "\"85\" must be a four-digit year or NV"},
      {"appellation with a digit", kKeys + "\n1ER CRU,X,1990,RED,FRANCE,MEDOC\n", 2, 1,
       "\"1ER CRU\" must begin with a letter A-Z"},
      {"empty region", kKeys + "\nBORDEAUX,X,1990,RED,FRANCE,\n", 2, 6, "must not be empty"},
      {"sparkling without colour", kKeys + "\nCAVA,X,NV,SPARKLING,SPAIN,PENEDES\n", 2, 4,
       "the type \"SPARKLING\" does not tell the colour; add a color_code column: 1 (red), 2 (white) or 3 (rose)"},
      {"empty colour code", kKeys + ",color_code\nCAVA,X,NV,SPARKLING,SPAIN,PENEDES,\n", 2, 7,
       "must be 1 (red), 2 (white) or 3 (rose), as the digit or the word; the type \"SPARKLING\" does not tell "
       "the colour"},
      {"score above its maximum", kKeys + ",score3\n" + good + ",7\n", 2, 7,
       "\"7\" must be a digit from 0 to 6, or empty"},
      {"descriptor beyond its list", kKeys + ",acidity\n" + good + ",6\n", 2, 7,
       "\"6\" must be a digit from 1 to 5 or its word (1 Flabby, 2 Light Acid, 3 Balanced, 4 Acid, 5 Heavy Acid), "
       "or empty"},
      {"a word of another list", kKeys + ",body\n" + good + ",Dry\n", 2, 7,
       "\"Dry\" must be a digit from 1 to 6 or its word (1 Extra Light, 2 Light, 3 Medium, 4 Medium Full, 5 Full, "
       "6 Heavy), or empty"},
      {"impossible date", kKeys + ",tasting_date\n" + good + ",02/30/99\n", 2, 7,
       "\"02/30/99\" must be a date MM/DD/YY (month 01-12, a day that month has; YYYY-MM-DD and MM/DD/YYYY are "
       "taken too)"},
      // The form is checked before the length: an ISO date is no longer "10 characters long".
      {"impossible ISO date", kKeys + ",purchase_date\n" + good + ",2019-02-30\n", 2, 7,
       "\"2019-02-30\" must be a date MM/DD/YY (month 01-12, a day that month has; YYYY-MM-DD and MM/DD/YYYY are "
       "taken too)"},
      {"a year a date cannot keep", kKeys + ",purchase_date\n" + good + ",1925-03-15\n", 2, 7,
       "\"1925-03-15\" has the year 1925, which a date cannot keep: dates hold two digits of the year, read as "
       "1930 to 2029"},
      {"a word for sweetness", kKeys + ",sweetness\n" + good + ",Sweetish\n", 2, 7,
       "\"Sweetish\" must be a sweetness digit from 1 to 6 or its word (1 Very Sweet, 2 Sweet, 3 Slightly Sweet, "
       "4 Slightly Dry, 5 Dry, 6 Very Dry), or empty"},
      {"a price that is no amount", kKeys + ",price\n" + good + ",$ten\n", 2, 7,
       "\"$ten\" must be an amount above 0 such as 24.95 (a \"$\" and thousands separators are dropped), or empty"},
      {"vintage too long, no year", kKeys + "\nBORDEAUX,X,19850,RED,FRANCE,MEDOC\n", 2, 3,
       "\"19850\" must be a four-digit year or NV"},
      {"too wide", kKeys + ",bin\n" + good + ",A1234\n", 2, 7, "\"A1234\" is 5 characters long; the field holds 4"},
      {"far too wide", kKeys + ",food\n" + good + "," + std::string(100000, 'F') + "\n", 2, 7,
       "\"" + std::string(40, 'F') + "...\" is 100000 characters long; the field holds 40"},
      {"accents too wide", kKeys + ",bin\n" + good + ",\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n", 2, 7,
       "\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\" is 5 characters long; the field holds 4"},
      {"row too short", kKeys + "\n" + good + "\nBORDEAUX,X\n", 3, 0, "the row has 2 values; the header has 6 columns"},
      {"unknown column", kKeys + ",colour\n" + good + ",1\n", 1, 7,
       "unknown column \"colour\" (leave it out with --ignore-column \"colour\", or every unknown column with "
       "--ignore-unknown-columns)"},
      {"no header", "", 1, 0, "the file is empty; it needs a header row naming the columns"},
      {"not CSV", kKeys + "\n" + good + "\n\"open,X\n", 3, 1, "a quoted field is never closed"},
      {"a carriage return alone", kKeys + "\r" + good + "\r", 1, 6, "a carriage return without a line feed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportReport r = import(c.text);
    // Exactly one: a fault must not set off a second message. It is an ASSERT because the next
    // lines read problems[0], which does not exist when the list is empty.
    ASSERT_EQ(r.problem_count, 1);
    EXPECT_EQ(r.problems[0].line, c.line);
    EXPECT_EQ(r.problems[0].column, c.column);
    EXPECT_EQ(r.problems[0].message, c.message);
    EXPECT_FALSE(r.written);
    // Checked after every case, which also lets all cases share one set.
    EXPECT_TRUE(all_bytes() == before);
  }
}

TEST_F(ImportTest, EveryBadRowIsNamedUpToTheLimitAndAllAreCounted) {
  std::string text = kKeys + "\n";
  for (int i = 0; i < 30; ++i) text += "BORDEAUX,X," + std::string(i % 2 ? "85" : "1990") + ",RED,FRANCE,MEDOC\n";
  text += "bordeaux,X,1990,RED,FRANCE,\n";  // the last row, with a problem of its own
  // The good rows are identical, so duplicates have to be allowed or they would add to the
  // outcome.
  const ImportReport r = import(text, {.problem_limit = 5, .allow_duplicates = true});
  // The 15 short vintages and the empty region of the last row. The limit of 5 caps only the list;
  // reading and counting go on to the end.
  EXPECT_EQ(r.problem_count, 16);
  ASSERT_EQ(r.problems.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r.problems[k].line, 3 + 2 * k);
  // One bad row keeps the good ones out too, so no number is given to any wine.
  EXPECT_EQ(r.numbers, std::vector<int>{});
  EXPECT_EQ(heads().wine_count(), 0);
}

TEST_F(ImportTest, DryRunChecksEverythingAndWritesNothing) {
  const std::string before = all_bytes();
  const ImportReport r =
      import(kKeys + "\nbordeaux,X,1990,RED,FRANCE,MEDOC\nCHABLIS,Y,NV,WHITE,FRANCE,BURGUNDY\n", {.dry_run = true});
  // A dry run still reports the numbers the wines would take, though it stores nothing.
  EXPECT_EQ(r.numbers, (std::vector<int>{1, 2}));
  // Only "bordeaux" is stored otherwise than given, as BORDEAUX; the other values are in capitals
  // already.
  EXPECT_EQ(r.change_count, 1);
  EXPECT_FALSE(r.written);
  EXPECT_TRUE(all_bytes() == before);
}

TEST_F(ImportTest, NewWinesTakeFreedNumbersFirstTheTopFirst) {
  accepted(kKeys +
           "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\n"
           "BORDEAUX,C,1985,RED,FRANCE,MEDOC\nBORDEAUX,D,1985,RED,FRANCE,MEDOC\n");
  erase(2);
  erase(4);  // the highest: the highest number goes down to 3
  ASSERT_EQ(heads().highest_number(), 3);
  // The stack holds 2 then 4 (on top): 4 is taken back first, then 2, then new numbers.
  const auto r = accepted(kKeys +
                          "\nBORDEAUX,E,1985,RED,FRANCE,MEDOC\nBORDEAUX,F,1985,RED,FRANCE,MEDOC\n"
                          "BORDEAUX,G,1985,RED,FRANCE,MEDOC\n");
  EXPECT_EQ(r.numbers, (std::vector<int>{4, 2, 5}));
  // Four wines less two erased plus three new ones.
  EXPECT_EQ(heads().wine_count(), 5);
  EXPECT_EQ(heads().highest_number(), 5);
  // The length is passed because a plain literal would end at its first zero byte and compare as
  // empty.
  EXPECT_EQ(dir_.read("CELLAR.WAV").substr(0, 2), std::string("\0\0", 2));  // the stack is empty again
  EXPECT_EQ(inventory_record(2).substr(0, 1), "1");
  // Byte 64 is the first of the producer: 33 header bytes and 31 of the appellation come before
  // it. F was the second new wine, so it took number 2.
  EXPECT_EQ(inventory_record(2).substr(64, 1), "F");
  expect_sound();
}

TEST_F(ImportTest, KeepNumbersRestoresTheNumberingOfASetWithDeletedWines) {
  accepted(demo_csv());
  for (int n : {3, 17, 150, 149, 80}) erase(n);
  std::ostringstream first;
  export_wines(*disk_, dir_.path(), "CELLAR", first);

  TempDir other;
  NewSetOptions o;
  o.title = "CELLAR";
  create_wine_file(*disk_, other.path(), "CELLAR", o);
  const ImportReport r = import_wines(*disk_, other.path(), "CELLAR", first.str(), {.keep_numbers = true});
  // The streamed message is evaluated only when the assertion fails, so problems[0] is not touched
  // on an empty list.
  ASSERT_EQ(r.problem_count, 0) << r.problems[0].message;
  EXPECT_EQ(r.numbers.size(), 145u);
  std::ostringstream second;
  export_wines(*disk_, other.path(), "CELLAR", second);
  // Export, import and export again must give the same text, which covers numbers and values
  // together.
  EXPECT_TRUE(first.str() == second.str());
  EXPECT_EQ(describe(check_wine_file(*disk_, other.path(), "CELLAR")), "");

  // The gaps are the free numbers, the lowest on top; 149 and 150 are past the last wine.
  WineFileSet files(*disk_, other.path(), "CELLAR");
  files.open();
  ChainHeads h;
  files.load_chain_heads(h);
  // Closed before the next import opens the same set.
  files.close();
  EXPECT_EQ(h.wine_count(), 145);
  EXPECT_EQ(h.highest_number(), 148);
  const ImportReport next = import_wines(
      *disk_, other.path(), "CELLAR", kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\n");
  // Unlike after deletions, where the number freed last comes first, the gaps of a restored set
  // are handed out from the lowest up.
  EXPECT_EQ(next.numbers, (std::vector<int>{3, 17}));
  EXPECT_EQ(describe(check_wine_file(*disk_, other.path(), "CELLAR")), "");
}

TEST_F(ImportTest, KeepNumbersRefusals) {
  const BadRow cases[] = {
      {"no number column", kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\n", 1, 0,
       "the header has no column number, which --keep-numbers needs"},
      {"no number", "number," + kKeys + "\n,BORDEAUX,A,1985,RED,FRANCE,MEDOC\n", 2, 1,
       "\"\" must be a wine number from 1 to 9999"},
      {"number too big", "number," + kKeys + "\n10000,BORDEAUX,A,1985,RED,FRANCE,MEDOC\n", 2, 1,
       "\"10000\" must be a wine number from 1 to 9999"},
      {"number twice", "number," + kKeys + "\n7,BORDEAUX,A,1985,RED,FRANCE,MEDOC\n7,BORDEAUX,B,1985,RED,FRANCE,MEDOC\n",
       3, 1, "wine number 7 is given on line 2 already"},
  };
  const std::string before = all_bytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportReport r = import(c.text, {.keep_numbers = true});
    ASSERT_EQ(r.problem_count, 1);
    EXPECT_EQ(r.problems[0].line, c.line);
    EXPECT_EQ(r.problems[0].column, c.column);
    EXPECT_EQ(r.problems[0].message, c.message);
    EXPECT_TRUE(all_bytes() == before);
  }
  // The cases above wrote nothing, so this is the first wine of the set, and it is what makes the
  // next import with keep_numbers impossible.
  accepted(kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\n");
  try {
    import("number," + kKeys + "\n5,BORDEAUX,B,1985,RED,FRANCE,MEDOC\n", {.keep_numbers = true});
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(std::string(e.what()),
              "--keep-numbers gives the wines the numbers of the file, so it needs a wine file that holds no wines; "
              "CELLAR holds 1 wine");
  }
}

TEST_F(ImportTest, NoNumbersBeyond9999) {
  // A set whose records run to 9998, all erased.
  std::string erased = std::string(kHeaderSize, '0') + std::string(kInventoryBodySize, ' ');
  std::string inventory, tasting;
  for (int n = 0; n < 9998; ++n) inventory += erased;
  // Written straight to the files, so the stack of freed numbers stays empty and none of these
  // 9998 numbers is offered again. The next wine must take 9999, which leaves room for one.
  dir_.write("CELLAR.W", inventory);
  dir_.write("CELLAR.WA", std::string(static_cast<std::size_t>(kTastingRecordSize) * 9998, ' '));
  const std::string two = kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\n";
  const std::string before = all_bytes();
  try {
    import(two);
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(std::string(e.what()),
              "line 3 holds wine 2 of the file; the wine file has room for 1 more (wine numbers stop at 9999)");
  }
  EXPECT_TRUE(all_bytes() == before);
  // The refusal above used up nothing: a single wine still gets the last number.
  EXPECT_EQ(accepted(kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\n").numbers, std::vector<int>{9999});
  try {
    import(kKeys + "\nBORDEAUX,C,1985,RED,FRANCE,MEDOC\n");
    ADD_FAILURE() << "imported a wine number 10000";
  } catch (const ImportError& e) {
    EXPECT_EQ(std::string(e.what()),
              "line 2 holds wine 1 of the file; the wine file has room for no more (wine numbers stop at 9999)");
  }
  expect_sound();
}

// Rows without end, as a program that never stops writes them to standard input; counts
// what was taken from it.
class EndlessRows : public std::streambuf {
 public:
  explicit EndlessRows(std::string header) : header_(std::move(header)) {}
  // Also tells underflow() whether the header is still to come: it goes out only while this is 0.
  std::size_t bytes_handed_out = 0;

 protected:
  // Called when the reader has used up the current piece. Rows are 33 bytes, so a piece without
  // the header is 125 rows, 4125 bytes.
  int_type underflow() override {
    piece_ = bytes_handed_out == 0 ? header_ : std::string();
    while (piece_.size() < 4096) piece_ += "BORDEAUX,A,1985,RED,FRANCE,MEDOC\n";
    bytes_handed_out += piece_.size();
    // The reader's pointers go into piece_, so it has to be a member and stay unchanged until the
    // next call.
    setg(piece_.data(), piece_.data(), piece_.data() + piece_.size());
    return traits_type::to_int_type(piece_[0]);
  }

 private:
  std::string header_;
  std::string piece_;
};

TEST_F(ImportTest, TextWithoutEndStopsAtTheFirstWineBeyondTheRoom) {
  const std::string before = all_bytes();
  {
    EndlessRows rows(kKeys + "\n");
    std::istream in(&rows);
    try {
      import_wines(*disk_, dir_.path(), "CELLAR", in, {.allow_duplicates = true});  // the rows repeat
      ADD_FAILURE() << "imported";
    } catch (const ImportError& e) {
      EXPECT_EQ(std::string(e.what()),
                "line 10001 holds wine 10000 of the file; the wine file has room for 9999 more (wine numbers stop at "
                "9999)");
    }
    // 10001 lines of 33 bytes are about 330,000 bytes; the bound of 604,840 leaves space for
    // reading ahead in blocks but not for reading on without end.
    EXPECT_LT(rows.bytes_handed_out, 10001u * 40 + 200 * 1024) << "read on past the first wine beyond the room";
  }
  {
    // Every row a problem (the numbers are missing): the reading stops at the same place.
    EndlessRows rows("number," + kKeys + "\n");
    std::istream in(&rows);
    const ImportReport report = import_wines(*disk_, dir_.path(), "CELLAR", in, {.keep_numbers = true});
    // Once rows have problems, reaching the end of the room returns the report and does not throw.
    // Row 10000 stops the reading and is not counted.
    EXPECT_EQ(report.problem_count, 9999);
    EXPECT_LT(rows.bytes_handed_out, 10001u * 40 + 200 * 1024) << "read on past the first wine beyond the room";
  }
  EXPECT_TRUE(all_bytes() == before);
}

TEST_F(ImportTest, DamagedSetsAreRefused) {
  accepted(kKeys + "\nBORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\n");
  std::string heads_file = dir_.read("CELLAR.WPO");
  // Entries are 16-bit, numbered from 1, low byte first, so this changes the count from 2 to 7.
  heads_file[2 * (kWineCountEntry - 1)] = 7;  // a wrong wine count
  dir_.write("CELLAR.WPO", heads_file);
  // Taken after the damage: the refused import must not repair the set either.
  const std::string before = all_bytes();
  try {
    import(kKeys + "\nBORDEAUX,C,1985,RED,FRANCE,MEDOC\n");
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    // Only part of the message is looked for, as the checker's finding stands inside a longer
    // text.
    EXPECT_NE(std::string(e.what()).find("the chain-head file counts 7 wines"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(all_bytes() == before);
}

TEST_F(ImportTest, AHeaderAloneImportsNothing) {
  const std::string before = all_bytes();
  EXPECT_EQ(accepted(kKeys + "\r\n").numbers.size(), 0u);
  EXPECT_TRUE(all_bytes() == before);
}

TEST_F(ImportTest, AMissingSetIsADiskError) {
  EXPECT_THROW(import_wines(*disk_, dir_.path(), "NOSUCH", kKeys + "\n"), DiskError);
  // A failed import must not leave a new file behind under the name it was given.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("NOSUCH.W")));
}

}  // namespace
}  // namespace corklore::test
