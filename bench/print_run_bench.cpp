// Print runs over a 9,999-wine file, driven through the printer menu with a scripted keyboard
// and printed to a file: every wine in Appellation/Varietal order in the Inventory layout, and
// in the Inventory and Tasting layout, which also reads each wine's tasting. Each reports the
// inventory and tasting records read per wine printed and the printed lines; the time is that
// of one whole run, from the menu entry to the menu again. A third run presses CTRL-Q once the
// third wine is on paper and reports how many wines were printed in all.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "index/names.h"
#include "print/printer_menu.h"
#include "state/app_state.h"
#include "testing/cellar_fixture.h"
#include "testing/key_script.h"
#include "testing/print_keys.h"
#include "testing/temp_dir.h"
#include "testing/test_console.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

constexpr int kWines = kMaxWineNumber;

// Names that fall as i rises, so that each wine is linked in front of its bucket's chains and
// the file builds quickly.
std::string falling_name(int i) {
  const int j = kWines - i;
  const long scaled = static_cast<long>(j) * 26 * 26 / kWines;
  char name[40];
  std::snprintf(name, sizeof name, "%c%c %05d", 'A' + static_cast<int>(scaled / 26),
                'A' + static_cast<int>(scaled % 26), j);
  return name;
}

WineRecord generated_wine(int i) {
  const int j = kWines - i;
  WineRecord wine = make_wine(falling_name(i), falling_name(i), std::to_string(1920 + j * 110 / kWines),
                              std::string(kTypeNames[1 + (j / 20) % 5]), std::string(kCountryNames[1 + j % 10]),
                              "REGION");
  wine[field::kComment1] = "A tasting note of wine " + std::to_string(i);
  return wine;
}

// Counts the lines printed and, once `press_after` lines have come, presses CTRL-Q.
class CountingPrinter : public Printer {
 public:
  CountingPrinter(Printer& inner, TestConsole& console) : inner_(inner), console_(console) {}
  void write(std::string_view bytes) override {
    inner_.write(bytes);
    ++lines;
    if (press_after > 0 && lines == press_after) console_.while_busy(keys::kCtrlQ);
  }
  void end_job() override { inner_.end_job(); }
  long lines = 0;
  long press_after = 0;

 private:
  Printer& inner_;
  TestConsole& console_;
};

struct PrintBench {
  CellarFixture cellar;
  TempDir paper_dir;
  std::unique_ptr<Printer> paper = make_printer((paper_dir.path() + "/PAPER.TXT").c_str());
  TestConsole console;
  CountingPrinter printer{*paper, console};
  AppState state{console, *cellar.disk, printer};

  PrintBench() {
    for (int i = 1; i <= kWines; ++i) cellar.add(generated_wine(i));
    cellar.files->reopen();
    state.cellar.control = cellar.control;
    state.cellar.heads = cellar.heads;
    state.cellar.files = std::move(cellar.files);
  }

  // Entry 1 without criteria and the run's answers, up to the printer menu again.
  void run(const PrinterRun& answers) {
    script(console, "1|" + kNoCriteria + answers.keys());
    try {
      printer_menu(state);
    } catch (const KeyScriptEnded&) {}
  }
};

PrintBench& bench_cellar() {
  static PrintBench bench;
  return bench;
}

void run_benchmark(benchmark::State& state, char layout, long press_after) {
  PrintBench& bench = bench_cellar();
  WineFileSet& files = *bench.state.cellar.files;
  PrinterRun answers;
  answers.layout = layout;
  answers.wine_number = 'Y';
  long inventory_reads = 0, tasting_reads = 0, lines = 0;
  for (auto _ : state) {
    const long inventory_before = WineFileSetProbe::inventory_reads(files);
    const long tasting_before = WineFileSetProbe::tasting_reads(files);
    bench.printer.lines = 0;
    bench.printer.press_after = press_after;
    bench.run(answers);
    inventory_reads = WineFileSetProbe::inventory_reads(files) - inventory_before;
    tasting_reads = WineFileSetProbe::tasting_reads(files) - tasting_before;
    lines = bench.printer.lines;
  }
  state.counters["printed_lines"] = static_cast<double>(lines);
  state.counters["inventory_reads_per_wine"] = static_cast<double>(inventory_reads) / kWines;
  state.counters["tasting_reads_per_wine"] = static_cast<double>(tasting_reads) / kWines;
  if (press_after == 0 && inventory_reads != kWines) state.SkipWithError("a wine was read twice or passed over");
  if (press_after > 0) {
    // The wines read are the wines printed: the run stops before reading the next one.
    state.counters["wines_printed_after_ctrl_q"] = static_cast<double>(inventory_reads);
    state.counters.erase("inventory_reads_per_wine");
    state.counters.erase("tasting_reads_per_wine");
  }
}

void BM_AllWinesInventory(benchmark::State& state) { run_benchmark(state, '1', 0); }
BENCHMARK(BM_AllWinesInventory)->Unit(benchmark::kMillisecond);

void BM_AllWinesInventoryAndTasting(benchmark::State& state) { run_benchmark(state, '3', 0); }
BENCHMARK(BM_AllWinesInventoryAndTasting)->Unit(benchmark::kMillisecond);

// CTRL-Q pressed once the first line of the third wine is on paper (5 margin lines, two wines
// of 14 lines each, then one).
void BM_CtrlQDuringTheRun(benchmark::State& state) { run_benchmark(state, '1', 5 + 2 * 14 + 1); }
BENCHMARK(BM_CtrlQDuringTheRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corklore::test
