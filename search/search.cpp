/*
 * Two ways into one loop: each builds its own session and differs in the first step it hands over.
 */
#include "search/search.h"

#include "search/search_session.h"
#include "search/viewing_history.h"
#include "search/wine_search.h"

namespace corklore {

Next run_search(AppState& state) {
  SearchSession session(state);
  return run_search_session(session, SearchStep::NumberPrompt);
}

Next show_wine_by_number(AppState& state, int number) {
  SearchSession session(state);
  clear_history(state.memory.history);
  const bool in_use = number >= 1 && number <= state.cellar.heads.highest_number();
  // Wine 0 or highest + 1 starts at NotFound, without calling show_by_number.
  return run_search_session(session, in_use ? show_by_number(session, number) : SearchStep::NotFound);
}

}  // namespace corklore
