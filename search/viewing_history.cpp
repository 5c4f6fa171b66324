/*
 * Keeps the history by shifting a fixed array, with slot 0 unused.
 */
#include "search/viewing_history.h"

namespace corklore {

void clear_history(ViewingHistory& history) { history.fill(HistoryEntry{}); }

bool history_is_empty(const ViewingHistory& history) { return history[1].wine == 0; }

bool history_has_earlier(const ViewingHistory& history) { return history[2].wine != 0; }

void enter_in_history(ViewingHistory& history, int wine, int bucket) {
  // Runs from the oldest end; going upward would copy entry 1 into every slot.
  for (int i = kHistorySize; i > 1; --i) history[i] = history[i - 1];
  history[1] = HistoryEntry{wine, bucket};
}

HistoryEntry step_back_in_history(ViewingHistory& history) {
  // Runs upward, so each entry is copied before it is overwritten.
  for (int i = 1; i < kHistorySize; ++i) history[i] = history[i + 1];
  history[kHistorySize] = HistoryEntry{};
  return history[1];
}

}  // namespace corklore
