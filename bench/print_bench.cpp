// Printing every wine of a 9,999-wine file in layout 3 (Inventory and Tasting, 31 lines), each
// followed by the two empty lines of the record-view print, to the printer stream: a regular
// file (the paper's text, appended line by line) and a device (/dev/null, the bytes as
// printed), and to a printer that keeps nothing (reading and composing alone). Each wine is read as a print run reads it (inventory and tasting record, the
// display preparation). Reports wines and lines per second and the bytes sent and stored.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "layouts/paper_writer.h"
#include "layouts/wine_layouts.h"
#include "platform/printer.h"
#include "search/display_preparation.h"
#include "state/app_state.h"
#include "store/record_layout.h"
#include "testing/cellar_fixture.h"
#include "testing/test_console.h"

namespace corklore::test {
namespace {

constexpr int kWines = kMaxWineNumber;

// Counts what goes to the printer on its way to the real one.
class CountingPrinter : public Printer {
 public:
  explicit CountingPrinter(Printer& inner) : inner_(inner) {}
  void write(std::string_view bytes) override {
    bytes_ += static_cast<long>(bytes.size());
    inner_.write(bytes);
  }
  void end_job() override { inner_.end_job(); }
  long bytes() const { return bytes_; }
  void reset() { bytes_ = 0; }

 private:
  Printer& inner_;
  long bytes_ = 0;
};

// Wine i with every inventory field and a full tasting.
WineRecord generated_wine(int i) {
  WineRecord wine = make_wine("APPELLATION " + std::to_string(i), "PRODUCER " + std::to_string(i % 700), "1985", "RED",
                              "FRANCE", "REGION " + std::to_string(i % 40));
  wine[13] = "DINNER WITH FRIENDS";
  wine[14] = "ROAST LAMB WITH ROSEMARY";
  wine[15] = "1995";
  wine[16] = "1:00";
  wine[17] = "2010";
  wine[18] = "16";
  wine[19] = "5";
  wine[20] = "04/01/96";
  wine[21] = "1:30";
  for (int f = 22; f <= 33; ++f) wine[f] = std::to_string(1 + (i + f) % 5);
  wine[34] = "45";
  wine[35] = "Deep colour, cedar and blackcurrant on the nose.";
  wine[36] = "Firm tannins, long finish.";
  wine[37] = "Keep five more years.";
  wine[38] = "3";
  wine[39] = "4";
  wine[40] = "5";
  wine[41] = "4";
  return wine;
}

struct PrintBench {
  CellarFixture cellar;
  TestConsole console;

  PrintBench() {
    // Records only: printing reads wines by number and needs no chains.
    for (int n = 1; n <= kWines; ++n) {
      WineRecord wine = generated_wine(n);
      wine.status = 1;
      cellar.files->write_whole_wine(n, wine, /*erased_header=*/false);
    }
    cellar.files->reopen();
  }
};

PrintBench& bench_cellar() {
  static PrintBench bench;
  return bench;
}

long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// Takes every byte and keeps none: the cost of reading and composing alone.
class NullPrinter : public Printer {
 public:
  void write(std::string_view) override {}
  void end_job() override {}
};

// path empty: the null printer.
void print_every_wine(benchmark::State& run, const std::string& path, bool stored) {
  PrintBench& bench = bench_cellar();
  NullPrinter null;
  const std::unique_ptr<Printer> real = path.empty() ? nullptr : make_printer(path.c_str());
  CountingPrinter counting(real ? *real : static_cast<Printer&>(null));
  AppState state(bench.console, *bench.cellar.disk, counting);
  state.cellar.control = bench.cellar.control;
  state.cellar.control.score_label = {
      "", "Appearance (0 - 4):", "Bouquet (0 - 5):", "Taste (0 - 6):", "Overall Quality (0 - 5):"};
  WineFileSet& files = *bench.cellar.files;
  long lines = 0;
  for (auto _ : run) {
    run.PauseTiming();
    if (stored) ::unlink(path.c_str());
    counting.reset();
    run.ResumeTiming();
    PaperWriter paper(state);
    for (int n = 1; n <= kWines; ++n) {
      prepare_wine(files, n, state.wine);
      read_prepared_tasting(files, state.wine);
      print_layout(state, 3);
      paper.empty_lines(2);
    }
    counting.end_job();
    lines = paper.lines_sent() + static_cast<long>(kWines) * layout_line_count(3);
  }
  run.counters["wines_per_s"] = benchmark::Counter(static_cast<double>(kWines) * static_cast<double>(run.iterations()),
                                                   benchmark::Counter::kIsRate);
  run.counters["lines"] = static_cast<double>(lines);
  run.counters["bytes_sent"] = static_cast<double>(counting.bytes());
  if (stored) run.counters["bytes_in_file"] = static_cast<double>(file_size(path));
}

void BM_LayoutThreeToARegularFile(benchmark::State& run) {
  print_every_wine(run, bench_cellar().cellar.dir.file("PRINTER.TXT"), true);
}
BENCHMARK(BM_LayoutThreeToARegularFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayoutThreeToADevice(benchmark::State& run) { print_every_wine(run, "/dev/null", false); }
BENCHMARK(BM_LayoutThreeToADevice)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayoutThreeReadAndComposedOnly(benchmark::State& run) { print_every_wine(run, "", false); }
BENCHMARK(BM_LayoutThreeReadAndComposedOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace corklore::test
