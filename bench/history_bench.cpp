// What the history of changes costs a change: CRKMAIN's own save (in place and re-filing) and
// delete on a real disk, each beside the same change made without its history entry (the
// record writes and the journal alone, as before there was a history). Counters per change:
// "bytes" written to every file (the journal and the history included), "flushes" of files and
// directories. Time is the whole change, the commit's flushes included.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "index/chains.h"
#include "search/display_preparation.h"
#include "search/edit_cycle.h"
#include "search/record_view.h"
#include "search/search_session.h"
#include "state/app_state.h"
#include "store/control_file.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/temp_dir.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"
#include "tools/bulk_link.h"
#include "tools/packed_wines.h"

namespace corklore::test {
namespace {

// The real disk, counting the bytes written and the flushes made through it.
struct Counts {
  // Both figures only grow; a measurement is the difference between two copies, as report takes
  // it.
  long long bytes = 0;
  long flushes = 0;
};

// Passes every call on to the file it owns and counts on the way. The counts belong to the disk
// that opened the file, so that disk must outlive it. A write is counted before it is passed on,
// by the length of its span; reads and truncations are not counted.
class CountedFile : public RecordFile {
 public:
  CountedFile(std::unique_ptr<RecordFile> inner, Counts& counts) : inner_(std::move(inner)), counts_(counts) {}
  void read(std::int64_t index, std::span<char> out, char fill) override { inner_->read(index, out, fill); }
  void write(std::int64_t index, std::span<const char> bytes) override {
    counts_.bytes += static_cast<long long>(bytes.size());
    inner_->write(index, bytes);
  }
  std::int64_t record_count() override { return inner_->record_count(); }
  void sync() override {
    ++counts_.flushes;
    inner_->sync();
  }
  std::int64_t size_in_bytes() override { return inner_->size_in_bytes(); }
  void truncate(std::int64_t bytes) override { inner_->truncate(bytes); }
  void hold_presence() override { inner_->hold_presence(); }
  void release_presence() override { inner_->release_presence(); }

 private:
  std::unique_ptr<RecordFile> inner_;
  Counts& counts_;
};

// Wraps each record file it opens, so writes made through the file land in the same counts as the
// disk's own. It borrows the inner disk, which must outlive it. Renames, removals and locks pass
// through uncounted.
class CountingDisk : public Disk {
 public:
  explicit CountingDisk(Disk& inner) : inner_(inner) {}
  std::unique_ptr<RecordFile> open_record_file(const std::string& dir, const std::string& name, int record_size,
                                               bool create) override {
    return std::make_unique<CountedFile>(inner_.open_record_file(dir, name, record_size, create), counts);
  }
  std::vector<std::string> read_lines(const std::string& dir, const std::string& name) override {
    return inner_.read_lines(dir, name);
  }
  void write_lines(const std::string& dir, const std::string& name, const std::vector<std::string>& lines) override {
    // Each line counts as its text plus two bytes for its ending: lines of 5 and 0 characters make
    // 9 bytes. The whole call counts as one flush.
    for (const std::string& line : lines) counts.bytes += static_cast<long long>(line.size()) + 2;
    ++counts.flushes;
    inner_.write_lines(dir, name, lines);
  }
  std::vector<std::string> list(const std::string& dir, const std::string& pattern) override {
    return inner_.list(dir, pattern);
  }
  bool exists(const std::string& dir, const std::string& name) override { return inner_.exists(dir, name); }
  std::string resolve_case(const std::string& dir, const std::string& name) override {
    return inner_.resolve_case(dir, name);
  }
  std::optional<FileStamp> stamp(const std::string& dir, const std::string& name) override {
    return inner_.stamp(dir, name);
  }
  std::optional<SymbolicLink> symbolic_link(const std::string& dir, const std::string& name) override {
    return inner_.symbolic_link(dir, name);
  }
  std::vector<LinkLeftOut> links_left_out(const std::string& dir, const std::string& pattern) override {
    return inner_.links_left_out(dir, pattern);
  }
  bool writable(const std::string& dir, const std::string& name) override { return inner_.writable(dir, name); }
  void rename(const std::string& dir, const std::string& from, const std::string& to) override {
    inner_.rename(dir, from, to);
  }
  bool remove(const std::string& dir, const std::string& name) override { return inner_.remove(dir, name); }
  void sync_directory(const std::string& dir) override {
    ++counts.flushes;
    inner_.sync_directory(dir);
  }
  std::unique_ptr<FileLock> try_lock(const std::string& dir, const std::string& name, LockKind kind,
                                     bool create) override {
    return inner_.try_lock(dir, name, kind, create);
  }
  std::int64_t clock_seconds() override { return inner_.clock_seconds(); }

