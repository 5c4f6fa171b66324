#pragma once
// Test fixture of the index and bin listing: a small wine file set "TEST" in a fresh directory,
// filled through the store's own operations and linking, an AppState on a test console whose
// printer records every job (and can be made to fail), and helpers to run the listing and
// read what it showed at each key wait.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/chains.h"
#include "listing/listing.h"
#include "state/app_state.h"
#include "state/destination.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "testing/cellar_fixture.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/temp_dir.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"

namespace corklore::test {

struct ListedWine {
  std::string appellation, producer, vintage, type, country, region;
  std::string quantity = "6", price = "12.50", bin = "A1";
};

inline std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class ListingFixture : public ::testing::Test {
 protected:
  static constexpr const char* kBase = "TEST";

  ListingFixture() : disk_(make_real_disk()), printer_(recorder_), state_(console_, *disk_, printer_) {
    console_.on_wait = [this](const Screen& s) { waits_.push_back(s); };
  }

  // Creates the set (title "CELLAR" unless given) with the wines numbered from 1.
  void create(const std::vector<ListedWine>& wines, ControlSettings settings = {}) {
    if (settings.title.empty()) settings.title = "CELLAR";
    create_empty_wine_file(*disk_, dir_.path(), kBase, settings);
    state_.cellar.control = settings;
    state_.cellar.files = std::make_unique<WineFileSet>(*disk_, dir_.path(), kBase);
    state_.cellar.files->open();
    for (int e = 1; e <= kChainHeadRecords; ++e) state_.cellar.files->set_chain_head(state_.cellar.heads, e, 0);
    for (const ListedWine& w : wines) add(w);
    state_.cellar.files->reopen();
    state_.cellar.drive_prefix = "B:";
    state_.cellar.base_name = kBase;
  }

  // Adds a wine at number n (the next number unless given), linked as the forms leave it.
  int add(const ListedWine& l, int n = 0) {
    WineRecord w = make_wine(l.appellation, l.producer, l.vintage, l.type, l.country, l.region);
    w[field::kQuantity] = l.quantity;
    w[field::kPrice] = l.price;
    w[field::kBin] = l.bin;
    if (n == 0) return add_linked_wine(*state_.cellar.files, state_.cellar.heads, state_.cellar.control, w);
    // A number of its own, past the others or into a gap below the highest.
    state_.cellar.files->write_whole_wine(n, w, true);
    link_wine(*state_.cellar.files, state_.cellar.heads, state_.cellar.control, n, w);
    state_.cellar.heads.entry[kWineCountEntry]++;
    if (n > state_.cellar.heads.highest_number())
      state_.cellar.heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(n);
    state_.cellar.files->write_counters(state_.cellar.heads);
    return n;
  }

  // Marks wine n deleted on disk (status "0") but leaves it in its chains, as a wine file
  // written by other means, or an interrupted delete, can leave it.
  void mark_deleted_in_place(int n) {
    WineRecord w;
    state_.cellar.files->read_wine(n, w);
    w.status = 0;
    state_.cellar.files->write_header(n, w);
  }

  // Runs the listing until it returns, or until the key script ends (nullopt).
  std::optional<Next> run(std::string_view keys) {
    script(console_, keys);
    try {
      return run_listing(state_);
    } catch (const KeyScriptEnded&) { return std::nullopt; }
  }

  // Rows 1..25 of the screen at the last key wait (or the screen now), blanks trimmed.
  std::string row(int r) const { return without_trailing_blanks(last_screen().row_utf8(r)); }
  const Screen& last_screen() const { return waits_.empty() ? console_.screen() : waits_.back(); }

  // The screens at key waits that show the listing prompt, one per page shown (or reshown).
  std::vector<Screen> prompt_screens() const {
    std::vector<Screen> out;
    for (const Screen& s : waits_)
      if (s.row_utf8(23).find(" order.  (S)elect record, (P)rint, (F)orward, (M)enu: ") != std::string::npos)
        out.push_back(s);
    return out;
  }

  // The wine numbers at column 1 of a listing screen's rows 2..22 (0 for a group line).
  static std::vector<int> numbers_on(const Screen& s) {
    std::vector<int> out;
    for (int r = 2; r <= 22; ++r) {
      const std::string text = without_trailing_blanks(s.row_utf8(r));
      if (text.empty()) break;
      out.push_back(text[0] >= '0' && text[0] <= '9' ? std::stoi(text) : 0);
    }
    return out;
  }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
  TestConsole console_;
  RecordingPrinter recorder_;
  FaultInjectingPrinter printer_;
  AppState state_;
  std::vector<Screen> waits_;  // the screen at each key wait, in order
};

}  // namespace corklore::test
