#include "search/wine_search.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "forms/date_entry.h"
#include "forms/field_editor.h"
#include "forms/inventory_form.h"
#include "index/names.h"
#include "search/candidate_verdict.h"
#include "search/display_preparation.h"
#include "search/matching.h"
#include "search/record_view.h"
#include "search/search_order.h"
#include "search/viewing_history.h"
#include "kit/screen_kit.h"
#include "base/number_text.h"
#include "store/record_layout.h"

namespace corklore {

namespace {

void clear_screen(Console& console) {
  set_style(console, Style::Normal);
  console.clear_screen();
}

// The field the early end of orders 1 and 2 cuts and compares.
int own_field_of(int order) { return kIndexField[order]; }

// A wine that a Producer or Appellation walk with a criterion of its own passes over whatever
// the other criteria say: erased, or its own field neither begins with the criterion nor is
// past it (it sorts before it).
bool passed_over(const InventoryImage& image, int order, const std::string& criterion, int wine) {
  if (image.status(wine) == 0) return true;
  const std::string_view own = prepared_key_field(image.stored_name(own_field_of(order), wine));
  return !walk_is_past(order, criterion, own) && !begins_with(own, criterion);
}

// From the head of a bucket whose chain ascends, the first wine of it that is not passed over,
// found by halving: there a name cut to the criterion's length sorts before the criterion for
// a first part of the chain only (a later name cut so can only sort after it), and no wine is
// erased or all blanks, so passed_over holds for that first part and for no wine after it.
// The wines before it are met one by one as the walk would meet them; where the walk would
// stop early (a wine met already, a link beyond the file), it stops there too.
int skip_ascending_chain(SearchSession& session, const InventoryImage& image, const std::string& criterion,
                         int candidate) {
  const int order = session.order;
  const ChainHeads& heads = session.state.cellar.heads;
  if (candidate != heads.head(session.walk.current_bucket)) return candidate;
  const InventoryImage::ChainRun& run = image.chain_run(order, candidate);
  if (!run.ascending) return candidate;
  const auto kept = std::partition_point(run.wines.begin(), run.wines.end(),
                                         [&](int wine) { return passed_over(image, order, criterion, wine); });
  const auto stop = std::min<std::size_t>(static_cast<std::size_t>(kept - run.wines.begin()), run.wines.size() - 1);
  for (std::size_t i = 1; i <= stop; ++i) {
    const int next = next_in_chain(session.walk, heads, candidate, run.wines[i]);
    if (next == 0) break;
    candidate = next;
  }
  return candidate;
}

// From `candidate`, along its chain in memory, to the first wine the walk must read: such a
// walk starts at the head of a bucket that may hold many names before the criterion's. The
// wines passed over are met as the walk would meet them, so it ends where it would have; the
// last one of its chain is left for the walk to read and move on from.
int skip_passed_over(SearchSession& session, const InventoryImage& image, int candidate) {
  const int order = session.order;
  if (order != 1 && order != 2) return candidate;
  const std::string& criterion = session.state.criteria.search.text[own_field_of(order)];
  if (criterion.empty()) return candidate;
  candidate = skip_ascending_chain(session, image, criterion, candidate);
  while (passed_over(image, order, criterion, candidate)) {
    const int next = next_in_chain(session.walk, session.state.cellar.heads, candidate, image.next(order, candidate));
    if (next == 0) break;
    candidate = next;
  }
  return candidate;
}

// While a candidate is tested, the wine a few links on along its chain is asked for: the walk
// meets wines in the order of its chains, all over the file, and reading them is most of its
// time.
void prefetch_ahead(const SearchSession& session, const InventoryImage& image, int candidate) {
  constexpr int kAhead = 6;
  const int order = session.order;
  if (order < 1 || order > kIndexCount) return;
  int wine = candidate;
  for (int step = 0; step < kAhead && wine != 0; ++step) wine = image.next(order, wine);
  if (wine == 0) return;
  std::uint32_t fields = 0;
  const Criteria& criteria = session.state.criteria.search;
  for (int f = 1; f <= kInventoryFields; ++f)
    if (!criteria.text[f].empty()) fields |= 1u << f;
  session.state.cellar.files->prefetch_wine(wine, fields);
}

// The sieve for this walk, once it has tested enough candidates without finishing: made
// anew when the inventory file has changed since it was made (after as many tests again).
const CandidateSieve* sieve_for(SearchSession& session) {
  WineFileSet& files = *session.state.cellar.files;
  CandidateSieve& sieve = session.sieve;
  if (sieve.serves(files, session.order)) return &sieve;
  if (sieve.made()) {
    sieve.drop();
    session.candidates_tested = 0;
  }
  if (session.candidates_tested < session.sieve_after || !files.image()) return nullptr;
  sieve.make(files, session.order, session.state.criteria.search);
  return &sieve;
}

// From `next`, the walk's next wine, over the wines the sieve says need no reading, moving on
// from each as next_candidate moves on from a wine it read (the image holds the same links).
// Where the walk ends after such a wine, that wine is left to be read and tested, so that the
// walk ends on it with it read, as without the sieve.
int pass_over_sieved(SearchSession& session, int next) {
  if (next == 0) return 0;
  const CandidateSieve* sieve = sieve_for(session);
  if (!sieve) return next;
  const InventoryImage& image = *session.state.cellar.files->image();
  const int order = session.order;
  while (!sieve->must_read(next)) {
    const int passed = next;
    next = next_wine(session.walk, session.state.cellar.heads, passed, image.next(order, passed));
    if (next == 0) return passed;
  }
  return next;
}

}  // namespace

WalkCriteria walk_criteria_of(const Criteria& criteria) {
  WalkCriteria walk;
  walk.appellation = criteria.text[field::kAppellation];
  walk.producer = criteria.text[field::kProducer];
  walk.vintage = criteria.text[field::kVintage];
  walk.type = criteria.text[field::kType];
  walk.country = criteria.text[field::kCountry];
  walk.vintage_from = criteria.bounds.vintage_low;
  walk.vintage_to = criteria.bounds.vintage_high;
  return walk;
}

SearchStep number_prompt(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  clear_screen(console);
  if (state.cellar.heads.wine_count() == 0) {
    no_wines_message(console);
    return SearchStep::MainMenu;
  }
  for (int f = 1; f <= kLabelledFields; ++f) state.wine[f].clear();
  clear_history(state.memory.history);
  state.form.use(kInventoryForm);
  state.form.mode = ModeLetter::Search;

  const int highest = state.cellar.heads.highest_number();
  const int length = static_cast<int>(std::to_string(highest).size());
  for (;;) {
    draw_inventory_screen(state);
    clear_rows_from(console, 20, 4);
    print_at(console, 20, 21, "Wines are numbered from 1 to " + number_as_text(highest) + ".");
    print_at(console, 21, 21, "Enter the number of the wine,");
    print_at(console, 22, 21, "press <Return> to search by index criteria,");
    print_at(console, 23, 21, "or <CTRL> Q to cancel: ");
    const FieldEntry answer = edit_field(console, 23, length, letter_rule_for_field(state.form.field_number));
    state.form.last_key = answer.terminator;
    if (answer.terminator == keys::kCtrlQ) return SearchStep::MainMenu;
    if (answer.text.empty()) {
      clear_rows_from(console, 20, 4);
      return SearchStep::CriteriaEntry;
    }
    print_at(console, 23, 44, answer.text);
    const double number = numeric_value(answer.text);
    if (number < 1 || number > highest) continue;
    return show_by_number(session, static_cast<int>(number));
  }
}

SearchStep show_by_number(SearchSession& session, int number) {
  AppState& state = session.state;
  prepare_wine(*state.cellar.files, number, state.wine);
  if (state.wine.status == 0) return SearchStep::NotFound;
  session.order = kRecordOrder;
  enter_in_history(state.memory.history, number, session.current_bucket());
  return SearchStep::ShowWine;
}

SearchStep criteria_entry(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  set_style(console, Style::Bright);
  print_at(console, 24, 19, "Press <ESC> when done, <CTRL>Q to cancel.");
  set_style(console, Style::Normal);

  state.form.mode = ModeLetter::Search;
  state.form.use(kInventoryForm);
  if (enter_whole_form(state) == keys::kCtrlQ) return SearchStep::NumberPrompt;

  Criteria& criteria = state.criteria.search;
  for (int f = 1; f <= kInventoryFields; ++f) criteria.text[f] = state.wine[f];
  criteria.bounds = state.criteria.bounds;
  const std::string& breathe = criteria.text[field::kBreatheTime];
  criteria.breathe_limit = breathe.empty() ? 0 : breathing_time_hours(breathe);

  session.sieve.drop();
  session.candidates_tested = 0;
  session.order = choose_search_order(criteria, state.cellar.control);
  session.walk = start_walk(session.order, walk_criteria_of(criteria), state.cellar.files->inventory_record_count());
  const int first = first_wine(session.walk, state.cellar.heads);
  if (first == 0) return SearchStep::NotFound;
  state.wine.number = first;
  return SearchStep::Searching;
}

SearchStep search_candidate(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  int candidate = state.wine.number;

  if (!session.searching_rows_shown) {
    clear_rows_from(console, 21, 3);
    blank_row(console, 24);
    print_at(console, 22, 21, "Searching in " + std::string(kOrderNames[session.order]) + " order.");
    print_at(console, 23, 21, "Press '(CTRL>Q' to cancel search.");
    session.searching_rows_shown = true;
  }
  if (const auto key = console.poll_key(); key && *key == keys::kCtrlQ) return SearchStep::NumberPrompt;

  // The candidate's display preparation, field by field as the tests need them: the early end
  // and the matching look only at the fields that have a criterion, so the rest is prepared
  // only for the wine that is shown.
  WineFileSet& files = *state.cellar.files;
  if (const InventoryImage* image = files.image()) {
    candidate = skip_passed_over(session, *image, candidate);
    prefetch_ahead(session, *image, candidate);
  }
  files.read_header(candidate, state.wine);
  state.wine.number = candidate;
  ++session.candidates_tested;
  const Criteria& criteria = state.criteria.search;
  const CriterionFields fields(criteria);
  if (state.wine.status != 0 && session.order != kRecordOrder)
    prepare_criterion_fields(
        fields, [&](int f) { return files.stored_field(f); }, state.wine);
  switch (candidate_verdict(session.order, criteria, fields, state.wine)) {
    case CandidateVerdict::PassOver: return SearchStep::NextCandidate;
    case CandidateVerdict::PastTheEnd: return SearchStep::NotFound;
    case CandidateVerdict::Show: break;
  }
  prepare_stored_fields(files, state.wine);
  enter_in_history(state.memory.history, candidate, session.current_bucket());
  return SearchStep::ShowWine;
}

SearchStep next_candidate(SearchSession& session) {
  AppState& state = session.state;
  const int current = state.wine.number;
  int next = 0;
  if (session.order == kRecordOrder) {
    if (current < state.cellar.heads.highest_number()) next = current + 1;
  } else {
    next = next_wine(session.walk, state.cellar.heads, current, state.wine.next[session.order]);
    next = pass_over_sieved(session, next);
  }
  if (next == 0) return SearchStep::NotFound;
  state.wine.number = next;
  return SearchStep::Searching;
}

SearchStep not_found(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  if (history_is_empty(state.memory.history)) {
    console.beep();
    clear_rows_from(console, 21, 3);
    print_at(console, 22, 21, "Wine not found. Do you wish to");
    console.locate(23, 21);
    return yes_no(console, "reenter search criteria") == 'Y' ? SearchStep::NumberPrompt : SearchStep::MainMenu;
  }
  for (;;) {
    console.beep();
    clear_screen(console);
    print_at(console, 22, 21, "Wine not found. CHOICES: (B)ack,");
    print_at(console, 23, 21, "(C)hange search, (M)ain menu: ");
    const Key key = key_wait(console);
    if (key == "C") return SearchStep::NumberPrompt;
    if (key == "M") return SearchStep::MainMenu;
    if (key == "B") {
      // The last wine shown, with the walk put back in its bucket so Forward goes on from it.
      state.wine.number = state.memory.history[1].wine;
      if (session.order != kRecordOrder) session.walk.current_bucket = state.memory.history[1].bucket;
      return SearchStep::ReturnDisplay;
    }
  }
}

Next run_search_session(SearchSession& session, SearchStep first) {
  SearchStep step = first;
  // While the searching loop runs, the data disk is checked once, not before every candidate.
  std::optional<WineFileSet::Operation> walk;
  while (step != SearchStep::MainMenu) {
    if (step == SearchStep::Searching || step == SearchStep::NextCandidate) {
      if (!walk) walk.emplace(*session.state.cellar.files);
    } else {
      walk.reset();
      session.searching_rows_shown = false;
    }
    switch (step) {
      case SearchStep::NumberPrompt: step = number_prompt(session); break;
      case SearchStep::CriteriaEntry: step = criteria_entry(session); break;
      case SearchStep::Searching: step = search_candidate(session); break;
      case SearchStep::NextCandidate: step = next_candidate(session); break;
      case SearchStep::ShowWine: step = show_current_wine(session); break;
      case SearchStep::FullChoice: step = full_choice_line(session); break;
      case SearchStep::ReducedChoice: step = reduced_choice_line(session); break;
      case SearchStep::AfterDelete: step = after_delete_choices(session); break;
      case SearchStep::Back: step = back_to_earlier_wine(session); break;
      case SearchStep::ReturnDisplay: step = return_display(session); break;
      case SearchStep::NotFound: step = not_found(session); break;
      case SearchStep::MainMenu: break;
    }
  }
  return Next{Destination::MainMenu};
}

}  // namespace corklore
