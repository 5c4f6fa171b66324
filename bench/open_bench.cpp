// Opening the 9,999 varied wines as start-up opens them: the record files, the control file and
// the chain heads; then, as the first walk asks for it, the image of what walks read, made in
// one pass over the inventory file.

#include <benchmark/benchmark.h>

#include "bench/varied_searches.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"

namespace corklore::bench {
namespace {

void BM_OpenVariedSet(benchmark::State& bench) {
  static const VariedSet set;
  test::TestConsole console;
  test::RecordingPrinter printer;
  for (auto _ : bench) {
    AppState state(console, *set.disk, printer);
    set.open_for(state.cellar);
    benchmark::DoNotOptimize(state.cellar.files->image());
  }
}
BENCHMARK(BM_OpenVariedSet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corklore::bench