  Counts counts;

 private:
  Disk& inner_;
};

// The remainders have different periods, so names, producers and vintages combine in many ways
// while staying the same on every run. For i = 999, which is wine number 1000, the result is RIOJA
// 11 by DOMAINE L13, vintage 1999, RED, from GERMANY.
WineRecord bench_wine(int i) {
  static const char* const kNames[] = {"BORDEAUX", "BURGUNDY", "BAROLO", "CHABLIS", "CHIANTI", "RIOJA", "MEDOC"};
  static const char* const kCountries[] = {"FRANCE", "ITALY", "SPAIN", "USA", "GERMANY"};
  WineRecord w = make_wine(std::string(kNames[i % 7]) + " " + std::to_string(i % 13),
                           "DOMAINE " + std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i % 17),
                           std::to_string(1960 + i % 60), i % 2 ? "RED" : "WHITE", kCountries[i % 5]);
  w[field::kComment1] = "benchmark wine " + std::to_string(i);
  return w;
}

// CRKMAIN with a set of `wines` wines open, as start-up leaves it.
struct Program {
  // Builds the set through the real disk and then opens it again through the counting one, so the
  // writes that fill it are never counted.
  explicit Program(int wines) : counted(*real), state(console, counted, printer), session(state) {
    ControlSettings control;
    control.title = "BENCH";
    create_empty_wine_file(*real, dir.path(), "BENCH", control);
    {
      // This object lives only in the inner block, so the set is closed before the program's own
      // WineFileSet opens it.
      WineFileSet files(*real, dir.path(), "BENCH");
      files.open();
      ChainHeads heads;
      // Every chain starts empty; the entries are numbered from 1.
      for (int e = 1; e <= kChainHeadRecords; ++e) files.set_chain_head(heads, e, 0);
      std::vector<int> numbers;
      PackedWines packed;
      for (int i = 0; i < wines; ++i) {
        // Wine numbers start at 1 while bench_wine starts at 0, so number n holds bench_wine(n -
        // 1). Numbers and packed records are added in step and linked in one batch.
        numbers.push_back(i + 1);
        packed.add(bench_wine(i));
      }
      link_new_wines(files, heads, control, numbers, packed);
      // With no gaps in the numbering, the count and the highest number are equal. Both entries
      // are 16 bits wide, so wines must not exceed 32,767. They have to be set before
      // write_counters.
      heads.entry[kWineCountEntry] = static_cast<std::int16_t>(wines);
      heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(wines);
      files.write_counters(heads);
      files.close();
    }
    // From here on the files go through the counting disk. The chain heads are loaded afresh from
    // the files, not taken over from the block above.
    state.cellar.files = std::make_unique<WineFileSet>(counted, dir.path(), "BENCH");
    state.cellar.control = state.cellar.files->read_control();
    state.cellar.files->open();
    state.cellar.files->load_chain_heads(state.cellar.heads);
    state.cellar.base_name = "BENCH";
    state.today = "12/26/26";
  }
  // Fills state.wine, which the saves and deletes then work from, including the links that
  // unlink_wine needs.
  void show(int n) {
    prepare_wine(*state.cellar.files, n, state.wine);
    read_prepared_tasting(*state.cellar.files, state.wine);
  }

  // The order of these members matters: real must exist before counted takes a reference to it,
  // and state is built from console, counted and printer. Destruction runs the other way, so state
  // lets go of its files before the disks and the directory go.
  TempDir dir;
  std::unique_ptr<Disk> real = make_real_disk();
  CountingDisk counted;
  TestConsole console;
  RecordingPrinter printer;
  AppState state;
  SearchSession session;
};

// kAvgIterations divides the difference by the number of iterations: 40 flushes over 10 changes
// are shown as 4.
void report(benchmark::State& state, const Counts& before, const Counts& after) {
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(after.bytes - before.bytes), benchmark::Counter::kAvgIterations);
  state.counters["flushes"] =
      benchmark::Counter(static_cast<double>(after.flushes - before.flushes), benchmark::Counter::kAvgIterations);
}

