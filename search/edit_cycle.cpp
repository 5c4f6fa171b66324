#include "search/edit_cycle.h"

#include "forms/inventory_form.h"
#include "forms/tasting_form.h"
#include "search/display_preparation.h"
#include "search/record_view.h"
#include "kit/screen_kit.h"
#include "store/change_history.h"
#include "store/journal.h"
#include "store/record_layout.h"

namespace corklore {

namespace {

// "(E)dit, (N)ew Tasting, (G)roup Tasting": E returns true (change lines), N and G false
// (the whole tasting form); G makes it a group tasting.
bool tasting_choice(Console& console, FormCursor& form) {
  for (;;) {
    clear_rows_from(console, 21, 3);
    blank_row(console, 24);
    console.locate(22, 21);
    console.print("(E)dit, (N)ew Tasting, (G)roup Tasting");
    const Key key = key_wait(console);
    if (key != "E" && key != "N" && key != "G") continue;
    form.group_tasting = key == "G";
    return key == "E";
  }
}

// The tasting form's entry: the tasting choice the first time in a cycle, then the line
// changes (E) or the whole form (N, G); later times straight to the line changes.
Key edit_tasting(SearchSession& session, bool& choice_shown) {
  AppState& state = session.state;
  if (choice_shown) return line_change_loop(state);
  choice_shown = true;
  if (tasting_choice(state.console, state.form)) return line_change_loop(state);
  session.tasting_entered_anew = true;
  return enter_whole_form(state);
}

// What a save did to the wine, for its history entry: the tasting filled anew over one that
// differs before the re-filing, since that is the loss a user looks for first.
history::Kind kind_of_save(bool tasting_replaced, bool keys_unchanged) {
  if (tasting_replaced) return history::Kind::kTastingReplaced;
  return keys_unchanged ? history::Kind::kEdit : history::Kind::kRefile;
}

bool review(Console& console, std::string_view question) {
  clear_rows_from(console, 23, 1);
  console.locate(23, 21);
  return yes_no(console, question) == 'Y';
}

}  // namespace

std::string padded_key_field(const std::string& text, int field) {
  std::string padded = text;
  if (static_cast<int>(padded.size()) < kFieldWidth[field]) padded.resize(kFieldWidth[field], ' ');
  return padded;
}

bool run_edit_cycle(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;

  clear_rows_from(console, 21, 3);
  const KeyFields starting_keys = key_fields_of(state.wine);
  bool choice_shown = false;
  session.tasting_entered_anew = false;
  state.form.mode = ModeLetter::Record;

  bool inventory_edited = !state.form.on_tasting_form();
  Key key = inventory_edited ? line_change_loop(state) : edit_tasting(session, choice_shown);
  for (;;) {
    if (key == keys::kCtrlQ) {
      state.form.mode = ModeLetter::Search;
      return false;
    }
    if (inventory_edited) {
      if (!review(console, "Review the Tasting Notes")) break;
      state.form.use(kTastingForm);
      draw_tasting_screen(state);
      show_tasting_values(state.console, state.wine);
      key = edit_tasting(session, choice_shown);
      inventory_edited = false;
    } else {
      if (!review(console, "Review the Inventory Form")) break;
      state.form.use(kInventoryForm);
      draw_inventory_screen(state);
      show_inventory_values(state.console, state.wine);
      key = line_change_loop(state);
      inventory_edited = true;
    }
  }
  return save_edited_wine(session, starting_keys);
}

bool save_edited_wine(SearchSession& session, const KeyFields& starting_keys) {
  AppState& state = session.state;
  WineRecord& wine = state.wine;
  WineFileSet& files = *state.cellar.files;
  const int n = wine.number;
  state.form.mode = ModeLetter::Saving;

  KeyFields old_keys;
  bool keys_unchanged = true;
  for (int f = 1; f <= kKeyFields; ++f) {
    wine[f] = padded_key_field(wine[f], f);
    old_keys[f] = padded_key_field(starting_keys[f], f);
    keys_unchanged = keys_unchanged && wine[f] == old_keys[f];
  }

  const WineFileSet::Operation save(files);
  try {
    files.begin_change();
  } catch (const ChangeRefused& e) {
    // Nothing was written: the wine stays as it is stored, and the user is told why.
    disk_change_message(state.console, std::string("nothing was saved: ") + e.what() + ".");
    state.form.mode = ModeLetter::Search;
    return false;
  }
  const WineRecord stored = read_stored_wine(files, n);
  if (keys_unchanged) {
    files.write_whole_wine(n, wine, /*erased_header=*/false);
  } else {
    Console& console = state.console;
    set_style(console, Style::Alert);
    console.locate(23, 21);
    console.print("Updating sort and search indexes. ");
    set_style(console, Style::Normal);
    console.present();  // on show while the chains are rewritten

    take_saved_position(session);
    const WineLinks links_as_shown = WineLinks::of(wine);
    unlink_wine(files, state.cellar.heads, state.cellar.control, n, old_keys, links_as_shown);
    files.write_whole_wine(n, wine, /*erased_header=*/true);
    link_wine(files, state.cellar.heads, state.cellar.control, n, wine);
    put_back_saved_position(session);
  }

  // The fields as they were stored go into the history in the same change.
  const bool inventory_changed = inventory_image(stored) != inventory_image(wine);
  const bool tasting_changed = tasting_image(stored) != tasting_image(wine);
  if (inventory_changed || tasting_changed) {
    ChangeEntry entry = change_entry(kind_of_save(tasting_changed && session.tasting_entered_anew, keys_unchanged),
                                     history::Program::kCrkmain, "save", n);
    entry.today = state.today;
    if (inventory_changed) entry.inventory = inventory_image(stored);
    if (tasting_changed) entry.tasting = tasting_image(stored);
    append_history(files, {entry});
  }
  session.tasting_entered_anew = false;

  try {
    files.reopen();
  } catch (const ChangeStands& e) { disk_change_message(state.console, std::string(e.what()) + "."); }
  trim_key_fields(wine);
  return true;
}

}  // namespace corklore
