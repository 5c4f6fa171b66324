/*
 * Checks the CSV export of a wine file set on real files in temporary directories, mostly by round
 * trip: CSV text is imported into a new set, exported, then parsed or imported into another set
 * and compared. Each test builds its own sets, so nothing passes from one test to the next.
 * Between them the tests fix the exact bytes of the output, the numbering around a deleted wine,
 * the error for a set that is not there, and the apostrophe guard before values that look like
 * formulas.
 */
#include "tools/export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "base/cp437.h"
#include "base/letters.h"
#include "index/chains.h"
#include "store/record_layout.h"
#include "testing/temp_dir.h"
#include "store/wine_file_set.h"
#include "tools/create.h"
#include "tools/csv.h"
#include "tools/formula_guard.h"
#include "tools/import.h"

namespace corklore::test {
namespace {

// Binary mode keeps the bytes and line ends as they are on disk. If the file cannot be opened the
// result is an empty string, not an error.
std::string demo_csv() {
  std::ifstream in(std::string(CORKLORE_SOURCE_DIR) + "/data/demo_cellar.csv", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set named X, newly created in a temporary directory of its own. Both members are built before
// the constructor body runs, so the body can create the files at once.
struct NewSet {
  NewSet() : disk(make_real_disk()) {
    NewSetOptions o;
    o.title = "X";
    create_wine_file(*disk, dir.path(), "X", o);
  }
  // Uses export's default options, under which values that look like formulas are guarded.
  std::string exported() {
    std::ostringstream out;
    export_wines(*disk, dir.path(), "X", out);
    return out.str();
  }
  TempDir dir;
  std::unique_ptr<Disk> disk;
};

TEST(Export, ExportImportExportReproducesTheFile) {
  NewSet first;
  import_wines(*first.disk, first.dir.path(), "X", demo_csv());
  const std::string once = first.exported();
  NewSet second;
  import_wines(*second.disk, second.dir.path(), "X", once);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both files whole.
  EXPECT_TRUE(second.exported() == once);

  // And it holds what the demo file said, in its own order, numbered from 1.
  const auto original = csv::parse(demo_csv());
  const auto back = csv::parse(once);
  // An ASSERT, because the loop below uses the rows of one list to index the other.
  ASSERT_EQ(back.size(), original.size());
  EXPECT_EQ(back[0].fields.front(), "number");
  for (std::size_t r = 1; r < back.size(); ++r) {
    EXPECT_EQ(back[r].fields[0], std::to_string(r));
    // Export puts the wine's number in front, so column c of the demo file is column c + 1 here.
    std::vector<std::string> without_number(back[r].fields.begin() + 1, back[r].fields.end());
    // The key fields as the forms store them: SAINT-ÉMILION as SAINT-EMILION.
    std::vector<std::string> expected = original[r].fields;
    // Fields count from 1 and the vector from 0, so field f lies at f - 1. Only the six key fields
    // are adapted to the letter rule and their width; the other columns must come back exactly as
    // they were.
    for (int f = 1; f <= 6; ++f) {
      std::string& value = expected[static_cast<std::size_t>(f - 1)];
      value = cp437::to_utf8(restored_text(cp437::from_utf8(value), LetterRule::kKeyField, kFieldWidth[f]));
    }
    EXPECT_EQ(without_number, expected) << "row " << r;
  }
}

TEST(Export, StartsWithAByteOrderMarkAndEndsLinesWithCrLf) {
  NewSet set;
  import_wines(*set.disk, set.dir.path(), "X",
               "appellation,producer,vintage,type,country,region,comment1,color_code\n"
               "CR\xC3\x89MANT D'ALSACE,MAISON A,NV,SPARKLING,FRANCE,ALSACE,\"Fine, creamy\",2\n");
  const std::string text = set.exported();
  // The header is compared from offset 3 on because the UTF-8 byte order mark takes three bytes.
  ASSERT_TRUE(text.starts_with(csv::kByteOrderMark));
  const std::string header =
      "number,appellation,producer,vintage,type,country,region,vendor,purchase_date,price,"
      "value,quantity,bin,occasion,food,year_ready,breathe_time,drink_by,rating,sweetness,"
      "tasting_date,tasting_breathe_time,color,intensity,clarity,aroma,aroma_intensity,"
      "taste_sweetness,body,softness,acidity,flavor,balance,finish,aftertaste,comment1,"
      "comment2,comment3,score1,score2,score3,score4,color_code\r\n";
  EXPECT_EQ(text.substr(3, header.size()), header);
  // 43 columns: the number at 0, then the wine's fields 1 to 42, so an index here is also the
  // field's number. Columns the input did not name must come out empty.
  std::vector<std::string> row(43);
  row[0] = "1", row[1] = "CREMANT D'ALSACE", row[2] = "MAISON A", row[3] = "NV", row[4] = "SPARKLING",
  row[5] = "FRANCE", row[6] = "ALSACE", row[35] = "Fine, creamy", row[42] = "2";
  EXPECT_EQ(text.substr(3 + header.size()), csv::format_record(row));
  // Spelled out by hand, so that the quoting and the line end are also checked without
  // format_record. The seven commas after the comment enclose six empty fields, comment2 to
  // score4.
  EXPECT_TRUE(text.ends_with(",\"Fine, creamy\",,,,,,,2\r\n"));
}

TEST(Export, DeletedWinesAreLeftOutAndNumbersKept) {
  NewSet set;
  import_wines(
      *set.disk, set.dir.path(), "X",
      "appellation,producer,vintage,type,country,region\n"
      "BORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\nBORDEAUX,C,1985,RED,FRANCE,MEDOC\n");
  {
    // Deletes wine 2 step by step. The block closes the set's objects before export opens the
    // files again.
    WineFileSet files(*set.disk, set.dir.path(), "X");
    files.open();
    ChainHeads heads;
    files.load_chain_heads(heads);
    WineRecord w;
    files.read_wine(2, w);
    // Keys and links are copied before the record is cleared, because unlink_wine needs the wine's
    // old place in the chains.
    const KeyFields keys = key_fields_of(w);
    const WineLinks links = WineLinks::of(w);
    w.status = 0;
    w.next = w.prev = {};
    files.write_header(2, w);
    unlink_wine(files, heads, files.read_control(), 2, keys, links);
    files.push_freed_number(heads, 2);
  }
  const auto rows = csv::parse(set.exported());
  // The header and two wines. The first column is the record number and not a count of rows, so it
  // goes from 1 to 3.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].fields[0], "1");
  EXPECT_EQ(rows[2].fields[0], "3");
  EXPECT_EQ(rows[2].fields[2], "C");
}

TEST(Export, AMissingSetIsADiskErrorAndCreatesNothing) {
  TempDir dir;
  auto disk = make_real_disk();
  std::ostringstream out;
  EXPECT_THROW(export_wines(*disk, dir.path(), "NONE", out), DiskError);
  // A failed export must not leave files behind that opening the set might have made.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // With the .WNA file alone the set is still incomplete: the same error, and no .W file made on
  // the way.
  dir.write("NONE.WNA", "X,Y,Y\r\n");
  EXPECT_THROW(export_wines(*disk, dir.path(), "NONE", out), DiskError);
  EXPECT_FALSE(std::filesystem::exists(dir.file("NONE.W")));
}

}  // namespace
}  // namespace corklore::test

namespace corklore::test {
namespace {

TEST(FormulaGuard, AGuardGoesBeforeWhatASpreadsheetRunsAndComesOffExactlyOnce) {
  struct Case {
    std::string stored, exported;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"X\")", "'=HYPERLINK(\"X\")"},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@SUM", "'@SUM"},
      {"\tTAB", "'\tTAB"},
      {"\rCR", "'\rCR"},
      {"'=X", "''=X"},  // a guard of its own, kept apart from export's
      {"''+Y", "'''+Y"},
      {"'TIS", "'TIS"},  // no formula behind the apostrophe: nothing to guard
      {"A=B", "A=B"},
      {"'", "'"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Each case runs both ways. "'=X" has one apostrophe before the formula character, so it gains
    // one on export and loses one on import, which gives the stored value back.
    EXPECT_EQ(guarded_cell(c.stored), c.exported) << c.stored;
    std::string back = c.exported;
    take_off_guard(back);
    EXPECT_EQ(back, c.stored) << c.exported;
  }
  // A hand-written "'=" is a spreadsheet's text mark, taken off as well.
  std::string typed = "'=4";
  take_off_guard(typed);
  EXPECT_EQ(typed, "=4");
}

TEST(Export, FormulaLookingValuesAreGuardedAndTheRoundTripIsExact) {
  // Only the fields after the six that place a wine in its indexes may begin with a sign.
  const std::string csv =
      "appellation,producer,vintage,type,country,region,vendor,occasion,food,comment1,comment2\n"
      "A,B,1985,RED,FRANCE,MEDOC,=CMD|' /C CALC'!A0,+SUM(A1),@HOME,-- BEST --,=HYPERLINK(X)\n"
      "A,C,1990,WHITE,FRANCE,LOIRE,'=KEPT,'TIS,A=B,''+Y,plain\n";
  NewSet first;
  // Raw import stores "'=KEPT" with its apostrophe. The default import would take it off, and the
  // case of a value with an apostrophe of its own would be lost.
  const ImportReport report = import_wines(*first.disk, first.dir.path(), "X", csv, {.raw = true});
  // The message is only evaluated when the assertion fails, so front() is not called on an empty
  // list of problems.
  ASSERT_EQ(report.problem_count, 0) << report.problems.front().message;
  const std::string guarded = first.exported();
  const auto rows = csv::parse(guarded);
  ASSERT_EQ(rows.size(), 3u);
  // Pairs of column and expected value. Column 2 is a key field and shows that ordinary text gets
  // no guard.
  const std::vector<std::pair<std::size_t, std::string>> first_row = {
      {7, "'=CMD|' /C CALC'!A0"}, {13, "'+SUM(A1)"},      {14, "'@HOME"},
      {35, "'-- BEST --"},        {36, "'=HYPERLINK(X)"}, {2, "B"}};
  for (const auto& [column, value] : first_row) EXPECT_EQ(rows[1].fields[column], value);
  const std::vector<std::pair<std::size_t, std::string>> second_row = {
      {7, "''=KEPT"}, {13, "'TIS"}, {14, "A=B"}, {35, "'''+Y"}, {36, "plain"}};
  for (const auto& [column, value] : second_row) EXPECT_EQ(rows[2].fields[column], value);

  // Imported again, the wines are the same bytes, and export writes the same file.
  NewSet second;
  import_wines(*second.disk, second.dir.path(), "X", guarded);
  EXPECT_EQ(second.dir.read("X.W"), first.dir.read("X.W"));
  EXPECT_EQ(second.dir.read("X.WA"), first.dir.read("X.WA"));
  EXPECT_TRUE(second.exported() == guarded);

  // --raw: the values exactly as stored, and taken exactly as they stand.
  std::ostringstream raw;
  export_wines(*first.disk, first.dir.path(), "X", raw, {.raw = true});
  EXPECT_EQ(csv::parse(raw.str())[1].fields[7], "=CMD|' /C CALC'!A0");
  EXPECT_EQ(csv::parse(raw.str())[2].fields[7], "'=KEPT");
  NewSet third;
  // A raw export has to be imported raw as well: the default import would turn "'=KEPT" into
  // "=KEPT", and the files would differ.
  import_wines(*third.disk, third.dir.path(), "X", raw.str(), {.raw = true});
  EXPECT_EQ(third.dir.read("X.W"), first.dir.read("X.W"));
}

}  // namespace
}  // namespace corklore::test
