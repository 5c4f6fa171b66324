/*
 * Rebuilds past states by walking the entries from newest to oldest, starting at the present
 * records. The running state of a wine is the "after" of an entry; putting back the images saved
 * in that entry gives its "before", which serves as the "after" of the wine's next older entry.
 * Two such states can then be compared field by field.
 */
#include "tools/change_story.h"

#include "store/record_layout.h"

namespace corklore {

WineState current_state(WineFileSet& files, int n) {
  WineState state;
  // A number outside the records gives an absent wine with empty images.
  if (n < 1 || n > files.inventory_record_count()) return state;
  const WineRecord wine = read_stored_wine(files, n);
  state.present = wine.status == 1;
  state.inventory = inventory_image(wine);
  state.tasting = tasting_image(wine);
  return state;
}

std::vector<StoryStep> story_steps(const std::vector<ChangeEntry>& entries, const std::map<int, WineState>& now) {
  std::map<int, WineState> state = now;
  std::vector<StoryStep> steps(entries.size());
  for (std::size_t i = entries.size(); i-- > 0;) {
    const ChangeEntry& e = entries[i];
    if (e.wine == 0) continue;  // the whole set: restored as it stood
    WineState& s = state[e.wine];
    steps[i].after = s;
    if (!e.existed) {
      s.present = false;
    } else {
      s.present = true;
      // An image the entry does not hold stays as it was after the change.
      if (e.inventory) s.inventory = *e.inventory;
      if (e.tasting) s.tasting = *e.tasting;
    }
    steps[i].before = s;
  }
  return steps;
}

std::string shown_field(std::string stored) {
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  return stored == "\\" ? std::string() : stored;
}

WineRecord wine_of(const WineState& state, int number) {
  WineRecord wine;
  wine.number = number;
  wine.status = 1;
  // An absent wine's images are empty, so the size test leaves its fields at their defaults.
  if (state.inventory.size() == static_cast<std::size_t>(kInventoryBodySize))
    apply_inventory_image(wine, state.inventory);
  if (state.tasting.size() == static_cast<std::size_t>(kTastingRecordSize)) apply_tasting_image(wine, state.tasting);
  return wine;
}

std::vector<FieldChange> field_changes(const WineState& before, const WineState& after) {
  const WineRecord a = wine_of(before, 0), b = wine_of(after, 0);
  std::vector<FieldChange> changes;
  for (int f = 1; f <= kColourCodeField; ++f)
    if (a[f] != b[f]) changes.push_back({f, shown_field(a[f]), shown_field(b[f])});
  return changes;
}

}  // namespace corklore
