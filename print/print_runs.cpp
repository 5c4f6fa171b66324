#include "print/print_runs.h"

#include <numeric>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "forms/colour_question.h"
#include "forms/date_entry.h"
#include "forms/field_editor.h"
#include "forms/inventory_form.h"
#include "index/walk.h"
#include "kit/screen_kit.h"
#include "layouts/paper_writer.h"
#include "layouts/wine_layouts.h"
#include "print/page_control.h"
#include "print/print_options.h"
#include "print/run_heading.h"
#include "print/run_prompts.h"
#include "search/display_preparation.h"
#include "search/matching.h"
#include "search/wine_search.h"
#include "store/record_layout.h"

namespace corklore {

namespace {

constexpr int kRecordNumberOrder = 5;
constexpr int kMarkedOrder = 6;

void clear_screen(Console& console) {
  set_style(console, Style::Normal);
  console.clear_screen();
}

bool ctrl_q_pressed(Console& console) {
  const auto key = console.poll_key();
  return key && *key == keys::kCtrlQ;
}

// Wine n is read for the run with the display preparation, and its tasting only for the
// layouts that print it.
void read_for_run(AppState& state, int n) { prepare_wine(*state.cellar.files, n, state.wine); }
void read_tasting_if_printed(AppState& state) {
  if (state.print.layout >= 2 && state.print.layout <= 5) read_prepared_tasting(*state.cellar.files, state.wine);
}

// After a pass over the wines: true when a further copy follows (on a new page).
bool another_copy(AppState& state) {
  PrintSettings& print = state.print;
  if (print.destination == PrintDestination::Screen || !state.cellar.control.has_printer()) {
    if (print.layout == 6) end_of_listing(state.console);
    return false;
  }
  if (++print.copy_counter > print.copies) return false;
  // Polled here too: a run whose walk meets no wine never polls, and its copies would feed
  // page after empty page with no way to stop them.
  if (ctrl_q_pressed(state.console)) return false;
  return new_page(state);
}

// One pass of an index-order run; false when abandoned.
bool index_pass(AppState& state, int index, const Criteria& criteria) {
  OpenCellar& cellar = state.cellar;
  const WineFileSet::Operation pass(*cellar.files);  // the data disk checked once, not per wine
  WalkState walk = start_walk(index, walk_criteria_of(criteria), cellar.files->inventory_record_count());
  const int own = kIndexField[index];
  for (int w = first_wine(walk, cellar.heads); w != 0; w = next_wine(walk, cellar.heads, w, state.wine.next[index])) {
    if (ctrl_q_pressed(state.console)) return false;
    read_for_run(state, w);
    // The chain is sorted: past the criterion no later wine can begin with it.
    if (walk_is_past(index, criteria.text[own], state.wine[own])) return true;
    if (state.wine.status == 1 && matches_criteria(state.wine, criteria)) {
      read_tasting_if_printed(state);
      if (!output_one_wine(state)) return false;
    }
  }
  return true;
}

// Wines printed by number (a range or the marked list); false when abandoned.
bool numbered_pass(AppState& state, const std::vector<int>& numbers) {
  const WineFileSet::Operation pass(*state.cellar.files);  // the data disk checked once, not per wine
  const int records = state.cellar.files->inventory_record_count();
  for (const int n : numbers) {
    if (ctrl_q_pressed(state.console)) return false;
    if (n < 1 || n > records) continue;  // no such record: nothing to print
    read_for_run(state, n);
    if (state.wine.status != 1) continue;
    read_tasting_if_printed(state);
    if (!output_one_wine(state)) return false;
  }
  return true;
}

// A wine number typed at (row, col) after `prompt`, as wide as the highest number, until it
// lies in low..high; 0 when CTRL-Q ended the entry.
int wine_number_entry(Console& console, FormCursor& form, int row, int col, std::string_view prompt, int low,
                      int high) {
  const int width = static_cast<int>(std::to_string(high).size());
  for (;;) {
    print_at(console, row, col, prompt);
    const FieldEntry entry = edit_field(console, row, width, letter_rule_for_field(form.field_number));
    form.last_key = entry.terminator;
    if (entry.terminator == keys::kCtrlQ) return 0;
    const double number = numeric_value(entry.text);
    if (number >= low && number <= high) return static_cast<int>(number);
  }
}

}  // namespace

void print_in_index_order(AppState& state, int index) {
  Console& console = state.console;
  clear_screen(console);
  Criteria& criteria = state.criteria.print;
  for (int f = 1; f <= kInventoryFields; ++f) criteria.text[f].clear();
  state.form.use(kInventoryForm);
  state.form.mode = ModeLetter::Search;
  draw_inventory_screen(state);
  state.form.mode = ModeLetter::Print;
  if (enter_whole_form(state) == keys::kCtrlQ) return;

  for (int f = 1; f <= kInventoryFields; ++f) criteria.text[f] = state.wine[f];
  criteria.bounds = state.criteria.bounds;
  const std::string& breathe = criteria.text[field::kBreatheTime];
  criteria.breathe_limit = breathe.empty() ? 0 : breathing_time_hours(breathe);

  if (!choose_layout_and_options(state)) return;
  state.print.order = index;
  if (state.print.print_heading) {
    print_run_heading(state, index);
    print_criteria_block(state, criteria);
  }
  do {
    if (!index_pass(state, index, criteria)) return;
  } while (another_copy(state));
}

void print_marked_wines(AppState& state) {
  Console& console = state.console;
  clear_screen(console);
  if (state.memory.marked.empty()) {
    print_at(console, 1, 21, "There are no marked wines.  Press ");
    print_at(console, 3, 21, "any key to continue: ");
    key_wait(console);
    return;
  }
  if (!choose_layout_and_options(state)) return;
  state.print.order = kMarkedOrder;
  do {
    if (state.print.print_heading) {
      print_run_heading(state, kMarkedOrder);
      PaperWriter(state).empty_lines(1);
      state.print.page_lines += 2;
    }
    // A copy of the list: nothing during a run changes it, but a wine is read into the
    // current wine on each step.
    const std::vector<int> marked = state.memory.marked;
    if (!numbered_pass(state, marked)) return;
  } while (another_copy(state));
}

void print_in_order_of_entry(AppState& state) {
  Console& console = state.console;
  clear_screen(console);
  if (state.cellar.heads.wine_count() == 0) {
    print_at(console, 1, 21, "There are no Wines in the file.");
    print_at(console, 4, 21, "Press any key to continue: ");
    key_wait(console);
    return;
  }
  const int highest = state.cellar.heads.highest_number();
  set_style(console, Style::Bright);
  print_at(console, 1, 21, "Wines are numbered from 1 TO " + number_as_text(highest));
  set_style(console, Style::Normal);
  const int first = wine_number_entry(state.console, state.form, 6, 21, "Start printing with wine # ", 1, highest);
  if (first == 0) return;
  const int last = wine_number_entry(state.console, state.form, 8, 21, "End printing with wine # ", first, highest);
  if (last == 0) return;

  if (!choose_layout_and_options(state)) return;
  state.print.order = kRecordNumberOrder;
  std::vector<int> numbers(static_cast<std::size_t>(last - first + 1));
  std::iota(numbers.begin(), numbers.end(), first);
  do {
    if (state.print.print_heading) {
      print_run_heading(state, kRecordNumberOrder);
      PaperWriter paper(state);
      paper.at(5, "Records " + number_as_text(first) + " to " + number_as_text(last)).end_line();
      paper.empty_lines(2);
      state.print.page_lines += 4;
    }
    if (!numbered_pass(state, numbers)) return;
  } while (another_copy(state));
}

void print_blank_tasting_forms(AppState& state) {
  if (!state.cellar.control.has_printer()) return;
  Console& console = state.console;
  clear_screen(console);
  state.print.destination = PrintDestination::Printer;
  state.print.layout = kBlankFormLayout;
  colour_question(state.console, state.wine);
  if (!ask_printer_options(state)) return;
  for (int form = 1; form <= state.print.copies; ++form) {
    if (!output_one_wine(state)) return;
    if (ctrl_q_pressed(console)) return;
  }
}

void clear_marked_wines(Console& console, SearchMemory& memory) {
  memory.marked.clear();
  clear_screen(console);
  print_at(console, 1, 21, "Wines are no longer marked.  Press any");
  print_at(console, 3, 21, "key to continue: ");
  key_wait(console);
}

}  // namespace corklore
