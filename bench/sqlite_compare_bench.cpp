// The wine file set side by side with an SQLite table of the same 9,999 varied wines (one row
// per wine, an index for each of the four orders), in one process and one run:
//
//   producer prefix   our Producer walk up to its early end  vs  the producer index's range
//   vintage range     our Vintage walk over eleven buckets   vs  vintage_year BETWEEN ...
//   full-walk search  region only: the whole Appellation walk vs a full scan with instr()
//   wine by number    the search's show-by-number            vs  the row by its rowid
//   import            winefile import of the CSV text        vs  the same rows inserted in one
//                                                                transaction into the indexed table
//   check             winefile check                        vs  PRAGMA integrity_check
//   export            winefile export                       vs  every row formatted as CSV
//
// Our searches run the search's own steps (display preparation, early end, matching, the
// keyboard poll between candidates) on the scripted console, taking every match in one walk;
// each match's 19 inventory fields are then in the current wine. (search_bench times the
// same searches as a user makes them, Forward after Forward through the screens.) SQLite's side steps through its rows and takes the 19
// column texts of each. Before timing, each query checks that both return the same wines.
// Compare the times of a pair (Ours/..., Sqlite/...) of one run; the counters give matches and
// our record reads.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/varied_searches.h"
#include "index/chain_check.h"
#include "testing/recording_printer.h"
#include "testing/temp_dir.h"
#include "testing/test_console.h"
#include "tools/export.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::bench {
namespace {

using test::TempDir;
using test::TestConsole;

// --- SQLite ------------------------------------------------------------------------------

void ok(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) { ok(sqlite3_open(path.c_str(), &db), db, "open"); }
  ~Db() { sqlite3_close(db); }
  void exec(const std::string& sql) const { ok(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str()); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  sqlite3* db;
  Statement(const Db& d, const std::string& sql) : db(d.db) {
    ok(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, sql.c_str());
  }
  ~Statement() { sqlite3_finalize(stmt); }
  bool step() {
    const int rc = sqlite3_step(stmt);
    ok(rc, db, "step");
    return rc == SQLITE_ROW;
  }
  void reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

// Columns: the wine number as rowid, fields 1..42 as f1..f42, and the vintage's year as a
// number for the range (NV and blanks 0), as a table for these wines would be laid out.
std::string table_sql() {
  std::string sql = "CREATE TABLE wines(number INTEGER PRIMARY KEY, vintage_year INTEGER";
  for (int f = 1; f <= kColourCodeField; ++f) sql += ", f" + std::to_string(f) + " TEXT";
  return sql + ");";
}
// The four orders: appellation, producer, type and country, vintage.
constexpr const char* kIndexesSql =
    "CREATE INDEX by_appellation ON wines(f1, f2, f3);"
    "CREATE INDEX by_producer ON wines(f2, f4, f1, f3);"
    "CREATE INDEX by_type_country ON wines(f4, f5, f6, f1, f2, f3);"
    "CREATE INDEX by_vintage ON wines(vintage_year, f1, f2);";

std::string insert_sql() {
  std::string sql = "INSERT INTO wines VALUES(?, ?";
  for (int f = 1; f <= kColourCodeField; ++f) sql += ", ?";
  return sql + ");";
}

int vintage_year(const std::string& vintage) { return vintage == "NV" ? 0 : std::atoi(vintage.c_str()); }

// What SQLite's import does with the text: each record split, bound and inserted, all in one
// transaction, into the table with its indexes.
int sqlite_import(const std::string& path, const std::string& csv_text) {
  Db db(path);
  db.exec(table_sql());
  db.exec(kIndexesSql);
  db.exec("BEGIN");
  Statement insert(db, insert_sql());
  const auto records = csv::parse(csv_text);
  int number = 0;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const auto& row = records[r].fields;
    sqlite3_bind_int(insert.stmt, 1, ++number);
    sqlite3_bind_int(insert.stmt, 2, vintage_year(row[2]));
    for (int f = 1; f <= kColourCodeField; ++f)
      sqlite3_bind_text(insert.stmt, f + 2, row[f - 1].data(), static_cast<int>(row[f - 1].size()), SQLITE_STATIC);
    insert.step();
    insert.reset();
  }
  db.exec("COMMIT");
  return number;
}

// Steps through a query's rows taking the 19 inventory texts of each; the wine numbers.
std::vector<int> sqlite_rows(Statement& query) {
  std::vector<int> numbers;
  std::size_t bytes = 0;
  while (query.step()) {
    numbers.push_back(sqlite3_column_int(query.stmt, 0));
    for (int f = 1; f <= kInventoryFields; ++f) {
      benchmark::DoNotOptimize(sqlite3_column_text(query.stmt, f));
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(query.stmt, f));
    }
  }
  benchmark::DoNotOptimize(bytes);
  query.reset();
  return numbers;
}

