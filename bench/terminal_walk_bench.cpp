// The searches of sqlite_compare_bench through the real terminal console on a pseudo-terminal:
// the searching rows rendered into escape sequences, written to the terminal, and the
// keyboard polled between candidates, as CRKMAIN does in a terminal window. A thread reads the
// terminal's side all along, as a terminal emulator would. "bytes" is the output of one search.

#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "bench/varied_searches.h"
#include "platform/terminal_console.h"
#include "testing/recording_printer.h"

namespace corklore::bench {
namespace {

const VariedSet& varied_set() {
  static const VariedSet set;
  return set;
}

// Standard input and output on an 80x25 pseudo-terminal while it lives, the benchmark's own
// back afterwards (its results are printed only between runs).
class OnPseudoTerminal {
 public:
  OnPseudoTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("no pseudo-terminal");
    std::cout.flush();
    std::fflush(stdout);
    saved_in_ = ::dup(STDIN_FILENO);
    saved_out_ = ::dup(STDOUT_FILENO);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    ::setenv("TERM", "xterm-256color", 1);
    reader_ = std::thread([this] {
      char buffer[65536];
      for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        bytes_ += n;
      }
    });
  }
  ~OnPseudoTerminal() {
    ::dup2(saved_in_, STDIN_FILENO);
    ::dup2(saved_out_, STDOUT_FILENO);
    ::close(saved_in_);
    ::close(saved_out_);
    ::close(slave_);  // the reader sees the end once no one holds the terminal's side open
    reader_.join();
    ::close(master_);
  }
  // The bytes the reader has taken in, once everything written so far has reached it.
  long bytes_taken_in() const {
    int waiting = 0;
    while (::ioctl(master_, FIONREAD, &waiting) == 0 && waiting > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // its last read counted
    return bytes_;
  }

 private:
  int master_ = -1, slave_ = -1, saved_in_ = -1, saved_out_ = -1;
  std::atomic<long> bytes_{0};
  std::thread reader_;
};

void walk_on_terminal(benchmark::State& bench, const Criteria& criteria) {
  const VariedSet& set = varied_set();
  std::size_t matches = 0;
  long bytes = 0;
  {
    OnPseudoTerminal pty;
    auto console = TerminalConsole::open();
    test::RecordingPrinter printer;
    AppState state(*console, *set.disk, printer);
    set.open_for(state.cellar);
    console->present();  // the first frame, drawn whole, is not part of a search
    for (auto _ : bench) {
      bench.PauseTiming();  // a screen without the searching rows, as the record view leaves it
      console->clear_screen();
      console->present();
      const long before = pty.bytes_taken_in();
      bench.ResumeTiming();
      matches = walk_all_matches(state, criteria).size();
      bench.PauseTiming();
      bytes = pty.bytes_taken_in() - before;
      bench.ResumeTiming();
    }
    console->restore();
  }
  bench.counters["matches"] = static_cast<double>(matches);
  bench.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Terminal_ProducerPrefix(benchmark::State& b) { walk_on_terminal(b, producer_prefix_criteria()); }
void BM_Terminal_VintageRange(benchmark::State& b) { walk_on_terminal(b, vintage_range_criteria()); }
void BM_Terminal_FullWalkRegion(benchmark::State& b) { walk_on_terminal(b, region_only_criteria()); }
BENCHMARK(BM_Terminal_ProducerPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terminal_VintageRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terminal_FullWalkRegion)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corklore::bench