// The save without its entry: the record writes of save_edited_wine, then the commit.
void save_without_history(Program& p, const KeyFields& starting, bool refile) {
  WineFileSet& files = *p.state.cellar.files;
  WineRecord& wine = p.state.wine;
  const int n = wine.number;
  // Key fields are numbered from 1 and brought to their padded form before anything is written, as
  // the old keys are below.
  for (int f = 1; f <= kKeyFields; ++f) wine[f] = padded_key_field(wine[f], f);
  if (!refile) {
    files.write_whole_wine(n, wine, false);
  } else {
    // By now wine holds the new producer, so the keys it was filed under have to come from
    // starting. The wine is taken out of its chains with those keys and its present links, then
    // written, then linked under the new keys; unlinking after link_wine would work from links
    // that no longer describe the old place.
    KeyFields old_keys;
    for (int f = 1; f <= kKeyFields; ++f) old_keys[f] = padded_key_field(starting[f], f);
    unlink_wine(files, p.state.cellar.heads, p.state.cellar.control, n, old_keys, WineLinks::of(wine));
    files.write_whole_wine(n, wine, true);
    link_wine(files, p.state.cellar.heads, p.state.cellar.control, n, wine);
  }
  files.reopen();
}

// A wine's vendor (in place) or producer (re-filed) changed back and forth, saved as the
// record view saves it: range(0) 1 with its history entry, 0 without.
void save(benchmark::State& state, bool refile) {
  // Wine 1000 is changed every time, in the middle of a set of 2,000.
  Program p(2000);
  const bool with_history = state.range(0) != 0;
  // Copied after the set is built and opened, so that only what follows is charged to the changes.
  const Counts start = p.counted.counts;
  bool flip = false;
  for (auto _ : state) {
    // Reading the wine again is part of the timed loop in both variants. It is needed because a
    // re-filing save changes the wine's links, and the next one must start from the current ones.
    p.show(1000);
    // Taken before the edit below, since these must be the keys the wine is still filed under.
    const KeyFields starting = key_fields_of(p.state.wine);
    // The two names alternate, ZEPHYR ESTATE first, so every iteration changes the field and none
    // saves a wine that is already as wanted.
    p.state.wine[refile ? field::kProducer : field::kVendor] = flip ? "ABBAYE DU MONT" : "ZEPHYR ESTATE";
    flip = !flip;
    if (with_history) save_edited_wine(p.session, starting);
    else save_without_history(p, starting, refile);
  }
  report(state, start, p.counted.counts);
}
void BM_SaveInPlace(benchmark::State& state) { save(state, false); }
void BM_RefilingSave(benchmark::State& state) { save(state, true); }
BENCHMARK(BM_SaveInPlace)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefilingSave)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Wines deleted one after another from the end of a set of 3,000, by the record view's delete
// (with its history entry) or by the same steps without it.
void BM_Delete(benchmark::State& state) {
  // The 1,000 iterations fixed at registration take the numbers 3000 down to 2001, so each delete
  // meets a wine that is still there. A count above 3,000 would run n down to 0.
  Program p(3000);
  const bool with_history = state.range(0) != 0;
  const Counts start = p.counted.counts;
  int n = 3000;
  for (auto _ : state) {
    p.show(n);
    if (with_history) {
      // The key is put in the console's script before the call, as nobody is there to press it.
      script(p.console, "D");
      delete_current_wine(p.session);
    } else {
      WineFileSet& files = *p.state.cellar.files;
      // The header on disk is erased first, but the keys and links for unlink_wine come from the
      // copy in state.wine that show has just read. The number is pushed as freed after the wine
      // has left its chains, and reopen ends the change as it does in save_without_history.
      files.write_erased_header(n);
      unlink_wine(files, p.state.cellar.heads, p.state.cellar.control, n, key_fields_of(p.state.wine),
                  WineLinks::of(p.state.wine));
      files.push_freed_number(p.state.cellar.heads, n);
      files.reopen();
    }
    --n;
  }
  report(state, start, p.counted.counts);
}
BENCHMARK(BM_Delete)->ArgName("history")->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corklore::test
