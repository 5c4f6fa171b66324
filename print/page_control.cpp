#include "print/page_control.h"

#include <algorithm>

#include "base/number_text.h"
#include "forms/inventory_form.h"
#include "forms/tasting_form.h"
#include "kit/screen_kit.h"
#include "layouts/bin_line.h"
#include "layouts/paper_writer.h"
#include "layouts/wine_layouts.h"
#include "print/run_prompts.h"
#include "print/screen_lines.h"

namespace corklore {

namespace {

constexpr int kBinListingLayout = 6;

bool continuous(const PrintSettings& print) { return print.page_mode == PageMode::Continuous; }
int lines_left(const PrintSettings& print) { return print.lines_per_page - print.page_lines; }

bool to_screen(const AppState& state) {
  return !state.cellar.control.has_printer() || state.print.destination == PrintDestination::Screen;
}

// The layout on paper, the mode letter "P" for the time of the call so that its page checks
// work; the letter chosen at the layout menu comes back afterwards.
bool print_run_layout(AppState& state) {
  const ScopedMode printing(state.form.mode, ModeLetter::Print);
  return print_layout(state, state.print.layout, [&state](int room) { return page_check(state, room); });
}

bool show_on_screen(AppState& state) {
  Console& console = state.console;
  const int layout = state.print.layout;
  if (layout == kBinListingLayout) {
    console.print(bin_line(state.wine));
    next_screen_line(console);
    return true;
  }
  if (layout == 1 || layout == 3) {
    {
      // The inventory form's title line reads "Wine # n" while it is printed on screen.
      const ScopedMode printing(state.form.mode, ModeLetter::Print);
      draw_inventory_screen(state);
      show_inventory_values(state.console, state.wine);
    }
    if (!continue_or_cancel(console)) return false;
  }
  if (layout == 2 || layout == 3) {
    draw_tasting_screen(state);
    show_tasting_values(state.console, state.wine);
    console.set_colors(0, 7);
    print_at(console, 20, 10, "Wine Number " + number_as_text(state.wine.number));
    console.set_colors(7, 0);
    if (!continue_or_cancel(console)) return false;
  }
  return true;
}

}  // namespace

void print_counted_empty_lines(AppState& state, int count) {
  PaperWriter(state).empty_lines(count);
  state.print.page_lines += count;
}

void start_of_output(AppState& state) {
  PrintSettings& print = state.print;
  print.page_lines = 0;
  if (print.destination == PrintDestination::Printer && continuous(print)) print_counted_empty_lines(state, kTopMargin);
}

bool page_check(AppState& state, int room) {
  const PrintSettings& print = state.print;
  if (print.destination != PrintDestination::Printer || state.form.mode != ModeLetter::Print || !continuous(print))
    return true;
  if (lines_left(print) >= std::max(6, room)) return true;
  return new_page(state);
}

bool new_page(AppState& state) {
  PrintSettings& print = state.print;
  if (!print.single_sheets && lines_left(print) > 0) {
    PaperWriter(state).empty_lines(lines_left(print));
    print.page_lines = 0;
  }
  if (print.single_sheets) {
    print.page_lines = 0;
    if (!new_paper_prompt(state.console)) return false;
  }
  if (continuous(print)) {
    print.page_lines = 0;
    print_counted_empty_lines(state, kTopMargin);
  }
  return true;
}

bool output_one_wine(AppState& state) {
  if (to_screen(state)) return show_on_screen(state);
  PrintSettings& print = state.print;

  if (!continuous(print)) {
    // A new sheet starts at its top; on continuous paper the page started with the run (its
    // heading lines count on it) or was filled after the wine before.
    if (print.single_sheets) {
      print.page_lines = 0;
      if (!new_paper_prompt(state.console)) return false;
    }
  } else if (lines_left(print) <= 5) {
    if (!new_page(state)) return false;
  }

  if (print.pause_after_each) {
    set_style(state.console, Style::Normal);
    state.console.clear_screen();
    if (!continue_or_cancel(state.console)) return false;
  }

  if (!print_run_layout(state)) return false;

  if (print.layout == kBinListingLayout) return true;
  if (continuous(print)) {
    print_counted_empty_lines(state, 2);
    return page_check(state);
  }
  if (!print.single_sheets && lines_left(print) > 0) PaperWriter(state).empty_lines(lines_left(print));
  print.page_lines = 0;
  return true;
}

}  // namespace corklore
