// Wine searches on a 9,999-wine file, run through the search screens with a scripted keyboard:
// a producer search (its bucket walked up to the first producer past the criterion) and a
// region-only search (the whole Appellation/Varietal order). Each reports the inventory
// records read (one per candidate read and tested; a long walk's sieve passes most of them
// over unread) and the tasting records read (none: a wine is shown on the inventory form, and
// its tasting is read only when a key needs it). The time is that of one whole search, from
// the number prompt through every Forward to the not-found dialog.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "state/app_state.h"
#include "testing/cellar_fixture.h"
#include "index/names.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "search/candidate_sieve.h"
#include "search/search.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

constexpr int kWines = kMaxWineNumber;
constexpr int kWinesPerProducer = 20;

// A name that grows with j, spread over the 26 x 5 buckets of a name index.
std::string rising_name(int j) {
  const long scaled = static_cast<long>(j) * 26 * 26 / kWines;
  char name[40];
  std::snprintf(name, sizeof name, "%c%c %05d", 'A' + static_cast<int>(scaled / 26),
                'A' + static_cast<int>(scaled % 26), j);
  return name;
}

std::string producer_of(int j) { return rising_name(j / kWinesPerProducer * kWinesPerProducer); }

std::string region_of(int j) {
  char region[24];
  std::snprintf(region, sizeof region, "REGION %05d", j);
  return region;
}

// Wine i of the file. Keys fall as i rises (producers in groups of 20 of one type), so each
// wine is linked in front of its bucket's chains and the file builds quickly.
WineRecord generated_wine(int i) {
  const int j = kWines - i;
  const std::string vintage = j >= kWines - 100 ? "NV" : std::to_string(1920 + j * 110 / kWines);
  return make_wine(rising_name(j), producer_of(j), vintage, std::string(kTypeNames[1 + (j / kWinesPerProducer) % 5]),
                   std::string(kCountryNames[1 + j % 10]), region_of(j));
}

struct SearchBench {
  CellarFixture cellar;
  TestConsole console;
  RecordingPrinter printer;
  AppState state{console, *cellar.disk, printer};

  SearchBench() {
    for (int i = 1; i <= kWines; ++i) cellar.add(generated_wine(i));
    cellar.files->reopen();
    state.cellar.control = cellar.control;
    state.cellar.heads = cellar.heads;
    state.cellar.files = std::move(cellar.files);
  }
};

SearchBench& bench_cellar() {
  static SearchBench bench;
  return bench;
}

// Types a criterion on one line of the search form, then Forward through every match, then
// the main menu from the not-found dialog.
void run_one_search(SearchBench& bench, const std::string& line, const std::string& criterion, int forwards) {
  TestConsole& console = bench.console;
  console.key(keys::kReturn).key(keys::kEscape).type(line).key(keys::kReturn).type(criterion);
  console.key(keys::kReturn).key(keys::kReturn);
  for (int i = 0; i < forwards; ++i) console.key("F");
  console.key("M");
  run_search(bench.state);
}

// `expected_reads` < 0: not known in advance.
void search_benchmark(benchmark::State& state, const std::string& line, const std::string& criterion,
                      int expected_shown, long expected_reads) {
  SearchBench& bench = bench_cellar();
  WineFileSet& files = *bench.state.cellar.files;
  long inventory_reads = 0, tasting_reads = 0;
  for (auto _ : state) {
    const long inventory_before = WineFileSetProbe::inventory_reads(files);
    const long tasting_before = WineFileSetProbe::tasting_reads(files);
    run_one_search(bench, line, criterion, expected_shown);
    inventory_reads = WineFileSetProbe::inventory_reads(files) - inventory_before;
    tasting_reads = WineFileSetProbe::tasting_reads(files) - tasting_before;
  }
  state.counters["inventory_reads"] = static_cast<double>(inventory_reads);
  state.counters["tasting_reads"] = static_cast<double>(tasting_reads);
  if (bench.console.keys_left() != 0) state.SkipWithError("the search did not end as scripted");
  if (tasting_reads != 0) state.SkipWithError("a tasting was read that no key asked for");
  if (expected_reads >= 0 && inventory_reads != expected_reads)
    state.SkipWithError("a candidate was read twice, or one the sieve clears was read");
}

void BM_ProducerSearch(benchmark::State& state) {
  // The twenty wines of one producer, behind other producers of its bucket.
  search_benchmark(state, "2", producer_of(5200), kWinesPerProducer, -1);
}
BENCHMARK(BM_ProducerSearch)->Unit(benchmark::kMicrosecond);

void BM_RegionOnlySearch(benchmark::State& state) {
  // One wine, found by walking the whole Appellation/Varietal order. The first candidates are
  // read one by one; then the sieve is made, and of the rest only the match (half way along)
  // and the order's last wine (read so that the walk ends on it as it would) are read.
  search_benchmark(state, "6", region_of(5000), 1, kSieveAfterCandidates + 2);
}
BENCHMARK(BM_RegionOnlySearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corklore::test
