// What the rollback journal costs: a re-filing save, a delete and a 9,999-wine import on a real
// disk, with the journal and without it (writes straight into the files, then every record file
// flushed, as before there was a journal). The "flushes" counter is the flushes of files and
// directories per operation.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "index/chains.h"
#include "store/control_file.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "testing/fault_injecting_disk.h"
#include "testing/temp_dir.h"
#include "testing/wine_file_fixture.h"
#include "tools/bulk_link.h"
#include "tools/packed_wines.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

WineRecord bench_wine(int i) {
  static const char* const kNames[] = {"BORDEAUX", "BURGUNDY", "BAROLO", "CHABLIS", "CHIANTI", "RIOJA", "MEDOC"};
  static const char* const kTypes[] = {"RED", "WHITE", "ROSE", "SPARKLING"};
  static const char* const kCountries[] = {"FRANCE", "ITALY", "SPAIN", "USA", "GERMANY"};
  WineRecord w = make_wine(std::string(kNames[i % 7]) + " " + std::to_string(i % 13),
                           "DOMAINE " + std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i % 17),
                           std::to_string(1960 + i % 60), kTypes[i % 4], kCountries[i % 5]);
  w[field::kComment1] = "benchmark wine " + std::to_string(i);
  return w;
}

// Wines packed for a bulk link, with their numbers 1..n.
struct NumberedWines {
  std::vector<int> numbers;
  PackedWines wines;
};

NumberedWines numbered(const std::vector<WineRecord>& list) {
  NumberedWines out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    out.numbers.push_back(static_cast<int>(i) + 1);
    out.wines.add(list[i]);
  }
  return out;
}

std::vector<WineRecord> bench_wines(int count, int from = 0) {
  std::vector<WineRecord> wines;
  for (int i = from; i < from + count; ++i) wines.push_back(bench_wine(i));
  return wines;
}

// A set of `count` wines in `dir`, linked as import links them.
void build_set(Disk& disk, const std::string& dir, int count) {
  ControlSettings control;
  control.title = "BENCH";
  create_empty_wine_file(disk, dir, "BENCH", control);
  WineFileSet files(disk, dir, "BENCH");
  files.open();
  ChainHeads heads;
  for (int e = 1; e <= kChainHeadRecords; ++e) files.set_chain_head(heads, e, 0);
  if (count > 0) {
    const NumberedWines batch = numbered(bench_wines(count));
    link_new_wines(files, heads, control, batch.numbers, batch.wines);
  }
  heads.entry[kWineCountEntry] = static_cast<std::int16_t>(count);
  heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(count);
  files.write_counters(heads);
  files.close();
}

long flushes(const FaultInjectingDisk& disk) {
  return disk.operations(DiskOp::sync) + disk.operations(DiskOp::sync_dir);
}

struct OpenSet {
  explicit OpenSet(int wines, bool journalled) : counted(*real) {
    build_set(*real, dir.path(), wines);
    files = std::make_unique<WineFileSet>(counted, dir.path(), "BENCH");
    WineFileSetProbe::set_journalled(*files, journalled);
    control = files->read_control();
    files->open();
    files->load_chain_heads(heads);
  }
  TempDir dir;
  std::unique_ptr<Disk> real = make_real_disk();
  FaultInjectingDisk counted;
  std::unique_ptr<WineFileSet> files;
  ControlSettings control;
  ChainHeads heads;
};

void report(benchmark::State& state, long flush_count) {
  state.counters["flushes"] = benchmark::Counter(static_cast<double>(flush_count), benchmark::Counter::kAvgIterations);
}

// A wine's producer changed back and forth: unlinked, written with an erased header, linked
// again, the set reopened; every save re-files it.
void BM_RefilingSave(benchmark::State& state) {
  OpenSet set(2000, state.range(0) != 0);
  WineFileSet& files = *set.files;
  const long start = flushes(set.counted);
  bool flip = false;
  for (auto _ : state) {
    WineRecord wine;
    files.read_wine(1000, wine);
    files.read_tasting(1000, wine);
    const KeyFields old_keys = key_fields_of(wine);
    const WineLinks links = WineLinks::of(wine);
    wine[field::kProducer] = flip ? "ABBAYE DU MONT" : "ZEPHYR ESTATE";
    flip = !flip;
    unlink_wine(files, set.heads, set.control, 1000, old_keys, links);
    files.write_whole_wine(1000, wine, /*erased_header=*/true);
    link_wine(files, set.heads, set.control, 1000, wine);
    files.reopen();
  }
  report(state, flushes(set.counted) - start);
}
BENCHMARK(BM_RefilingSave)->ArgName("journal")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Wines deleted one after another from the end of a set of 3,000, as the record view deletes:
// the header erased, the wine unlinked, its number pushed on the free-number stack, reopened.
void BM_Delete(benchmark::State& state) {
  OpenSet set(3000, state.range(0) != 0);
  WineFileSet& files = *set.files;
  const long start = flushes(set.counted);
  int n = 3000;
  for (auto _ : state) {
    WineRecord wine;
    files.read_wine(n, wine);
    files.write_erased_header(n);
    unlink_wine(files, set.heads, set.control, n, key_fields_of(wine), WineLinks::of(wine));
    files.push_freed_number(set.heads, n);
    files.reopen();
    --n;
  }
  report(state, flushes(set.counted) - start);
}
BENCHMARK(BM_Delete)->ArgName("journal")->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMillisecond);

// 9,999 wines linked into a new, empty set in bulk, counters written, reopened: the writing
// half of winefile import.
void BM_Import9999(benchmark::State& state) {
  const NumberedWines prepared = numbered(bench_wines(kMaxWineNumber));
  long total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<OpenSet>(0, state.range(0) != 0);
    const long start = flushes(set->counted);
    state.ResumeTiming();
    link_new_wines(*set->files, set->heads, set->control, prepared.numbers, prepared.wines);
    set->heads.entry[kWineCountEntry] = static_cast<std::int16_t>(kMaxWineNumber);
    set->heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(kMaxWineNumber);
    set->files->write_counters(set->heads);
    set->files->reopen();
    state.PauseTiming();
    total += flushes(set->counted) - start;
    set.reset();
    state.ResumeTiming();
  }
  report(state, total);
}
BENCHMARK(BM_Import9999)->ArgName("journal")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corklore::test
