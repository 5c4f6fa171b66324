// The engine alone, in process: the wine file set's search steps side by side with an SQLite
// table of the same 9,999 varied wines (one row per wine, an index for each of the four
// orders), one run. No terminal, no key reading, no screen sent: what a user waits for is
// measured through the real CRKMAIN on a pseudo-terminal by end_to_end_bench.
//
//   Engine_Search*      our search loop on the scripted test console (display preparation,
//                       early end, matching, the keyboard poll between candidates), every
//                       match taken in one walk, each match's 19 inventory fields prepared
//   Sqlite_Search*      the same wines from a statement prepared once, the 19 column texts of
//                       each row taken
//     ProducerPrefix    our Producer walk up to its early end  vs  the producer index's range
//     VintageRange      our Vintage walk over eleven buckets   vs  vintage_year BETWEEN ...
//     FullWalkRegion    region only: the whole Appellation walk vs a full scan with instr()
//     WineByNumber      the search's show-by-number            vs  the row by its rowid
//   Winefile_Import     winefile's import of the CSV text (its own reader and checks, the
//                       chains linked, the journal)
//   CsvReader_SqliteInsert  the same text split by our CSV reader, each row bound and inserted
//                       in one transaction into the indexed table (SQLite's own import tool
//                       plays no part)
//   Winefile_Check / Sqlite_IntegrityCheck   winefile check vs PRAGMA integrity_check
//   Winefile_Export / Sqlite_CsvOfEveryRow   winefile export vs every row formatted as CSV by
//                       our CSV writer
//
// Before timing, each search checks that both sides return the same wines. Compare the times
// of a pair in one run; the counters give matches and our record reads. (search_bench times
// the same searches Forward after Forward through the screens.)

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/sqlite_table.h"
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
    sqlite_insert_csv(dir.file("varied.db"), csv_text);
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
  Statement check(*s.db, select_inventory_sql(q.where));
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
  Statement query(*s.db, select_inventory_sql(q.where));
  std::size_t matches = 0;
  for (auto _ : bench) {
    bind_text(query, q);
    matches = sqlite_rows(query).size();
  }
  bench.counters["matches"] = static_cast<double>(matches);
}

void BM_Engine_SearchProducerPrefix(benchmark::State& b) { ours(b, producer_prefix()); }
void BM_Sqlite_SearchProducerPrefix(benchmark::State& b) { sqlite(b, producer_prefix()); }
void BM_Engine_SearchVintageRange(benchmark::State& b) { ours(b, vintage_range()); }
void BM_Sqlite_SearchVintageRange(benchmark::State& b) { sqlite(b, vintage_range()); }
void BM_Engine_SearchFullWalkRegion(benchmark::State& b) { ours(b, region_only()); }
void BM_Sqlite_SearchFullScanRegion(benchmark::State& b) { sqlite(b, region_only()); }
BENCHMARK(BM_Engine_SearchProducerPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_SearchProducerPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_SearchVintageRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_SearchVintageRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_SearchFullWalkRegion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_SearchFullScanRegion)->Unit(benchmark::kMicrosecond);

// One wine after another by number, spread over the file.
std::vector<int> numbers_to_show() {
  std::mt19937 rng(7);
  std::vector<int> numbers(1000);
  for (int& n : numbers) n = 1 + static_cast<int>(rng() % kVariedWines);
  return numbers;
}

void BM_Engine_WineByNumber(benchmark::State& bench) {
  Stores& s = stores();
  SearchSession session(*s.state);
  const auto numbers = numbers_to_show();
  std::size_t i = 0;
  for (auto _ : bench) {
    const SearchStep step = show_by_number(session, numbers[i++ % numbers.size()]);
    benchmark::DoNotOptimize(step);
  }
}
BENCHMARK(BM_Engine_WineByNumber);

void BM_Sqlite_WineByNumber(benchmark::State& bench) {
  Stores& s = stores();
  Statement query(*s.db, select_inventory_sql("number = ?1"));
  const auto numbers = numbers_to_show();
  std::size_t i = 0;
  for (auto _ : bench) {
    sqlite3_bind_int(query.stmt, 1, numbers[i++ % numbers.size()]);
    benchmark::DoNotOptimize(sqlite_rows(query));
  }
}
BENCHMARK(BM_Sqlite_WineByNumber);

// --- Whole-file commands -----------------------------------------------------------------------

void BM_Winefile_Import(benchmark::State& bench) {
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
BENCHMARK(BM_Winefile_Import)->Unit(benchmark::kMillisecond);

void BM_CsvReader_SqliteInsert(benchmark::State& bench) {
  Stores& s = stores();
  int n = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    TempDir dir;
    bench.ResumeTiming();
    n = sqlite_insert_csv(dir.file("import.db"), s.csv_text);
  }
  bench.counters["wines"] = n;
}
BENCHMARK(BM_CsvReader_SqliteInsert)->Unit(benchmark::kMillisecond);

void BM_Winefile_Check(benchmark::State& bench) {
  Stores& s = stores();
  std::size_t problems = 0;
  for (auto _ : bench) problems = check_wine_file(*s.disk, s.dir.path(), "VARIED").size();
  if (problems != 0) bench.SkipWithError("the chain check found problems");
}
BENCHMARK(BM_Winefile_Check)->Unit(benchmark::kMillisecond);

void BM_Sqlite_IntegrityCheck(benchmark::State& bench) {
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
BENCHMARK(BM_Sqlite_IntegrityCheck)->Unit(benchmark::kMillisecond);

void BM_Winefile_Export(benchmark::State& bench) {
  Stores& s = stores();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    std::ostringstream out;
    export_wines(*s.disk, s.dir.path(), "VARIED", out);
    bytes = out.str().size();
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Winefile_Export)->Unit(benchmark::kMillisecond);

void BM_Sqlite_CsvOfEveryRow(benchmark::State& bench) {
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
BENCHMARK(BM_Sqlite_CsvOfEveryRow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corklore::bench
