#pragma once
// The varied cellar as a wine file set ready to search, and the searches the benchmarks run on
// it, walked the way the search walks them.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/varied_cellar.h"
#include "search/search_order.h"
#include "search/wine_search.h"
#include "state/app_state.h"
#include "testing/temp_dir.h"
#include "tools/create.h"
#include "tools/import.h"

namespace corklore::bench {

// The varied rows imported into the set VARIED in a temporary directory.
struct VariedSet {
  test::TempDir dir;
  std::unique_ptr<Disk> disk = make_real_disk();
  std::string csv_text = varied_csv(varied_rows());

  VariedSet() {
    NewSetOptions options;
    options.title = "VARIED";
    create_wine_file(*disk, dir.path(), "VARIED", options);
    import_wines(*disk, dir.path(), "VARIED", csv_text);
  }

  // Opens the set as start-up does.
  void open_for(OpenCellar& cellar) const {
    auto files = std::make_unique<WineFileSet>(*disk, dir.path(), "VARIED");
    files->open();
    cellar.control = files->read_control();
    files->load_chain_heads(cellar.heads);
    cellar.files = std::move(files);
  }
};

// A producer prefix shared by many ("CHATEAU M"), a vintage range of eleven years, and a
// region-only criterion, which walks the whole Appellation/Varietal order.
inline Criteria producer_prefix_criteria() {
  Criteria c;
  c.text[field::kProducer] = "CHATEAU M";
  return c;
}
inline Criteria vintage_range_criteria() {
  Criteria c;
  c.text[field::kVintage] = "1985";
  c.bounds.vintage_low = 1985;
  c.bounds.vintage_high = 1995;
  return c;
}
inline Criteria region_only_criteria() {
  Criteria c;
  c.text[field::kRegion] = "MA";
  return c;
}

// A search from these criteria through every match, the question a query of a database
// answers: the search's own steps (display preparation, early end, matching, the keyboard poll
// between candidates on state.console), one disk operation and the searching rows drawn once for the whole walk, each
// match taken as Forward takes it. The numbers of the wines shown, in order.
inline std::vector<int> walk_all_matches(AppState& state, const Criteria& criteria) {
  state.criteria.search = criteria;
  SearchSession session(state);
  session.order = choose_search_order(criteria, state.cellar.control);
  session.walk = start_walk(session.order, walk_criteria_of(criteria), state.cellar.files->inventory_record_count());
  std::vector<int> shown;
  state.wine.number = first_wine(session.walk, state.cellar.heads);
  if (state.wine.number == 0) return shown;
  SearchStep step = SearchStep::Searching;
  const WineFileSet::Operation walk(*state.cellar.files);
  while (step != SearchStep::NotFound) {
    while (step == SearchStep::Searching || step == SearchStep::NextCandidate)
      step = step == SearchStep::Searching ? search_candidate(session) : next_candidate(session);
    if (step == SearchStep::ShowWine) {
      shown.push_back(state.wine.number);
      step = SearchStep::NextCandidate;
    } else if (step != SearchStep::NotFound) {
      throw std::logic_error("the search left its loop for another screen");
    }
  }
  return shown;
}

}  // namespace corklore::bench
