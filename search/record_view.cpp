/*
 * Shows one found wine, reads a key on the choice line below it, and answers with the SearchStep
 * that the search is to take next. The wine on show lives in state.wine, and its tasting fields
 * are read from disk when a key first needs them, with session.tasting_read recording that.
 * Deleting changes the chains, so it is framed by taking and putting back the saved position, from
 * which Forward goes on.
 */
#include "search/record_view.h"

#include <string_view>

#include "forms/inventory_form.h"
#include "forms/tasting_form.h"
#include "index/chains.h"
#include "layouts/record_view_print.h"
#include "search/display_preparation.h"
#include "search/edit_cycle.h"
#include "search/viewing_history.h"
#include "kit/screen_kit.h"
#include "store/change_history.h"
#include "store/journal.h"

namespace corklore {

namespace {

// The inventory form of the shown wine: its centred "Wine n in File" title, then its values.
void draw_shown_inventory(AppState& state) {
  state.form.use(kInventoryForm);
  // FoundWine holds just while the screen is drawn; the mode is back at Search before the values
  // are shown.
  state.form.mode = ModeLetter::FoundWine;
  draw_inventory_screen(state);
  state.form.mode = ModeLetter::Search;
  show_inventory_values(state.console, state.wine);
}

// Key P: the print prompt for the wine on show, with the mode letter "F" around it; a wine
// file without a printer beeps. A printer failure cleared the screen for its message, so the
// form on show is drawn again as it was: nothing else changes.
void print_or_beep(AppState& state) {
  if (!state.cellar.control.has_printer()) {
    state.console.beep();
    return;
  }
  state.form.mode = ModeLetter::FoundWine;
  const RecordViewPrintEnd end = record_view_print(state);
  // Put back before the result is looked at, so that both the normal return and the redraw after a
  // failure find the mode at Search.
  state.form.mode = ModeLetter::Search;
  if (end != RecordViewPrintEnd::PrinterFailed) return;
  if (state.form.on_tasting_form()) {
    draw_tasting_screen(state);
    show_tasting_values(state.console, state.wine);
  } else {
    draw_shown_inventory(state);
  }
}

// The shown wine's tasting fields, for a key that shows, edits or prints them.
void read_shown_tasting(SearchSession& session) {
  // One read serves all later keys on the same wine; show_current_wine clears the flag for the
  // next one.
  if (session.tasting_read) return;
  read_prepared_tasting(*session.state.cellar.files, session.state.wine);
  session.tasting_read = true;
}

}  // namespace

SearchStep show_current_wine(SearchSession& session) {
  AppState& state = session.state;
  draw_shown_inventory(state);
  // A flag left over from the wine before would keep this wine's tasting record from being read.
  session.tasting_read = false;
  trim_key_fields(state.wine);
  return SearchStep::FullChoice;
}

SearchStep full_choice_line(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  clear_rows_from(console, 22, 2);
  print_at(console, 23, 10,
           state.form.on_tasting_form() ? "(E)dit, (P)rint, (I)nventory, " : "(E)dit, (P)rint, (T)asting notes, ");
  console.print("(D)elete, Mar(K),");
  print_at(console, 24, 10, "(B)ack, (F)orward, (C)hange search, (M)ain menu: ");
  const Key key = key_wait(console);
  // Done before the key is acted on, because editing and printing work on the tasting fields as
  // well, even from the inventory form.
  if (key == "E" || key == "T" || key == "P") read_shown_tasting(session);

  if (key == "E") {
    const bool saved = run_edit_cycle(session);
    // Reset after a save and after a cancel alike, so a group tasting does not carry over into the
    // next edit.
    state.form.group_tasting = false;
    // After a cancel state.wine may still hold typed changes; the return display reads the wine
    // from disk again.
    if (!saved) return SearchStep::ReturnDisplay;
    // A saved wine is drawn from memory, not read again, so its empty-field marks have to be
    // removed here.
    for (int f = 1; f <= kLabelledFields; ++f) state.wine[f] = unmark_empty(state.wine[f]);
    draw_shown_inventory(state);
    return SearchStep::ReducedChoice;
  }
  if (key == "D") return delete_current_wine(session) ? SearchStep::AfterDelete : SearchStep::FullChoice;
  if (key == "F") return SearchStep::NextCandidate;
  if (key == "K") {
    mark_current_wine(session);
    return SearchStep::FullChoice;
  }
  if (key == "M") return SearchStep::MainMenu;
  // step_back_in_history needs an earlier entry; without one the choice line is simply given
  // again, with no beep.
  if (key == "B") return history_has_earlier(state.memory.history) ? SearchStep::Back : SearchStep::FullChoice;
  if (key == "C") return SearchStep::NumberPrompt;
  if (key == "T") {
    state.form.use(kTastingForm);
    draw_tasting_screen(state);
    show_tasting_values(state.console, state.wine);
    return SearchStep::FullChoice;
  }
  if (key == "I") {
    draw_shown_inventory(state);
    return SearchStep::FullChoice;
  }
  if (key == "P") {
    print_or_beep(state);
    return SearchStep::FullChoice;
  }
  console.beep();
  return SearchStep::FullChoice;
}

SearchStep reduced_choice_line(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  clear_rows_from(console, 22, 2);
  print_at(console, 22, 21, "Choices: (P)rint, Mar(K), (B)acK, (F)orward,");
  print_at(console, 23, 21, "(C)hange Search, (M)ain Menu: ");
  const Key key = key_wait(console);
  if (key == "P") read_shown_tasting(session);
  clear_rows_from(console, 22, 2);

  if (key == "M") return SearchStep::MainMenu;
  if (key == "C") return SearchStep::NumberPrompt;
  if (key == "K") {
    mark_current_wine(session);
    return SearchStep::ReducedChoice;
  }
  if (key == "F") return SearchStep::NextCandidate;
  if (key == "B") return history_has_earlier(state.memory.history) ? SearchStep::Back : SearchStep::ReducedChoice;
  if (key == "P") {
    print_or_beep(state);
    return SearchStep::ReducedChoice;
  }
  console.beep();
  return SearchStep::ReducedChoice;
}

SearchStep after_delete_choices(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  print_at(console, 22, 21, "CHOICES: (B)ack, (F)orward, (C)hange search,");
  print_at(console, 23, 21, "(M)ain menu: ");
  // M is the one offered letter without a case of its own, so it takes the default.
  switch (single_key_choice(console, "FBCM")) {
    case 'F': return SearchStep::NextCandidate;
    case 'B': return history_has_earlier(state.memory.history) ? SearchStep::Back : SearchStep::AfterDelete;
    case 'C': return SearchStep::NumberPrompt;
    default: return SearchStep::MainMenu;
  }
}

SearchStep back_to_earlier_wine(SearchSession& session) {
  AppState& state = session.state;
  const HistoryEntry earlier = step_back_in_history(state.memory.history);
  // Just the number is set here; the return display reads the rest of the wine by it.
  state.wine.number = earlier.wine;
  // The entry's bucket matters only to a search that walks an order; with order 0 the walk is left
  // alone.
  if (session.order != 0) session.walk.current_bucket = earlier.bucket;
  return SearchStep::ReturnDisplay;
}

SearchStep return_display(SearchSession& session) {
  AppState& state = session.state;
  // Reading from disk replaces whatever state.wine held, and brings in the status that shows a
  // deletion.
  prepare_wine(*state.cellar.files, state.wine.number, state.wine);
  if (state.wine.status != 0) return SearchStep::ShowWine;
  // Deleted since it was shown: pass over it to the wine before it.
  if (history_has_earlier(state.memory.history)) return SearchStep::Back;
  set_style(state.console, Style::Normal);
  state.console.clear_screen();
  return SearchStep::AfterDelete;
}

void mark_current_wine(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  // Tested before the number is added, so this routine cannot take the list past kMaxMarked.
  // Repeats are not filtered: pressing K twice on wine 7 stores 7 twice and uses two places.
  if (static_cast<int>(state.memory.marked.size()) >= kMaxMarked) {
    clear_rows_from(console, 22, 3);
    print_at(console, 22, 21, "No more Wines may be marked.  Press");
    print_at(console, 23, 21, "any key to continue: ");
    key_wait(console);
    return;
  }
  state.memory.marked.push_back(state.wine.number);
  set_style(console, Style::Title);
  print_at(console, 20, 52, "MARKED");
  set_style(console, Style::Normal);
}

// Must run while state.wine still holds the links it was shown with.
void take_saved_position(SearchSession& session) {
  session.saved.next = session.state.wine.next;
  session.saved.walk = session.walk;
}

// In the order 3, 10, 13, 7, 1, once wine 7 is deleted the links put back still lead from it to 1.
void put_back_saved_position(SearchSession& session) {
  session.state.wine.next = session.saved.next;
  session.walk = session.saved.walk;
}

// First comes everything that can end without a deletion: the question, the check of the
// free-number stack and the start of the change. Then the header is erased, the wine is unlinked,
// its number is freed and the history entry is added, and reopening the set closes the work. The
// result is false just for the early ends, where the wine stays on show.
bool delete_current_wine(SearchSession& session) {
  AppState& state = session.state;
  Console& console = state.console;
  WineFileSet& files = *state.cellar.files;
  const int n = state.wine.number;

  // Taken before the question, so that each way out below can put the same position back.
  take_saved_position(session);
  clear_rows_from(console, 21, 3);
  blank_row(console, 24);
  clear_rows_from(console, 22, 1);
  print_at(console, 22, 21, "Type 'D' to Delete the wine,");
  print_at(console, 23, 21, "any other character to keep it: ");
  if (key_wait(console) != "D") {
    put_back_saved_position(session);
    return false;
  }

  clear_rows_from(console, 22, 2);
  set_style(console, Style::Alert);
  print_at(console, 22, 15, "Wine deleted.  ");
  console.print("Updating sort and search indexes. ");
  set_style(console, Style::Normal);
  console.present();  // on show while the chains are rewritten

  const WineFileSet::Operation removal(files);
  try {
    // Both calls come before the first write, which is what lets the handler say that nothing was
    // deleted. A write moved above them would make that message untrue.
    files.check_free_number_stack();
    files.begin_change();
  } catch (const ChangeRefused& e) {
    // Nothing was written: the wine stays, and the user is told why.
    disk_change_message(console, std::string("nothing was deleted: ") + e.what() + ".");
    put_back_saved_position(session);
    return false;
  }
  // The whole wine as stored goes into the history in the same change.
  const WineRecord stored = read_stored_wine(files, n);
  // The erased header goes over the wine's own record; the rest of it stays as it is on disk.
  files.write_erased_header(n);

  // The wine is unlinked by the key fields and links held in state.wine, so these must still be as
  // they were when it was shown.
  unlink_wine(files, state.cellar.heads, state.cellar.control, n, key_fields_of(state.wine), WineLinks::of(state.wine));
  files.push_freed_number(state.cellar.heads, n);
  ChangeEntry entry = change_entry(history::Kind::kDelete, history::Program::kCrkmain, "delete", n);
  entry.today = state.today;
  entry.inventory = inventory_image(stored);
  entry.tasting = tasting_image(stored);
  append_history(files, {entry});
  try {
    // A ChangeStands failure is reported but does not undo anything: the routine goes on and
    // returns true.
    files.reopen();
  } catch (const ChangeStands& e) { disk_change_message(console, std::string(e.what()) + "."); }
  // The copy in memory gets the same mark that return_display takes for a deleted wine.
  state.wine.status = 0;

  console.clear_screen();
  // Done after the unlinking, so the old next links and the walk are what Forward finds.
  put_back_saved_position(session);
  return true;
}

}  // namespace corklore