std::string select_sql(const std::string& where) {
  std::string sql = "SELECT number";
  for (int f = 1; f <= kInventoryFields; ++f) sql += ", f" + std::to_string(f);
  return sql + " FROM wines WHERE " + where;
}

// --- The two stores of the same rows ---------------------------------------------------------

struct Stores {
  VariedSet set;
  TestConsole console;
  test::RecordingPrinter printer;
  std::unique_ptr<AppState> state;
  std::unique_ptr<Db> db;
  const std::string& csv_text = set.csv_text;
  Disk* disk = set.disk.get();
  const test::TempDir& dir = set.dir;

  Stores() {
    state = std::make_unique<AppState>(console, *disk, printer);
    set.open_for(state->cellar);
    sqlite_import(dir.file("varied.db"), csv_text);
    db = std::make_unique<Db>(dir.file("varied.db"));
  }
};

Stores& stores() {
  static Stores s;
  return s;
}

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct Query {
  Criteria criteria;
  std::string where;  // SQLite's condition, with ?1 for the text
  std::string text;
  std::string upper;  // ?2, when the condition has one
};

Query producer_prefix() {
  Query q;
  q.criteria = producer_prefix_criteria();
  q.text = "CHATEAU M";
  // A prefix as the range its index can seek: from the prefix to the prefix with its last
  // letter raised.
  q.where = "f2 >= ?1 AND f2 < ?2";
  q.upper = "CHATEAU N";
  return q;
}

Query vintage_range() {
  Query q;
  q.criteria = vintage_range_criteria();
  q.where = "vintage_year BETWEEN 1985 AND 1995";
  return q;
}

Query region_only() {
  Query q;
  q.criteria = region_only_criteria();
  q.text = "MA";
  q.where = "instr(f6, ?1) > 0";
  return q;
}

void bind_text(Statement& s, const Query& q) {
  if (!q.text.empty()) sqlite3_bind_text(s.stmt, 1, q.text.c_str(), -1, SQLITE_TRANSIENT);
  if (!q.upper.empty()) sqlite3_bind_text(s.stmt, 2, q.upper.c_str(), -1, SQLITE_TRANSIENT);
}

void ours(benchmark::State& bench, const Query& q) {
  Stores& s = stores();
  WineFileSet& files = *s.state->cellar.files;
  Statement check(*s.db, select_sql(q.where));
  bind_text(check, q);
  if (sorted(walk_all_matches(*s.state, q.criteria)) != sorted(sqlite_rows(check)))
    bench.SkipWithError("the search and SQLite return different wines");
  std::size_t matches = 0;
  long reads = 0;
  for (auto _ : bench) {
    const long before = test::WineFileSetProbe::inventory_reads(files);
    matches = walk_all_matches(*s.state, q.criteria).size();
    reads = test::WineFileSetProbe::inventory_reads(files) - before;
  }
  bench.counters["matches"] = static_cast<double>(matches);
  bench.counters["record_reads"] = static_cast<double>(reads);
}

void sqlite(benchmark::State& bench, const Query& q) {
  Stores& s = stores();
  Statement query(*s.db, select_sql(q.where));
  std::size_t matches = 0;
  for (auto _ : bench) {
    bind_text(query, q);
    matches = sqlite_rows(query).size();
  }
  bench.counters["matches"] = static_cast<double>(matches);
}

void BM_Ours_ProducerPrefix(benchmark::State& b) { ours(b, producer_prefix()); }
void BM_Sqlite_ProducerPrefix(benchmark::State& b) { sqlite(b, producer_prefix()); }
void BM_Ours_VintageRange(benchmark::State& b) { ours(b, vintage_range()); }
void BM_Sqlite_VintageRange(benchmark::State& b) { sqlite(b, vintage_range()); }
void BM_Ours_FullWalkRegion(benchmark::State& b) { ours(b, region_only()); }
void BM_Sqlite_FullScanRegion(benchmark::State& b) { sqlite(b, region_only()); }
BENCHMARK(BM_Ours_ProducerPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_ProducerPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_VintageRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_VintageRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_FullWalkRegion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_FullScanRegion)->Unit(benchmark::kMicrosecond);

