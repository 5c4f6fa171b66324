// The searches as the user gets them: the real CRKMAIN on an 80x25 pseudo-terminal, driven by
// this program (keys written, output read until the screen is complete and CRKMAIN waits for
// the next key), beside SQLite in this process, warm, and a terminal floor, all in one run,
// round after round, alternating. The same 9,999 varied wines are in the wine file and in the
// SQLite table; before anything is timed each search is browsed to its end with F and the
// wines CRKMAIN shows are compared with the rows SQLite returns.
//
// For each search, medians over the samples (a few in each round):
//   CRKMAIN   from the Return that starts the search to the last byte of its first screen:
//             CPU time (CRKMAIN's process CPU clock: its own work and the kernel's for it),
//             wall time, bytes sent, and system calls (counted in a separate traced run)
//   floor     a program that reads a key and writes a screen of as many bytes (terminal_floor)
//             on the same kind of pseudo-terminal: what any program pays the terminal per key
//   SQLite    the same wines from a statement prepared once, run warm, the 19 inventory
//             column texts of each row taken; CPU time of this thread, and wall time
//   above     each sample's CPU less the floor's CPU for an answer of the same bytes, taken just
//             after it
//   ratios    CRKMAIN's CPU above the floor / SQLite's CPU, and CRKMAIN's CPU / SQLite's
// Then F in the record view (a wine after the first), a key that changes one cell (a digit
// typed at the number prompt), start-up from the wine file's name to the main menu, and
// CRKMAIN's anonymous memory.
//
//   end_to_end_bench [--rounds N]      (default 31)

#include <sys/syscall.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty_program.h"
#include "bench/sqlite_table.h"
#include "bench/varied_searches.h"

