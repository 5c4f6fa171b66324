#pragma once
// One wine search from its number prompt to the main menu: the order it walks, where the
// walk stands, and the steps it moves through. The steps are states of one loop (see
// run_search_session), so a long browse keeps a flat call stack.

#include "state/app_state.h"
#include "index/walk.h"
#include "search/candidate_sieve.h"

namespace corklore {

enum class SearchStep {
  NumberPrompt,   // start a search: empty form, "Wines are numbered from 1 to ..."
  CriteriaEntry,  // the inventory form in criteria mode
  Searching,      // the candidate in state.wine.number is tested
  NextCandidate,  // move on from state.wine (its next link as held) and search
  ShowWine,       // the record view shows state.wine (already prepared)
  FullChoice,     // "(E)dit, (P)rint, ..." under the shown wine
  ReducedChoice,  // "Choices: (P)rint, Mar(K), ..." after a save
  AfterDelete,    // "CHOICES: (B)ack, (F)orward, ..." on a clear screen
  Back,           // the wine shown before the one on the screen
  ReturnDisplay,  // show state.wine.number again from disk, passing over deleted wines
  NotFound,       // the order is exhausted
  MainMenu,       // leave the search
};

// What save and delete keep so that Forward goes on from the wine's old place in the order.
struct SavedPosition {
  std::array<int, 5> next{};
  WalkState walk;
};

struct SearchSession {
  explicit SearchSession(AppState& s) : state(s) {}

  AppState& state;
  int order = 0;   // 0 by wine number, 1..4 the index orders
  WalkState walk;  // meaningful for orders 1..4
  SavedPosition saved;
  // The searching rows are on the screen: drawn when the searching loop starts, left standing
  // while it moves from candidate to candidate.
  bool searching_rows_shown = false;
  // The edit under way filled the tasting form anew (New or Group Tasting): a save that changes
  // the tasting replaces the one stored.
  bool tasting_entered_anew = false;
  // The shown wine's tasting record is in state.wine: read when a key first needs it (the
  // tasting form, an edit, a print), not for the inventory form that a wine is shown on.
  bool tasting_read = false;
  // Candidates read and tested since the criteria were entered (or the sieve stopped serving),
  // and the sieve made once they reach sieve_after (a test sets it to 0: made at once).
  int candidates_tested = 0;
  int sieve_after = kSieveAfterCandidates;
  CandidateSieve sieve;

  int current_bucket() const { return order == 0 ? 0 : walk.current_bucket; }
};

}  // namespace corklore
