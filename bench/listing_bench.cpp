// The index and bin listing of a 9,999-wine file in the Producer order, run through the
// listing screens with a scripted keyboard: every page from the first to the last with
// Forward (500 pages), and one page at a time. Each reports the inventory records read per
// page (one per wine listed) and the time per page.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "index/names.h"
#include "listing/listing.h"
#include "listing/listing_page.h"
#include "state/app_state.h"
#include "testing/cellar_fixture.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

constexpr int kWines = kMaxWineNumber;
constexpr int kPages = (kWines + kPageLines - 1) / kPageLines;
constexpr int kProducerIndex = 2;

// A name that grows with j, spread over the 26 x 5 buckets of a name index.
std::string rising_name(int j) {
  const long scaled = static_cast<long>(j) * 26 * 26 / kWines;
  char name[40];
  std::snprintf(name, sizeof name, "%c%c %05d", 'A' + static_cast<int>(scaled / 26),
                'A' + static_cast<int>(scaled % 26), j);
  return name;
}

// Wine i of the file. Every key falls as i rises, so each wine is linked in front of its
// buckets' chains and the file builds quickly.
WineRecord generated_wine(int i) {
  const int j = kWines - i;
  char region[24];
  std::snprintf(region, sizeof region, "REGION %05d", j);
  WineRecord wine = make_wine(rising_name(j), rising_name(j / 4 * 4), std::to_string(1920 + j * 100 / kWines),
                              std::string(kTypeNames[1 + j % 5]), std::string(kCountryNames[1 + j % 10]), region);
  wine[field::kQuantity] = std::to_string(1 + j % 24);
  wine[field::kBin] = "B" + std::to_string(j % 100);
  return wine;
}

struct ListingBench {
  CellarFixture cellar;
  TestConsole console;
  RecordingPrinter printer;
  AppState state{console, *cellar.disk, printer};

  ListingBench() {
    for (int i = 1; i <= kWines; ++i) cellar.add(generated_wine(i));
    cellar.files->reopen();
    state.cellar.control = cellar.control;
    state.cellar.heads = cellar.heads;
    state.cellar.files = std::move(cellar.files);
  }
};

ListingBench& bench_cellar() {
  static ListingBench bench;
  return bench;
}

void report(benchmark::State& state, long reads, int pages) {
  state.counters["pages"] = pages;
  state.counters["reads_per_page"] = static_cast<double>(reads) / pages;
  state.counters["time_per_page"] =
      benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The listing menu, the Producer order, Forward through every page, then back to the main
// menu: the whole order once, as a user paging to its end sees it.
void BM_ProducerListingEveryPage(benchmark::State& state) {
  ListingBench& bench = bench_cellar();
  WineFileSet& files = *bench.state.cellar.files;
  long reads = 0;
  for (auto _ : state) {
    bench.console.key("2");
    for (int page = 2; page <= kPages; ++page) bench.console.key("F");
    bench.console.key("M").key("5");
    const long before = WineFileSetProbe::inventory_reads(files);
    const Next next = run_listing(bench.state);
    reads = WineFileSetProbe::inventory_reads(files) - before;
    if (next.where != Destination::MainMenu) state.SkipWithError("the listing did not end as scripted");
  }
  if (reads != kWines) state.SkipWithError("a wine was read twice or passed over");
  report(state, reads, kPages);
}
BENCHMARK(BM_ProducerListingEveryPage)->Unit(benchmark::kMillisecond);

// One page filled from the Producer order and drawn; the order starts again after its end.
void BM_ProducerListingOnePage(benchmark::State& state) {
  ListingBench& bench = bench_cellar();
  WineFileSet& files = *bench.state.cellar.files;
  ListingWalk walk = start_listing_walk(bench.state.cellar, kProducerIndex);
  const long before = WineFileSetProbe::inventory_reads(files);
  int pages = 0;
  for (auto _ : state) {
    if (walk.next == 0) walk = start_listing_walk(bench.state.cellar, kProducerIndex);
    const ListingPage page = fill_page(bench.state.cellar, walk);
    bench.console.clear_screen();
    show_page(bench.console, page);
    benchmark::DoNotOptimize(page.lines.data());
    ++pages;
  }
  state.counters["reads_per_page"] = static_cast<double>(WineFileSetProbe::inventory_reads(files) - before) / pages;
}
BENCHMARK(BM_ProducerListingOnePage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corklore::test
