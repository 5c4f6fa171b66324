// Importing a CellarTracker Inventory export of 9,999 rows (3,333 wines of three bottles each,
// in windows-1252 with character references), beside the plain import of the same 3,333 wines
// in winefile's own columns. Each case runs the real command, build/bin/winefile import, as a
// user does: the time is the whole process from start to exit, and peak_rss_kib its peak
// memory (the kernel's high-water mark of the child, in KiB).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

// execv gets this full path, so PATH is not searched for the program; the string also serves as
// argv[0].
const std::string kWinefile = std::string(CORKLORE_BIN_DIR) + "/winefile";
constexpr int kWines = 3333, kBottlesEach = 3;

// The order here is the order of the fields in every row. The rows are filled by name, so a
// spelling changed here but not in inventory_export leaves that column empty without an error.
const char* const kInventoryColumns[] = {
    "iWine",    "WineBarcode",  "Quantity",    "Pending",   "Location",       "Bin",         "Size",
    "Price",    "Valuation",    "MyValue",     "WBValue",   "CTValue",        "MenuPrice",   "Currency",
    "Vintage",  "Wine",         "Locale",      "Country",   "Region",         "SubRegion",   "Appellation",
    "Producer", "SortProducer", "Type",        "Varietal",  "MasterVarietal", "Designation", "Vineyard",
    "WA",       "WS",           "CT",          "MY",        "BeginConsume",   "EndConsume",  "UPC",
    "Barcode",  "ExchangeRate", "NativePrice", "StoreName", "PurchaseDate",   "BottleNote",  "Color",
    "Category", "CNotes",       "PNotes"};

struct Wine {
  std::string appellation, producer, vintage, type, country, region, bin, price;
};

// Everything follows from i, so both inputs describe the same wines on every run. The four tables
// are read with the same k, which keeps appellation, type, country and region in agreement: i = 7
// gives k = 1, a red Margaux from Bordeaux, France, with vintage 1967, bin B7 and price 17.50. The
// number in the producer's name keeps the wines distinct. \xE2 and \xE9 are the single
// windows-1252 bytes of the accented letters, not UTF-8.
Wine wine(int i) {
  static const char* const kAppellations[] = {"Saint-Julien", "Margaux", "Chablis", "Barolo", "Rioja", "Champagne"};
  static const char* const kTypes[] = {"Red", "Red", "White", "Red", "Red", "White - Sparkling"};
  static const char* const kCountries[] = {"France", "France", "France", "Italy", "Spain", "France"};
  static const char* const kRegions[] = {"Bordeaux", "Bordeaux", "Burgundy", "Piedmont", "Rioja", "Champagne"};
  const int k = i % 6;
  return {kAppellations[k],
          "Ch\xE2teau Num\xE9ro " + std::to_string(i),
          std::to_string(1960 + i % 60),
          kTypes[k],
          kCountries[k],
          kRegions[k],
          "B" + std::to_string(i % 100),
          std::to_string(10 + i % 90) + ".50"};
}

// The bottles of a wine become separate rows that differ only in Barcode, which is i * 3 + b and
// so runs from 0 to 9998 without repeats. Every tenth wine has its producer written with character
// references, one of them for a letter windows-1252 lacks. Color is the type up to its first
// space, so "White - Sparkling" gives "White".
std::string inventory_export() {
  std::string text;
  for (const char* c : kInventoryColumns) text += std::string(text.empty() ? "" : "\t") + c;
  text += "\r\n";
  for (int i = 0; i < kWines; ++i) {
    const Wine w = wine(i);
    for (int b = 0; b < kBottlesEach; ++b) {
      std::vector<std::string> row(std::size(kInventoryColumns));
      // Matches the whole name, so "Barcode" does not also fill "WineBarcode". The value is moved
      // into the row, which is sound because no name occurs twice in the list.
      auto set = [&](const char* name, std::string value) {
        for (std::size_t k = 0; k < row.size(); ++k)
          if (std::string(kInventoryColumns[k]) == name) row[k] = std::move(value);
      };
      set("iWine", std::to_string(100000 + i));
      set("Bin", w.bin);
      set("Price", w.price);
      set("Valuation", "0");
      set("Vintage", w.vintage);
      set("Wine", w.producer + " " + w.appellation);
      set("Country", w.country);
      set("Region", w.region);
      set("Appellation", w.appellation);
      set("Producer", i % 10 == 0 ? "Vina&#345;stv&#237; " + std::to_string(i) : w.producer);
      set("Type", w.type);
      set("MY", std::to_string(85 + i % 15));
      set("BeginConsume", "2025");
      set("EndConsume", i % 4 == 0 ? "9999" : "2040");
      set("Barcode", std::to_string(i * kBottlesEach + b));
      set("StoreName", "Corner Wine Shop");
      set("PurchaseDate", "2019-03-15 00:00:00");
      set("Color", w.type.substr(0, w.type.find(' ')));
      for (std::size_t k = 0; k < row.size(); ++k) text += (k ? "\t" : "") + row[k];
      text += "\r\n";
    }
  }
  return text;
}