// One wine after another by number, spread over the file.
std::vector<int> numbers_to_show() {
  std::mt19937 rng(7);
  std::vector<int> numbers(1000);
  for (int& n : numbers) n = 1 + static_cast<int>(rng() % kVariedWines);
  return numbers;
}

void BM_Ours_WineByNumber(benchmark::State& bench) {
  Stores& s = stores();
  SearchSession session(*s.state);
  const auto numbers = numbers_to_show();
  std::size_t i = 0;
  for (auto _ : bench) {
    const SearchStep step = show_by_number(session, numbers[i++ % numbers.size()]);
    benchmark::DoNotOptimize(step);
  }
}
BENCHMARK(BM_Ours_WineByNumber);

void BM_Sqlite_WineByNumber(benchmark::State& bench) {
  Stores& s = stores();
  Statement query(*s.db, select_sql("number = ?1"));
  const auto numbers = numbers_to_show();
  std::size_t i = 0;
  for (auto _ : bench) {
    sqlite3_bind_int(query.stmt, 1, numbers[i++ % numbers.size()]);
    benchmark::DoNotOptimize(sqlite_rows(query));
  }
}
BENCHMARK(BM_Sqlite_WineByNumber);

// --- Whole-file commands -----------------------------------------------------------------------

void BM_Ours_Import(benchmark::State& bench) {
  Stores& s = stores();
  int n = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    TempDir dir;
    NewSetOptions options;
    options.title = "VARIED";
    create_wine_file(*s.disk, dir.path(), "VARIED", options);
    bench.ResumeTiming();
    n = static_cast<int>(import_wines(*s.disk, dir.path(), "VARIED", s.csv_text).numbers.size());
  }
  bench.counters["wines"] = n;
}
BENCHMARK(BM_Ours_Import)->Unit(benchmark::kMillisecond);

void BM_Sqlite_Import(benchmark::State& bench) {
  Stores& s = stores();
  int n = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    TempDir dir;
    bench.ResumeTiming();
    n = sqlite_import(dir.file("import.db"), s.csv_text);
  }
  bench.counters["wines"] = n;
}
BENCHMARK(BM_Sqlite_Import)->Unit(benchmark::kMillisecond);

void BM_Ours_Check(benchmark::State& bench) {
  Stores& s = stores();
  std::size_t problems = 0;
  for (auto _ : bench) problems = check_wine_file(*s.disk, s.dir.path(), "VARIED").size();
  if (problems != 0) bench.SkipWithError("the chain check found problems");
}
BENCHMARK(BM_Ours_Check)->Unit(benchmark::kMillisecond);

void BM_Sqlite_Check(benchmark::State& bench) {
  Stores& s = stores();
  Statement check(*s.db, "PRAGMA integrity_check");
  std::string result;
  for (auto _ : bench) {
    check.step();
    result = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
    check.reset();
  }
  if (result != "ok") bench.SkipWithError("SQLite's integrity check failed");
}
BENCHMARK(BM_Sqlite_Check)->Unit(benchmark::kMillisecond);

void BM_Ours_Export(benchmark::State& bench) {
  Stores& s = stores();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    std::ostringstream out;
    export_wines(*s.disk, s.dir.path(), "VARIED", out);
    bytes = out.str().size();
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Ours_Export)->Unit(benchmark::kMillisecond);

void BM_Sqlite_Export(benchmark::State& bench) {
  Stores& s = stores();
  std::string sql = "SELECT number";
  for (int f = 1; f <= kColourCodeField; ++f) sql += ", f" + std::to_string(f);
  Statement all(*s.db, sql + " FROM wines ORDER BY number");
  std::size_t bytes = 0;
  for (auto _ : bench) {
    std::ostringstream out;
    out << csv::kByteOrderMark;
    std::vector<std::string> row(kColourCodeField + 1);
    while (all.step()) {
      for (int c = 0; c <= kColourCodeField; ++c) {
        const auto* text = sqlite3_column_text(all.stmt, c);
        row[static_cast<std::size_t>(c)] = text ? reinterpret_cast<const char*>(text) : "";
      }
      out << csv::format_record(row);
    }
    all.reset();
    bytes = out.str().size();
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Sqlite_Export)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corklore::bench