namespace corklore::bench {
namespace {

const std::string kBinDir = CORKLORE_BIN_DIR;
constexpr long kWholeScreenBytes = 2416;  // the floor's whole coloured 80x25 screen
const std::string kChoiceLine = "(B)ack, (F)orward, (C)hange search, (M)ain menu: ";
// Each search (the first with three F after it), and the key that changes one cell, is measured
// this many times a round: a key of a few tens of microseconds swings by as much from sample to
// sample on a busy machine.
constexpr int kSamplesPerRound = 5;

std::int64_t thread_cpu_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// --- Screens -----------------------------------------------------------------------------------

bool row_has(const test::VtReplay& s, int row, const std::string& text) {
  return s.row_utf8(row).find(text) != std::string::npos;
}
ScreenDone shows(int row, int col, std::string text) {
  return [=](const test::VtReplay& s) { return s.text_utf8(row, col, static_cast<int>(text.size())) == text; };
}
ScreenDone row_shows(int row, std::string text) {
  return [=](const test::VtReplay& s) { return row_has(s, row, text); };
}
ScreenDone any_screen() {
  return [](const test::VtReplay&) { return true; };
}

// The wine number in the record view's title "Wine  n  in File ...", 0 when none is shown.
int wine_on_show(const test::VtReplay& s) {
  const std::string title = s.row_utf8(1);
  const auto at = title.find("Wine ");
  if (at == std::string::npos || title.find(" in File ") == std::string::npos) return 0;
  return std::atoi(title.c_str() + at + 5);
}

bool record_view_shown(const test::VtReplay& s) { return row_has(s, 24, kChoiceLine) && wine_on_show(s) != 0; }
bool wine_not_found(const test::VtReplay& s) {
  return row_has(s, 22, "Wine not found. CHOICES: (B)ack,") || row_has(s, 22, "Wine not found. Do you wish to");
}
// The first screen of a search: the first wine found, or a not-found dialog.
ScreenDone first_screen() {
  return [](const test::VtReplay& s) { return record_view_shown(s) || wine_not_found(s); };
}

// --- The searches -------------------------------------------------------------------------------

struct Search {
  std::string name;
  // Keys from the main menu up to the one that starts the search, each with the screen it leads to.
  std::vector<std::pair<std::string, ScreenDone>> before;
  std::string start_key = "\r";
  std::string where;  // SQLite's condition
  std::vector<std::string> binds;
};

constexpr const char* kEscape = "\x1b";

// Criteria typed on the form: Return at the number prompt, ESC, then for each line its number
// and its answers.
Search criteria_search(std::string name, std::vector<std::pair<std::string, std::vector<std::string>>> lines,
                       std::string where, std::vector<std::string> binds) {
  Search s{std::move(name), {}, "\r", std::move(where), std::move(binds)};
  s.before.push_back({"1", shows(23, 21, "or <CTRL> Q to cancel: ")});
  s.before.push_back({"\r", shows(24, 19, "Press <ESC> when done, <CTRL>Q to cancel.")});
  s.before.push_back({kEscape, shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")});
  for (auto& [line, answers] : lines) {
    s.before.push_back({line + "\r", any_screen()});
    for (std::size_t a = 0; a < answers.size(); ++a)
      s.before.push_back({answers[a] + "\r", a + 1 == answers.size()
                                                 ? shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")
                                                 : any_screen()});
  }
  return s;
}

std::vector<Search> searches() {
  std::vector<Search> all;
  all.push_back(criteria_search("producer prefix CHATEAU M", {{"2", {"CHATEAU M"}}}, "f2 >= ?1 AND f2 < ?2",
                                {"CHATEAU M", "CHATEAU N"}));
  all.push_back(
      criteria_search("producer prefix CHATEAU", {{"2", {"CHATEAU"}}}, "f2 >= ?1 AND f2 < ?2", {"CHATEAU", "CHATEAV"}));
  all.push_back(
      criteria_search("vintage 1985-1995", {{"3", {"1985", "1995"}}}, "vintage_year BETWEEN 1985 AND 1995", {}));
  all.push_back(criteria_search("region only, no match", {{"6", {"QQ"}}}, "instr(f6, ?1) > 0", {"QQ"}));
  Search by_number{"wine by number", {}, "\r", "number = ?1", {"4321"}};
  by_number.before.push_back({"1", shows(23, 21, "or <CTRL> Q to cancel: ")});
  by_number.before.push_back({"4321", row_shows(23, "4321")});
  all.push_back(by_number);
  return all;
}

// --- CRKMAIN ----------------------------------------------------------------------------------

struct Crkmain {
  const VariedSet& set;
  std::string work;
  bool traced;
  PtyProgram program;
  KeyCost startup;

  Crkmain(const VariedSet& s, const std::string& work_dir, bool trace)
      : set(s),
        work(work_dir),
        traced(trace),
        program(
            kBinDir + "/CRKMAIN", {},
            {{"CORKLORE_DRIVE_B", s.dir.path()}, {"CORKLORE_PRINTER", work_dir + "/PRINTER.TXT"}, {"ESCDELAY", "25"}},
            work_dir, trace) {
    program.settle(shows(3, 18, "Are you using a color monitor? (Y/N): "));
    program.press("y", shows(13, 32, "Input today's date"));
    program.press("\r", shows(13, 10, "Enter the letter of the disk drive"));
    program.press("b", shows(8, 36, "********"));
    program.press("VARIED", row_shows(8, "VARIED"));
    startup = program.press("\r", main_menu());
  }
  ~Crkmain() {
    try {
      program.press("7", shows(10, 35, "DON'T FORGET"));
      program.press("n", any_screen(), 2000);
    } catch (...) {}
  }

  static ScreenDone main_menu() { return shows(19, 25, "Select a number from 1 to 7:"); }

  // Types the keys before the search; the cost of the key that starts it.
  KeyCost start(const Search& s) {
    for (const auto& [keys, done] : s.before) program.press(keys, done);
    return program.press(s.start_key, first_screen());
  }
  // From the search's first screen (or any later one) back to the main menu.
  void leave() {
    const test::VtReplay& screen = program.screen();
    if (row_has(screen, 22, "Wine not found. Do you wish to")) program.press("n", main_menu());
    else program.press("m", main_menu());
  }
  // F after F to the end of the search: the wines shown (the first included) and each F's cost.
  std::vector<int> browse_to_end(std::vector<KeyCost>* forwards, std::size_t most = SIZE_MAX) {
    std::vector<int> shown;
    while (record_view_shown(program.screen()) && shown.size() < most) {
      const int wine = wine_on_show(program.screen());
      shown.push_back(wine);
      if (shown.size() == most) break;
      const KeyCost f = program.press("f", [wine](const test::VtReplay& s) {
        return wine_not_found(s) || (record_view_shown(s) && wine_on_show(s) != wine);
      });
      if (forwards) forwards->push_back(f);
    }
    return shown;
  }
};

// --- SQLite -----------------------------------------------------------------------------------

struct SqliteSide {
  Db db;
  std::vector<std::unique_ptr<Statement>> statements;

  SqliteSide(const std::string& path, const std::vector<Search>& all) : db(path) {
    for (const Search& s : all) statements.push_back(std::make_unique<Statement>(db, select_inventory_sql(s.where)));
  }
  std::vector<int> run(std::size_t i, const Search& s) {
    Statement& st = *statements[i];
    for (std::size_t b = 0; b < s.binds.size(); ++b)
      sqlite3_bind_text(st.stmt, static_cast<int>(b + 1), s.binds[b].c_str(), -1, SQLITE_TRANSIENT);
    return sqlite_rows(st);
  }
};

// --- Report -----------------------------------------------------------------------------------

struct Figures {
  // above: each sample's CPU less the floor's CPU for an answer of the same bytes, measured just
  // after it, so that a change in the machine's load between samples falls on both.
  std::vector<double> cpu, wall, bytes, sqlite_cpu, sqlite_wall, floor_cpu, above;
  long calls = -1;
  std::size_t matches = 0;
};

std::string syscall_name(long nr) {
  static const std::vector<std::pair<long, const char*>> names = {
      {SYS_read, "read"},
      {SYS_write, "write"},
      {SYS_pread64, "pread64"},
      {SYS_pwrite64, "pwrite64"},
      {SYS_ioctl, "ioctl"},
      {SYS_newfstatat, "newfstatat"},
      {SYS_fstat, "fstat"},
      {SYS_ppoll, "ppoll"},
      {SYS_mmap, "mmap"},
      {SYS_munmap, "munmap"},
      {SYS_openat, "openat"},
      {SYS_close, "close"},
      {SYS_rt_sigaction, "rt_sigaction"},
      {SYS_rt_sigprocmask, "rt_sigprocmask"},
      {SYS_clock_gettime, "clock_gettime"},
#ifdef SYS_poll
      {SYS_poll, "poll"},
#endif
#ifdef SYS_stat
      {SYS_stat, "stat"},
#endif
  };
  for (const auto& [n, name] : names)
    if (n == nr) return name;
  return "#" + std::to_string(nr);
}

std::string call_breakdown(const std::map<long, long>& calls) {
  std::string text;
  for (const auto& [nr, count] : calls)
    text += (text.empty() ? "" : ", ") + syscall_name(nr) + " " + std::to_string(count);
  return text;
}

double us(double ns) { return ns / 1000.0; }

int run(int rounds) {
  std::printf("end_to_end_bench: building the 9,999 varied wines in a wine file and in SQLite...\n");
  std::fflush(stdout);
  const VariedSet set;
  const std::string db_path = set.dir.file("varied.db");
  sqlite_insert_csv(db_path, set.csv_text);
  test::TempDir work;
  const std::vector<Search> all = searches();
  SqliteSide sqlite(db_path, all);
  std::vector<Figures> figures(all.size());

  // The result sets first: every wine each search shows, F after F, against SQLite's rows.
  {
    Crkmain crkmain(set, work.path(), false);
    for (std::size_t i = 0; i < all.size(); ++i) {
      crkmain.start(all[i]);
      std::vector<int> shown = crkmain.browse_to_end(nullptr, all[i].name == "wine by number" ? 1 : SIZE_MAX);
      crkmain.leave();
      std::vector<int> rows = sqlite.run(i, all[i]);
      std::sort(rows.begin(), rows.end());
      std::vector<int> sorted_shown = shown;
      std::sort(sorted_shown.begin(), sorted_shown.end());
      if (sorted_shown != rows || std::adjacent_find(sorted_shown.begin(), sorted_shown.end()) != sorted_shown.end()) {
        std::fprintf(stderr, "%s: CRKMAIN shows %zu wines, SQLite returns %zu: not the same wines\n",
                     all[i].name.c_str(), shown.size(), rows.size());
        return 1;
      }
      figures[i].matches = shown.size();
    }
  }
  std::printf("result sets: every search shows in CRKMAIN the wines SQLite returns\n");
  std::fflush(stdout);

  // System calls, in a traced run of their own.
  std::map<long, long> f_calls;
  long f_count = 0, f_total = 0, cell_calls = -1, startup_calls = -1;
  std::map<long, long> startup_by_call;
  {
    Crkmain traced(set, work.path(), true);
    startup_calls = traced.startup.syscalls;
    startup_by_call = traced.startup.calls_by_number;
    for (std::size_t i = 0; i < all.size(); ++i) {
      figures[i].calls = traced.start(all[i]).syscalls;
      if (i == 0) {
        std::vector<KeyCost> f;
        traced.browse_to_end(&f, 21);
        for (const KeyCost& k : f) {
          f_total += k.syscalls;
          ++f_count;
          for (const auto& [nr, n] : k.calls_by_number) f_calls[nr] += n;
        }
      }
      traced.leave();
    }
    traced.program.press("1", shows(23, 21, "or <CTRL> Q to cancel: "));
    cell_calls = traced.program.press("5", row_shows(23, "5")).syscalls;
    traced.program.press("\x11", Crkmain::main_menu());
  }

  // The timed rounds: CRKMAIN, SQLite and the floor one after another for each search.
  PtyProgram floor(kBinDir + "/terminal_floor", {}, {}, work.path(), false);
  floor.settle(any_screen(), 5000);
  // The floor's answer to a key: `bytes` bytes of a screen.
  auto floor_key = [&floor](long bytes) {
    return static_cast<double>(floor.press(std::to_string(std::max(1L, bytes)) + "\n", any_screen()).cpu_ns);
  };
  std::vector<double> f_cpu, f_wall, f_above, floor_screen, cell_cpu, cell_wall, cell_glyphs, cell_above, startup_cpu,
      startup_wall;
  long anonymous_kib = 0, anonymous_kib_start = 0;
  {
    Crkmain crkmain(set, work.path(), false);
    anonymous_kib_start = crkmain.program.anonymous_kib();
    startup_cpu.push_back(static_cast<double>(crkmain.startup.cpu_ns));
    startup_wall.push_back(static_cast<double>(crkmain.startup.wall_ns));
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t i = 0; i < all.size(); ++i) {
        Figures& f = figures[i];
        for (int sample = 0; sample < kSamplesPerRound; ++sample) {
          const KeyCost cost = crkmain.start(all[i]);
          std::vector<KeyCost> forwards;
          if (i == 0) crkmain.browse_to_end(&forwards, 4);  // F in the record view, three wines on
          crkmain.leave();
          const double floor_cpu = floor_key(cost.bytes);
          f.cpu.push_back(static_cast<double>(cost.cpu_ns));
          f.wall.push_back(static_cast<double>(cost.wall_ns));
          f.bytes.push_back(static_cast<double>(cost.bytes));
          f.floor_cpu.push_back(floor_cpu);
          f.above.push_back(static_cast<double>(cost.cpu_ns) - floor_cpu);
          for (const KeyCost& k : forwards) {
            f_cpu.push_back(static_cast<double>(k.cpu_ns));
            f_wall.push_back(static_cast<double>(k.wall_ns));
            f_above.push_back(static_cast<double>(k.cpu_ns) - floor_key(k.bytes));
          }
        }
        // Warm: the statement has run just before, and the median of five runs counts.
        std::vector<double> cpu, wall;
        for (int run = 0; run < 6; ++run) {
          const std::int64_t c0 = thread_cpu_ns(), w0 = wall_ns();
          const std::size_t rows = sqlite.run(i, all[i]).size();
          if (run == 0) continue;
          cpu.push_back(static_cast<double>(thread_cpu_ns() - c0));
          wall.push_back(static_cast<double>(wall_ns() - w0));
          if (rows != f.matches) throw std::runtime_error("SQLite's rows changed");
        }
        f.sqlite_cpu.push_back(median(cpu));
        f.sqlite_wall.push_back(median(wall));
      }
      floor_screen.push_back(floor_key(kWholeScreenBytes));
      // A key that changes one cell: a digit at the number prompt, and Backspace.
      crkmain.program.press("1", shows(23, 21, "or <CTRL> Q to cancel: "));
      for (int sample = 0; sample < kSamplesPerRound; ++sample) {
        for (const char* key : {"5", "\x7f"}) {
          crkmain.program.reset_glyph_count();
          const KeyCost k = crkmain.program.press(key, any_screen());
          cell_glyphs.push_back(crkmain.program.glyphs_written());
          cell_cpu.push_back(static_cast<double>(k.cpu_ns));
          cell_wall.push_back(static_cast<double>(k.wall_ns));
          cell_above.push_back(static_cast<double>(k.cpu_ns) - floor_key(k.bytes));
        }
      }
      crkmain.program.press("\x11", Crkmain::main_menu());
    }
    anonymous_kib = crkmain.program.anonymous_kib();
  }
  for (int s = 0; s < 4; ++s) {
    Crkmain again(set, work.path(), false);
    startup_cpu.push_back(static_cast<double>(again.startup.cpu_ns));
    startup_wall.push_back(static_cast<double>(again.startup.wall_ns));
  }

  std::printf(
      "\nCRKMAIN on an 80x25 pseudo-terminal, 9,999 wines; SQLite in this process, warm; %d rounds, %d samples of each "
      "search and key a round; medians.\n",
      rounds, kSamplesPerRound);
  std::printf(
      "Terminal floor: a program that reads a key and writes a whole 80x25 screen (%ld bytes): %.1f us CPU per key.\n"
      "CPU-floor (and \"above the floor\"): the median over the samples of CRKMAIN's CPU for the key less the floor's\n"
      "CPU for an answer of the same bytes, measured just after it.\n",
      kWholeScreenBytes, us(median(floor_screen)));
  std::printf("\n%-27s %7s | %9s %9s %6s %5s | %9s | %9s %9s | %7s %7s\n", "search (Return to first screen)", "matches",
              "CPU us", "wall us", "bytes", "calls", "CPU-floor", "SQL CPU", "SQL wall", "ratio", "e2e");
  std::printf("%-27s %7s | %9s %9s %6s %5s | %9s | %9s %9s | %7s %7s\n", "", "", "CRKMAIN", "CRKMAIN", "sent", "", "us",
              "us", "us", "-floor", "ratio");
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Figures& f = figures[i];
    const double cpu = median(f.cpu), sql = median(f.sqlite_cpu);
    const double above = std::max(0.0, median(f.above));
    std::printf("%-31s %3zu | %9.1f %9.1f %6.0f %5ld | %9.1f | %9.1f %9.1f | %6.2fx %6.2fx\n", all[i].name.c_str(),
                f.matches, us(cpu), us(median(f.wall)), median(f.bytes), f.calls, us(above), us(sql),
                us(median(f.sqlite_wall)), above / sql, cpu / sql);
  }
  std::printf(
      "\nF in the record view (%s, the 2nd to 4th wine): CPU %.1f us, %.1f us above the floor; wall %.1f us;\n"
      "  %.1f system calls per F (%s over %ld F)\n",
      all[0].name.c_str(), us(median(f_cpu)), us(median(f_above)), us(median(f_wall)),
      f_count ? static_cast<double>(f_total) / static_cast<double>(f_count) : 0.0, call_breakdown(f_calls).c_str(),
      f_count);
  std::printf(
      "A key that changes one cell (a digit at the number prompt, Backspace): %.0f cell written; CPU %.1f us, %.1f us "
      "above the floor; wall %.1f us; %ld system calls\n",
      median(cell_glyphs), us(median(cell_cpu)), us(median(cell_above)), us(median(cell_wall)), cell_calls);
  std::printf(
      "Start-up, the Return after the wine file's name to the main menu (%zu starts): CPU %.1f us, wall %.1f us; %ld "
      "system calls\n",
      startup_cpu.size(), us(median(startup_cpu)), us(median(startup_wall)), startup_calls);
  std::printf("CRKMAIN's anonymous memory: %ld KiB at the main menu, %ld KiB after the rounds\n", anonymous_kib_start,
              anonymous_kib);
  if (std::getenv("END_TO_END_CALLS")) std::printf("start-up calls: %s\n", call_breakdown(startup_by_call).c_str());
  return 0;
}

}  // namespace
}  // namespace corklore::bench

int main(int argc, char** argv) {
  int rounds = 31;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--rounds") == 0 && a + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++a]));
    } else {
      std::fprintf(stderr, "usage: end_to_end_bench [--rounds N]\n");
      return 2;
    }
  }
  try {
    return corklore::bench::run(rounds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "end_to_end_bench: %s\n", e.what());
    return 1;
  }
}