// One line stands for all three bottles through its quantity. Where the export has 9999 as
// EndConsume, every fourth wine, drink_by is empty here.
std::string plain_csv() {
  std::string text =
      "appellation,producer,vintage,type,country,region,vendor,purchase_date,price,quantity,bin,"
      "year_ready,drink_by,rating,color_code\n";
  for (int i = 0; i < kWines; ++i) {
    const Wine w = wine(i);
    const bool sparkling = w.type.find("Sparkling") != std::string::npos;
    // The rating is the export's MY score brought to a fifth, with 2 added so that the integer
    // division rounds to the nearest: 87 gives 89 / 5 = 17 and 88 gives 90 / 5 = 18. Scores of 85
    // to 99 become 17 to 20.
    text += w.appellation + ",\"" + w.producer + "\"," + w.vintage + "," + (sparkling ? "SPARKLING" : w.type) + "," +
            w.country + "," + w.region + ",CORNER WINE SHOP,2019-03-15," + w.price + "," +
            std::to_string(kBottlesEach) + "," + w.bin + ",2025," + (i % 4 == 0 ? "" : "2040") + "," +
            std::to_string((85 + i % 15 + 2) / 5) + "," + (w.type == "White" || sparkling ? "2" : "1") + "\n";
  }
  return text;
}

// Runs winefile with `args`; the time of the whole process, its peak memory into `peak_kib`.
double run_winefile(const std::vector<std::string>& args, long& peak_kib) {
  // The pointers lead into kWinefile and args, which outlive the call. The list is built before
  // the fork, so the child has nothing to allocate, and execv needs the null at its end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(kWinefile.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    // The child's output is discarded so that no terminal slows it. If execv returns, it has
    // failed, and _exit leaves without running the exit handlers or flushing the buffers copied
    // from the parent.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(kWinefile.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  peak_kib = usage.ru_maxrss;
  // A peak of -1 marks failure: a signal, a non-zero exit status, or the 127 of a failed execv.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) peak_kib = -1;
  return seconds;
}

// The input is written once, but the set is deleted and created anew for each iteration, so that
// no import meets the wines of the one before.
void import_case(benchmark::State& state, const std::string& text, std::vector<std::string> options) {
  TempDir dir;
  dir.write("in.txt", text);
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir.path() + "/sets");
    std::filesystem::create_directory(dir.path() + "/sets");
    // The create run reports into its own variable, which keeps its peak out of the import's
    // figure.
    long ignored = 0;
    run_winefile({"create", dir.path() + "/sets/BENCH", "--title", "BENCH"}, ignored);
    std::vector<std::string> args = {"import", dir.path() + "/sets/BENCH", dir.file("in.txt")};
    args.insert(args.end(), options.begin(), options.end());
    state.ResumeTiming();
    state.SetIterationTime(run_winefile(args, peak));
    if (peak < 0) state.SkipWithError("winefile import failed");
  }
  // This is the peak of the last iteration, since each run overwrites it.
  state.counters["peak_rss_kib"] = static_cast<double>(peak);
  // Counts line feeds less the heading line: 9,999 for the export and 3,333 for the plain file.
  state.counters["rows"] = static_cast<double>(std::count(text.begin(), text.end(), '\n') - 1);
  state.counters["wines"] = kWines;
}

void BM_ImportCellarTrackerInventory(benchmark::State& state) { import_case(state, inventory_export(), {}); }
void BM_ImportPlainCsvOfTheSameWines(benchmark::State& state) {
  import_case(state, plain_csv(), {"--allow-duplicates"});
}

// UseManualTime reports the seconds given to SetIterationTime, so the work of setting up each set
// stays out of the result.
BENCHMARK(BM_ImportCellarTrackerInventory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportPlainCsvOfTheSameWines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace corklore::test
