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
#include "tools/import.h"

namespace corklore::test {
namespace {

std::string demo_csv() {
  std::ifstream in(std::string(CORKLORE_SOURCE_DIR) + "/data/demo_cellar.csv", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct NewSet {
  NewSet() : disk(make_real_disk()) {
    NewSetOptions o;
    o.title = "X";
    create_wine_file(*disk, dir.path(), "X", o);
  }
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
  EXPECT_TRUE(second.exported() == once);

  // And it holds what the demo file said, in its own order, numbered from 1.
  const auto original = csv::parse(demo_csv());
  const auto back = csv::parse(once);
  ASSERT_EQ(back.size(), original.size());
  EXPECT_EQ(back[0].fields.front(), "number");
  for (std::size_t r = 1; r < back.size(); ++r) {
    EXPECT_EQ(back[r].fields[0], std::to_string(r));
    std::vector<std::string> without_number(back[r].fields.begin() + 1, back[r].fields.end());
    // The key fields as the forms store them: SAINT-ÉMILION as SAINT-EMILION.
    std::vector<std::string> expected = original[r].fields;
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
  ASSERT_TRUE(text.starts_with(csv::kByteOrderMark));
  const std::string header = "number,appellation,producer,vintage,type,country,region,vendor,purchase_date,price,"
                             "value,quantity,bin,occasion,food,year_ready,breathe_time,drink_by,rating,sweetness,"
                             "tasting_date,tasting_breathe_time,color,intensity,clarity,aroma,aroma_intensity,"
                             "taste_sweetness,body,softness,acidity,flavor,balance,finish,aftertaste,comment1,"
                             "comment2,comment3,score1,score2,score3,score4,color_code\r\n";
  EXPECT_EQ(text.substr(3, header.size()), header);
  std::vector<std::string> row(43);
  row[0] = "1", row[1] = "CREMANT D'ALSACE", row[2] = "MAISON A", row[3] = "NV", row[4] = "SPARKLING",
  row[5] = "FRANCE", row[6] = "ALSACE", row[35] = "Fine, creamy", row[42] = "2";
  EXPECT_EQ(text.substr(3 + header.size()), csv::format_record(row));
  EXPECT_TRUE(text.ends_with(",\"Fine, creamy\",,,,,,,2\r\n"));
}

TEST(Export, DeletedWinesAreLeftOutAndNumbersKept) {
  NewSet set;
  import_wines(*set.disk, set.dir.path(), "X",
               "appellation,producer,vintage,type,country,region\n"
               "BORDEAUX,A,1985,RED,FRANCE,MEDOC\nBORDEAUX,B,1985,RED,FRANCE,MEDOC\nBORDEAUX,C,1985,RED,FRANCE,MEDOC\n");
  {
    WineFileSet files(*set.disk, set.dir.path(), "X");
    files.open();
    ChainHeads heads;
    files.load_chain_heads(heads);
    WineRecord w;
    files.read_wine(2, w);
    const KeyFields keys = key_fields_of(w);
    const WineLinks links = WineLinks::of(w);
    w.status = 0;
    w.next = w.prev = {};
    files.write_header(2, w);
    unlink_wine(files, heads, files.read_control(), 2, keys, links);
    files.push_freed_number(heads, 2);
  }
  const auto rows = csv::parse(set.exported());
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
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  dir.write("NONE.WNA", "X,Y,Y\r\n");
  EXPECT_THROW(export_wines(*disk, dir.path(), "NONE", out), DiskError);
  EXPECT_FALSE(std::filesystem::exists(dir.file("NONE.W")));
}

}  // namespace
}  // namespace corklore::test
