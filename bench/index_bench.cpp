// Linking into a long chain, and full walks of every order of a 9,999-wine file. Each walk
// reports the record reads it made, which must equal the wines it visited.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "index/buckets.h"
#include "testing/cellar_fixture.h"
#include "index/chains.h"
#include "index/names.h"
#include "index/walk.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

// A name that grows with j, spread over the 26 x 5 buckets of a name index.
std::string rising_name(int j, int of) {
  long scaled = static_cast<long>(j) * 26 * 26 / of;
  char name[40];
  std::snprintf(name, sizeof name, "%c%c %05d", 'A' + static_cast<int>(scaled / 26),
                'A' + static_cast<int>(scaled % 26), j);
  return name;
}

// Wine i of n. Every key falls as i rises, so each new wine goes in front of its bucket's
// chain: building the file costs a few accesses per wine, while the chains still spread over
// the buckets of every index.
WineRecord generated_wine(int i, int n) {
  int j = n - i;
  std::string vintage = j >= n - 100 ? "NV" : std::to_string(1920 + j * 110 / n);
  char region[24];
  std::snprintf(region, sizeof region, "REGION %05d", j);
  return make_wine(rising_name(j, n), rising_name(j, n), vintage, std::string(kTypeNames[1 + j % 5]),
                   std::string(kCountryNames[1 + j % 10]), region);
}

CellarFixture& full_cellar() {
  static std::unique_ptr<CellarFixture> cellar = [] {
    auto c = std::make_unique<CellarFixture>();
    for (int i = 1; i <= kMaxWineNumber; ++i) c->add(generated_wine(i, kMaxWineNumber));
    c->files->reopen();
    return c;
  }();
  return *cellar;
}

void report(benchmark::State& state, long wines, long reads) {
  state.counters["wines"] = static_cast<double>(wines);
  state.counters["reads"] = static_cast<double>(reads);
  if (wines != reads) state.SkipWithError("record reads differ from the wines visited");
}

void BM_WalkWholeIndex(benchmark::State& state) {
  CellarFixture& cellar = full_cellar();
  const int k = static_cast<int>(state.range(0));
  const int limit = cellar.files->inventory_record_count();
  long wines = 0, reads = 0;
  for (auto _ : state) {
    long before = WineFileSetProbe::inventory_reads(*cellar.files);
    WalkState walk = whole_index_walk(k, limit);
    WineRecord w;
    wines = 0;
    for (int n = first_wine(walk, cellar.heads); n != 0; n = next_wine(walk, cellar.heads, n, w.next[k])) {
      cellar.files->read_wine(n, w);
      ++wines;
    }
    reads = WineFileSetProbe::inventory_reads(*cellar.files) - before;
  }
  state.SetLabel(std::string(kOrderNames[k]));
  report(state, wines, reads);
}
BENCHMARK(BM_WalkWholeIndex)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_WalkRecordNumberOrder(benchmark::State& state) {
  CellarFixture& cellar = full_cellar();
  long wines = 0, reads = 0;
  for (auto _ : state) {
    long before = WineFileSetProbe::inventory_reads(*cellar.files);
    NumberWalk walk = start_number_walk(1, kMaxWineNumber, cellar.heads);
    WineRecord w;
    wines = 0;
    while (next_numbered_wine(walk, *cellar.files, w) != 0) ++wines;
    reads = WineFileSetProbe::inventory_reads(*cellar.files) - before;
  }
  report(state, wines, reads);
}
BENCHMARK(BM_WalkRecordNumberOrder)->Unit(benchmark::kMillisecond);

void BM_WalkMarkedOrder(benchmark::State& state) {
  CellarFixture& cellar = full_cellar();
  std::vector<int> marked;
  for (int i = 0; i < 50; ++i) marked.push_back(1 + i * 199);
  long wines = 0, reads = 0;
  for (auto _ : state) {
    long before = WineFileSetProbe::inventory_reads(*cellar.files);
    MarkedWalk walk;
    WineRecord w;
    wines = 0;
    while (next_marked_wine(walk, marked, *cellar.files, w) != 0) ++wines;
    reads = WineFileSetProbe::inventory_reads(*cellar.files) - before;
  }
  report(state, wines, reads);
}
BENCHMARK(BM_WalkMarkedOrder)->Unit(benchmark::kMicrosecond);

// One bucket of the Appellation/Varietal index holding 2,000 wines; the wine linked sorts
// at the given place in it (0 in front, 1000 in the middle, 2000 after the last).
void BM_LinkIntoBucketOf2000(benchmark::State& state) {
  constexpr int kWines = 2000;
  ControlSettings one_index;
  one_index.index_on = {0, 1, 0, 0, 0};
  static std::unique_ptr<CellarFixture> cellar = [&] {
    auto c = std::make_unique<CellarFixture>(one_index);
    char producer[24];
    for (int i = kWines; i >= 1; --i) {  // falling keys: each goes in front
      std::snprintf(producer, sizeof producer, "PRODUCER %05d", 2 * i);
      c->add(make_wine("MEDOC", producer));
    }
    return c;
  }();
  char producer[24];
  std::snprintf(producer, sizeof producer, "PRODUCER %05d", 2 * static_cast<int>(state.range(0)) + 1);
  const int w = cellar->heads.highest_number() + 1;
  long reads = 0;
  for (auto _ : state) {
    WineRecord wine = make_wine("MEDOC", producer);
    long before = WineFileSetProbe::inventory_reads(*cellar->files);
    link_wine(*cellar->files, cellar->heads, cellar->control, w, wine);
    reads = WineFileSetProbe::inventory_reads(*cellar->files) - before;
    state.PauseTiming();
    unlink_wine(*cellar->files, cellar->heads, cellar->control, w, key_fields_of(wine), WineLinks::of(wine));
    state.ResumeTiming();
  }
  state.counters["reads"] = static_cast<double>(reads);
}
BENCHMARK(BM_LinkIntoBucketOf2000)->Arg(0)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corklore::test
