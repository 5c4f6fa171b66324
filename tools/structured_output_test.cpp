// What scripts read: the JSON and NDJSON forms of export, list and the reports, parsed back
// and held against the CSV of the same wines.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "testing/json_reader.h"
#include "testing/temp_dir.h"
#include "tools/csv.h"
#include "tools/wine_csv.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

// Opened in binary so that the line ends reach the import exactly as the file has them.
std::string demo_csv() {
  std::ifstream in(std::string(CORKLORE_SOURCE_DIR) + "/data/demo_cellar.csv", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line feed at the very end adds no empty last line, so for NDJSON the count of lines is the
// count of objects.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool is_date_key(const std::string& key) { return key == "purchase_date" || key == "tasting_date"; }

// The CSV text a JSON value stands for: a number or a string as it reads, null as empty, an ISO
// date as MM/DD/YY.
std::string as_csv_text(const std::string& key, const Json& v) {
  if (v.kind == Json::Kind::kNull) return "";
  // An ISO date is known by its ten characters and the dash after the year: 2019-03-15 gives 03,
  // 15 and 19, so 03/15/19. Other text under a date key falls through and is compared as it
  // stands.
  if (is_date_key(key) && v.kind == Json::Kind::kString && v.text.size() == 10 && v.text[4] == '-')
    return v.text.substr(5, 2) + "/" + v.text.substr(8, 2) + "/" + v.text.substr(2, 2);
  return v.text;
}

// Equal as CSV and JSON hold them: numbers by their value (24.5 is 24.50), the rest as text.
void expect_same_wine(const std::vector<std::string>& header, const csv::Record& row, const Json& wine) {
  // A failed ASSERT leaves this helper but not the test that called it, so the loop over the wines
  // goes on and later wines are still compared.
  ASSERT_EQ(wine.kind, Json::Kind::kObject);
  // Compares the order of the keys as well as their names, so the JSON must keep the column order
  // of the CSV.
  ASSERT_EQ(wine.keys(), header);
  for (std::size_t k = 0; k < header.size(); ++k) {
    const Json& v = wine[header[k]];
    const std::string& text = row.fields[k];
    if (v.kind == Json::Kind::kNumber) {
      // An empty CSV field has to be null in JSON, not a number; this also keeps std::stod from
      // throwing on empty text.
      ASSERT_FALSE(text.empty()) << header[k];
      EXPECT_DOUBLE_EQ(std::stod(v.text), std::stod(text)) << "wine " << row.fields[0] << ", " << header[k];
    } else {
      EXPECT_EQ(as_csv_text(header[k], v), text) << "wine " << row.fields[0] << ", " << header[k];
    }
  }
}

// Each test gets its own wine file in a temporary directory, made by create and filled by
// importing the demo CSV through the same command line entry that the tests then read from.
class ScriptForms : public testing::Test {
 protected:
  ScriptForms() : disk_(make_real_disk()) {
    run({"create", set(), "--title", "DEMO CELLAR"});
    const auto imported = run({"import", set(), "-"}, demo_csv());
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(imported.first, 0) << imported.second;
  }
  std::pair<int, std::string> run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, *disk_, in, out, err);
    // A failed command gives back its error text in place of its output, so the checks on the
    // status can show the reason.
    return {status, status == 0 ? out.str() : err.str()};
  }
  std::string output(const std::vector<std::string>& args) {
    const auto [status, text] = run(args);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  std::vector<csv::Record> exported_csv() {
    auto records = csv::parse(output({"export", set()}));
    EXPECT_FALSE(records.empty());
    return records;
  }
  std::string set() const { return dir_.path() + "/DEMO"; }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

TEST_F(ScriptForms, ExportAsJsonAndNdjsonHoldsWhatTheCsvHolds) {
  const auto records = exported_csv();
  // The first record is the header, so wine i of the CSV is item i - 1 of the array and of the
  // NDJSON lines, and both counts are one less than the records.
  const std::vector<std::string> header = records[0].fields;
  const Json array = JsonReader::parse(output({"export", set(), "--format", "json"}));
  ASSERT_EQ(array.kind, Json::Kind::kArray);
  ASSERT_EQ(array.items.size(), records.size() - 1);
  const std::vector<std::string> ndjson = lines_of(output({"export", set(), "--format", "ndjson"}));
  ASSERT_EQ(ndjson.size(), records.size() - 1);
  for (std::size_t i = 1; i < records.size(); ++i) {
    expect_same_wine(header, records[i], array.items[i - 1]);
    expect_same_wine(header, records[i], JsonReader::parse(ndjson[i - 1]));
  }
  // The forms a script counts on: the number, amounts and years as numbers, NV as text,
  // dates in ISO form.
  const Json& first = array.items[0];
  EXPECT_EQ(first["number"].kind, Json::Kind::kNumber);
  EXPECT_EQ(first["price"].kind, Json::Kind::kNumber);
  EXPECT_EQ(first["vintage"].kind, Json::Kind::kNumber);
  // Ten characters tell YYYY-MM-DD from MM/DD/YY, which has eight; as_csv_text would let either
  // form pass.
  EXPECT_EQ(first["purchase_date"].text.size(), 10u);
  bool non_vintage = false;
  for (const Json& w : array.items)
    non_vintage = non_vintage || (w["vintage"].kind == Json::Kind::kString && w["vintage"].text == "NV");
  EXPECT_TRUE(non_vintage) << "the demo holds a wine without vintage";
}

TEST_F(ScriptForms, ListAsJsonIsTheExportOfTheWinesThatPass) {
  const auto records = exported_csv();
  const std::vector<std::string> header = records[0].fields;
  // Column places in the export. The assertion below guards the type column; the vintage column is
  // relied on by year().
  const std::size_t type = 4, vintage = 3;
  ASSERT_EQ(header[type], "type");
  // Points into records, which must not change while these pointers are in use.
  std::vector<const csv::Record*> red;
  for (std::size_t i = 1; i < records.size(); ++i)
    if (records[i].fields[type] == "RED") red.push_back(&records[i]);
  // Vintage order: by year, NV after the years, the number breaking ties.
  const auto year = [&](const csv::Record* r) {
    // 99999 is larger than any four-digit year and puts NV last; it also keeps std::stoi from
    // throwing on text that is no number.
    return r->fields[vintage] == "NV" ? 99999 : std::stoi(r->fields[vintage]);
  };
  // The sort must be stable: wines of the same year keep the order of the export, which stands for
  // the tie-break by number.
  std::stable_sort(red.begin(), red.end(), [&](auto* a, auto* b) { return year(a) < year(b); });
  const Json listed =
      JsonReader::parse(output({"list", set(), "--type", "red", "--sort", "vintage", "--format", "json"}));
  ASSERT_EQ(listed.items.size(), red.size());
  for (std::size_t i = 0; i < red.size(); ++i) expect_same_wine(header, *red[i], listed.items[i]);

  // The CSV form is the export's own rows for those wines, ready to import.
  const auto listed_csv = csv::parse(output({"list", set(), "--type", "red", "--sort", "vintage", "--format", "csv"}));
  ASSERT_EQ(listed_csv.size(), red.size() + 1);
  for (std::size_t i = 0; i < red.size(); ++i) EXPECT_EQ(listed_csv[i + 1].fields, red[i]->fields);
}

TEST_F(ScriptForms, ReportsAsJsonNdjsonAndCsvAgree) {
  for (const std::string kind : {"ready", "value"}) {
    std::vector<std::string> args = {"report", kind, set()};
    // The ready report is given a fixed year, the value report takes none.
    if (kind == "ready") args.insert(args.end(), {"--year", "2015"});
    auto with = [&](const std::string& form) {
      auto a = args;
      a.insert(a.end(), {"--format", form});
      return output(a);
    };
    const Json report = JsonReader::parse(with("json"));
    EXPECT_EQ(report["report"].text, kind);
    EXPECT_EQ(report["title"].text, "DEMO CELLAR");
    const std::vector<std::string> ndjson = lines_of(with("ndjson"));
    const auto csv_rows = csv::parse(with("csv"));

    // Every NDJSON line is a row of the report's tables, named by its "table", in order.
    std::size_t line = 0;
    std::set<std::string> tables;
    for (const auto& [name, table] : report.members) {
      // Plain members such as the report's name and title have no NDJSON line. The total is an
      // object and not an array, yet it has a line of its own, so it is let through by name.
      if (table.kind != Json::Kind::kArray && !(table.kind == Json::Kind::kObject && name == "total")) continue;
      tables.insert(name);
      // The total is wrapped as a list of one row, so that one loop serves both shapes.
      const std::vector<Json> rows = table.kind == Json::Kind::kArray ? table.items : std::vector<Json>{table};
      for (const Json& row : rows) {
        ASSERT_LT(line, ndjson.size());
        const Json got = JsonReader::parse(ndjson[line++]);
        EXPECT_EQ(got["table"].text, name);
        // Walks the members of the JSON row, not those of the NDJSON line, which has the table's
        // name in addition.
        for (const auto& [key, value] : row.members) EXPECT_EQ(got[key].text, value.text) << name << "." << key;
      }
    }
    // Lines left over here would be rows that the JSON form does not hold.
    EXPECT_EQ(line, ndjson.size());

    // The CSV holds the main table: the wines of the ready report, the groups and the total
    // of the value report.
    std::vector<Json> main = kind == "ready" ? report["wines"].items : report["groups"].items;
    // The total comes after the groups because the CSV has it as its last row.
    if (kind == "value") main.push_back(report["total"]);
    ASSERT_EQ(csv_rows.size(), main.size() + 1) << kind;
    for (std::size_t r = 0; r < main.size(); ++r) {
      ASSERT_EQ(main[r].keys(), csv_rows[0].fields);
      // The empty key switches off the date conversion of as_csv_text: in a report's CSV a date
      // must read just as in its JSON, and a null is still an empty field.
      for (std::size_t k = 0; k < csv_rows[0].fields.size(); ++k)
        EXPECT_EQ(as_csv_text("", main[r][csv_rows[0].fields[k]]), csv_rows[r + 1].fields[k]) << kind << " row " << r;
    }
  }
}

TEST_F(ScriptForms, ReadyJsonCountsWhatTheTextShows) {
  const Json report = JsonReader::parse(output({"report", "ready", set(), "--year", "2015", "--format", "json"}));
  long long bottles = 0;
  // Adds up the bottles of the groups, so the report's total is held against its parts before it
  // is looked for in the text form.
  for (const Json& g : report["groups"].items) bottles += std::stoll(g["bottles"].text);
  EXPECT_EQ(std::to_string(bottles), report["bottle_count"].text);
  EXPECT_EQ(std::to_string(report["wines"].items.size()), report["wine_count"].text);
  const std::string text = output({"report", "ready", set(), "--year", "2015"});
  EXPECT_NE(text.find(report["wine_count"].text + " wines, " + report["bottle_count"].text + " bottles"),
            std::string::npos)
      << text;
  // The forecast covers ten years and starts with the one after the year asked for: 2015 gives
  // 2016 first.
  ASSERT_EQ(report["forecast"].items.size(), 10u);
  EXPECT_EQ(report["forecast"].items[0]["year"].text, "2016");
}

}  // namespace
}  // namespace corklore::test
