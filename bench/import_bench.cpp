// Importing 9,999 wines: bulk linking against saving and linking them one at a time, which
// walks a chain per wine and index. Both leave the same bytes (the tools tests prove it);
// the counters show the record reads and writes each way needs. BM_ImportCsv is the whole
// command from the CSV text to the flushed set; its peak memory is measured on the real
// command (/usr/bin/time -v build/bin/winefile import ...), since a benchmark process holds
// the text of every case at once.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "index/chains.h"
#include "testing/temp_dir.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/bulk_link.h"
#include "tools/create.h"
#include "tools/csv.h"
#include "tools/import.h"
#include "tools/wine_csv.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

// A cellar whose names spread over every bucket of the name indexes, with a few types,
// countries and some sixty vintages, so the type and vintage chains grow long.
std::vector<WineRecord> cellar(int count) {
  static const char* const kTypes[] = {"RED", "WHITE", "ROSE", "SPARKLING", "OTHER"};
  static const char* const kCountries[] = {"FRANCE", "USA", "ITALY", "SPAIN", "GERMANY", "CHILE"};
  std::mt19937 rng(9999);
  std::vector<WineRecord> wines;
  wines.reserve(count);
  for (int i = 0; i < count; ++i) {
    WineRecord w;
    auto letter = [&] { return static_cast<char>('A' + rng() % 26); };
    w[1] = std::string{letter(), letter()} + "APPELLATION " + std::to_string(rng() % 40);
    w[2] = std::string{letter(), letter()} + " DOMAINE " + std::to_string(rng() % 30);
    w[3] = rng() % 20 == 0 ? "NV" : std::to_string(1960 + rng() % 65);
    w[4] = kTypes[rng() % 5];
    w[5] = kCountries[rng() % 6];
    w[6] = "REGION " + std::to_string(rng() % 50);
    w[7] = "CORNER WINE SHOP";
    w[9] = "24.95";
    w[35] = "Ripe fruit, fine tannins.";
    w[42] = "1";
    wines.push_back(std::move(w));
  }
  return wines;
}

std::string cellar_csv(int count) {
  std::vector<std::string> header(kColumnNames.begin() + 1, kColumnNames.end());
  std::string text = csv::format_record(header);
  for (const WineRecord& w : cellar(count)) {
    std::vector<std::string> row;
    for (int f = 1; f <= kColourCodeField; ++f) row.push_back(w[f]);
    text += csv::format_record(row);
  }
  return text;
}

struct EmptySet {
  EmptySet() : disk(make_real_disk()) {
    NewSetOptions o;
    o.title = "BENCH";
    create_wine_file(*disk, dir.path(), "BENCH", o);
    files = std::make_unique<WineFileSet>(*disk, dir.path(), "BENCH");
    files->open();
    files->load_chain_heads(heads);
    control = files->read_control();
  }
  TempDir dir;
  std::unique_ptr<Disk> disk;
  std::unique_ptr<WineFileSet> files;
  ChainHeads heads;
  ControlSettings control;
};

void count_accesses(benchmark::State& state, long reads, long writes) {
  state.counters["record_reads"] = static_cast<double>(reads);
  state.counters["record_writes"] = static_cast<double>(writes);
}

void BM_LinkInBulk(benchmark::State& state) {
  const auto wines = cellar(static_cast<int>(state.range(0)));
  PackedWines batch;
  std::vector<int> numbers;
  for (const auto& w : wines) {
    batch.add(w);
    numbers.push_back(static_cast<int>(numbers.size()) + 1);
  }
  long reads = 0, writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EmptySet set;
    state.ResumeTiming();
    const WineFileSet::Operation operation(*set.files);  // as the import does
    link_new_wines(*set.files, set.heads, set.control, numbers, batch);
    set.files->reopen();
    reads = WineFileSetProbe::inventory_reads(*set.files);
    writes = WineFileSetProbe::inventory_writes(*set.files) + WineFileSetProbe::tasting_writes(*set.files);
  }
  count_accesses(state, reads, writes);
}

void BM_LinkOneAtATime(benchmark::State& state) {
  const auto wines = cellar(static_cast<int>(state.range(0)));
  long reads = 0, writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EmptySet set;
    auto batch = wines;
    state.ResumeTiming();
    const WineFileSet::Operation operation(*set.files);
    int n = 0;
    for (WineRecord& w : batch) {
      ++n;
      set.files->write_whole_wine(n, w, true);
      link_wine(*set.files, set.heads, set.control, n, w);
    }
    set.files->reopen();
    reads = WineFileSetProbe::inventory_reads(*set.files);
    writes = WineFileSetProbe::inventory_writes(*set.files) + WineFileSetProbe::tasting_writes(*set.files);
  }
  count_accesses(state, reads, writes);
}

// The whole import command: parsing, the forms' checks, the chain check, bulk linking.
void BM_ImportCsv(benchmark::State& state) {
  const std::string text = cellar_csv(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    EmptySet set;
    set.files->close();
    state.ResumeTiming();
    const ImportReport report = import_wines(*set.disk, set.dir.path(), "BENCH", text);
    benchmark::DoNotOptimize(report.numbers.size());
  }
}

BENCHMARK(BM_LinkInBulk)->Arg(1000)->Arg(kMaxWineNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkOneAtATime)->Arg(1000)->Arg(kMaxWineNumber)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportCsv)->Arg(kMaxWineNumber)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corklore::test
