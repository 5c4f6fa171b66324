#pragma once
// Test fixture of the search's screen tests: a small real wine file set "TEST" in a fresh
// directory, filled through the store's own operations and linking, an AppState on a test
// console that snapshots every screen it presents, and helpers to run a search and read the
// screen, the files and the orders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/little_endian.h"
#include "state/app_state.h"
#include "state/destination.h"
#include "index/chain_check.h"
#include "index/chains.h"
#include "index/walk.h"
#include "testing/temp_dir.h"
#include "testing/recording_printer.h"
#include "testing/cellar_fixture.h"
#include "testing/key_script.h"
#include "testing/test_console.h"
#include "search/search.h"
#include "store/record_layout.h"
#include "testing/wine_file_fixture.h"
#include "store/wine_file_set.h"

namespace corklore::test {

// A test console that keeps a copy of the screen each time the program brings it up to date
// or polls the keyboard (messages shown while the program works, such as "Updating sort and
// search indexes. ").
class RecordingConsole : public TestConsole {
 public:
  void present() override {
    TestConsole::present();
    presented.push_back(screen());
  }
  // A terminal renders the screen when it is polled, too.
  std::optional<Key> poll_key() override {
    presented.push_back(screen());
    return TestConsole::poll_key();
  }
  std::vector<Screen> presented;
};

inline std::string trimmed_row(const Screen& screen, int row) {
  std::string text = screen.row_utf8(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether any presented screen shows `text` somewhere on `row`.
inline bool ever_presented(const RecordingConsole& console, int row, const std::string& text) {
  for (const Screen& s : console.presented)
    if (s.row_utf8(row).find(text) != std::string::npos) return true;
  return false;
}

// The wine number in a record view's title row ("Wine  7  in File CELLAR"), 0 if none.
inline int wine_in_title(const Screen& screen) {
  const std::string row = screen.row_utf8(1);
  const auto at = row.find("Wine ");
  if (at == std::string::npos || row.find(" in File ") == std::string::npos) return 0;
  return std::atoi(row.c_str() + at + 5);
}

struct FixtureWine {
  std::string appellation, producer, vintage, type, country, region;
};

// Thirteen wines, numbered 1..13, the cellar the search and record-view tests share.
inline const std::vector<FixtureWine> kCellar = {
    {"BORDEAUX", "CHATEAU MARSAN", "1982", "RED", "FRANCE", "PAUILLAC"},        // 1
    {"BURGUNDY", "DOMAINE VERNAY", "1990", "RED", "FRANCE", "COTE DE NUITS"},   // 2
    {"BAROLO", "CONTI", "1985", "RED", "ITALY", "PIEDMONT"},                    // 3
    {"CHABLIS", "DOMAINE FOREST", "1992", "WHITE", "FRANCE", "BURGUNDY"},       // 4
    {"CHAMPAGNE", "MAISON ROCHE", "NV", "SPARKLING", "FRANCE", "REIMS"},        // 5
    {"CABERNET SAUVIGNON", "HILL CREST", "1985", "RED", "USA", "NAPA VALLEY"},  // 6
    {"BORDEAUX", "CHATEAU ANDRON", "1985", "RED", "FRANCE", "MEDOC"},           // 7
    {"RIOJA", "BODEGAS ALTA", "1987", "RED", "SPAIN", "RIOJA ALTA"},            // 8
    {"CHARDONNAY", "HILL CREST", "1991", "WHITE", "USA", "SONOMA"},             // 9
    {"BEAUJOLAIS", "CHATEAU ANDRON", "1991", "RED", "FRANCE", "BEAUJOLAIS"},    // 10
    {"PORT", "QUINTA DO MAR", "NV", "OTHER", "PORTUGAL", "DOURO"},              // 11
    {"CAVA", "CASA NOVA", "NV", "SPARKLING", "SPAIN", "PENEDES"},               // 12
    {"BERGERAC", "CLOS DU PUY", "1989", "RED", "FRANCE", "DORDOGNE"},           // 13
};

class SearchFixture : public ::testing::Test {
 protected:
  static constexpr const char* kBase = "TEST";

  SearchFixture() : disk_(make_real_disk()), state_(console_, *disk_, printer_faults_) {
    // Every wait at a choice line under a shown wine's inventory form records that wine.
    console_.on_wait = [this](const Screen& s) {
      const bool choice_line = s.row_utf8(24).find("(B)ack, (F)orward, (C)hange search, (M)ain menu: ") !=
                                   std::string::npos ||
                               s.row_utf8(22).find("Choices: (P)rint, Mar(K), (B)acK, (F)orward,") != std::string::npos;
      if (choice_line && wine_in_title(s) != 0) shown_.push_back(wine_in_title(s));
    };
  }

  // Creates the set with `settings` (title "CELLAR" unless given) and the wines in order,
  // numbered from 1, each linked as the forms would leave it.
  void create(const std::vector<FixtureWine>& wines, ControlSettings settings = {}) {
    if (settings.title.empty()) settings.title = "CELLAR";
    create_empty_wine_file(*disk_, dir_.path(), kBase, settings);
    state_.cellar.control = settings;
    state_.cellar.files = std::make_unique<WineFileSet>(*disk_, dir_.path(), kBase);
    state_.cellar.files->open();
    for (int e = 1; e <= kChainHeadRecords; ++e) state_.cellar.files->set_chain_head(state_.cellar.heads, e, 0);
    for (const FixtureWine& w : wines) add(w);
    state_.cellar.files->reopen();
    state_.cellar.files->load_chain_heads(state_.cellar.heads);
    state_.cellar.drive_prefix = "B:";
    state_.cellar.base_name = kBase;
  }

  int add(const FixtureWine& f) {
    WineRecord w = make_wine(f.appellation, f.producer, f.vintage, f.type, f.country, f.region);
    w[field::kComment1] = "tasted at number " + std::to_string(state_.cellar.heads.highest_number() + 1);
    return add_linked_wine(*state_.cellar.files, state_.cellar.heads, state_.cellar.control, w);
  }

  // Runs the main-menu search (or the listing's show-by-number) until the key script ends;
  // the destination when the search itself returned.
  std::optional<Next> run_search_until_script_ends() {
    try {
      return run_search(state_);
    } catch (const KeyScriptEnded&) { return std::nullopt; }
  }
  std::optional<Next> show_by_number_until_script_ends(int number) {
    try {
      return show_wine_by_number(state_, number);
    } catch (const KeyScriptEnded&) { return std::nullopt; }
  }

  std::string row(int r) const { return trimmed_row(console_.screen(), r); }
  std::string title_row() const { return row(1); }
  std::string shown_field(int row_number, int col, int length) const {
    return console_.screen().text(row_number, col, length);
  }

  // The whole content of one file of the set.
  std::string file(const std::string& suffix) const { return dir_.read(std::string(kBase) + suffix); }
  std::string inventory_record(int n) const {
    return file(".W").substr(static_cast<std::size_t>(kInventoryRecordSize) * (n - 1), kInventoryRecordSize);
  }
  std::string tasting_record(int n) const {
    return file(".WA").substr(static_cast<std::size_t>(kTastingRecordSize) * (n - 1), kTastingRecordSize);
  }
  int int_record(const std::string& suffix, int record) const {
    const std::string bytes = file(suffix);
    const std::size_t at = 2 * static_cast<std::size_t>(record - 1);
    if (at + 1 >= bytes.size()) return 0;
    return little_endian::read_int16(bytes, at);
  }

  // The wine numbers of a whole index order, walked from the files on disk.
  std::vector<int> order_on_disk(int index) {
    WineFileSet files(*disk_, dir_.path(), kBase);
    files.open();
    ChainHeads heads;
    files.load_chain_heads(heads);
    WalkState walk = whole_index_walk(index, files.inventory_record_count());
    std::vector<int> wines;
    WineRecord wine;
    for (int w = first_wine(walk, heads); w != 0; w = next_wine(walk, heads, w, wine.next[index])) {
      files.read_wine(w, wine);
      wines.push_back(w);
    }
    return wines;
  }

  void expect_sound_set() {
    const auto problems = check_wine_file(*disk_, dir_.path(), kBase);
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }

  std::vector<int> shown_;  // the wine under each choice-line wait, in order
  TempDir dir_;
  std::unique_ptr<Disk> disk_;
  RecordingConsole console_;
  RecordingPrinter printer_;
  FaultInjectingPrinter printer_faults_{printer_};  // the state's printer; fails when told to
  AppState state_;
};

}  // namespace corklore::test
