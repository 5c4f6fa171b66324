/*
 * Asks for the settings of a print run step by step and then begins its output.
 * choose_layout_and_options starts at the layout menu and picks the questions by layout and by
 * whether there is a printer; ask_printer_options enters further on, with the printer as
 * destination. Both end in instructions_and_start, which waits for RETURN before it resets the
 * page's line count. Answers go straight into state.print, so an abandoned run leaves behind those
 * already given. A false return is passed up at once, because the later steps rely on the earlier
 * answers.
 */
#include "print/print_options.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "base/number_text.h"
#include "forms/field_editor.h"
#include "kit/screen_kit.h"
#include "layouts/bin_line.h"
#include "layouts/paper_writer.h"
#include "print/page_control.h"
#include "print/screen_lines.h"

namespace corklore {

namespace {

constexpr int kBinListingLayout = 6;
// Also the highest digit that layout_menu accepts.
constexpr int kCancelPrint = 7;
// Cannot be chosen at the layout menu, which stops at 7; wine_number_and_heading checks for it to
// leave out its two questions.
constexpr int kBlankForms = 8;

bool has_printer(const OpenCellar& cellar) { return cellar.control.has_printer(); }
bool to_printer(const PrintSettings& print) { return print.destination == PrintDestination::Printer; }

void clear_screen(Console& console) {
  set_style(console, Style::Normal);
  console.clear_screen();
}

// The digit of a one-key answer, 0 for any other key.
int digit_of(const Key& key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9' ? key[0] - '0' : 0; }

// A number typed right after a prompt at (row, col); nullopt when CTRL-Q ended the entry.
std::optional<double> number_entry(Console& console, FormCursor& form, int row, int col, std::string_view prompt,
                                   int length) {
  print_at(console, row, col, prompt);
  const FieldEntry entry = edit_field(console, row, length, letter_rule_for_field(form.field_number));
  // Stored before the CTRL-Q test, so the form knows the ending key of an abandoned entry too.
  form.last_key = entry.terminator;
  if (entry.terminator == keys::kCtrlQ) return std::nullopt;
  return numeric_value(entry.text);
}

bool yes(Console& console, int row, int col, std::string_view question) {
  console.locate(row, col);
  return yes_no(console, question) == 'Y';
}

// "(P)rinter or (S)creen? " until P or S.
PrintDestination destination_question(Console& console) {
  for (;;) {
    clear_screen(console);
    print_at(console, 1, 28, "(P)rinter or (S)creen? ");
    const Key key = key_wait(console);
    if (key == "P" || key == "S") {
      console.print(key);
      return key == "P" ? PrintDestination::Printer : PrintDestination::Screen;
    }
  }
}

// One wine per page, lines per page, single sheets, pause, copies.
bool paper_questions(AppState& state) {
  Console& console = state.console;
  PrintSettings& print = state.print;
  clear_screen(console);
  // Set before the question because the bin listing is not asked: it must not inherit one wine per
  // page from an earlier run.
  print.page_mode = PageMode::Continuous;
  if (print.layout != kBinListingLayout) {
    // The hint on row 4 is written first, so that the cursor ends up at the question on row 1.
    console.locate(4, 1);
    centred_line(console, "If YES, be sure that page or index card has sufficient lines.");
    if (yes(console, 1, 21, "Only one wine per page")) print.page_mode = PageMode::OneWinePerPage;
  }

  for (;;) {
    clear_screen(console);
    print_at(console, 1, 21, "How many lines on a page?  At 6 lines per");
    const auto lines = number_entry(state.console, state.form, 2, 21, "inch, 11 inch paper has 66 lines: ", 4);
    if (!lines) return false;
    // Tested before the cast cuts off the fraction: 0.5 is asked again instead of becoming a page
    // of 0 lines, and 10.7 gives 10.
    if (*lines >= 1) {
      print.lines_per_page = static_cast<int>(*lines);
      break;
    }
  }

  print.single_sheets = yes(console, 4, 21, "Single sheets");
  print.pause_after_each = false;
  // With single sheets and one wine per page, output_one_wine already stops for new paper before
  // each wine, so a pause would be a second stop.
  if (!(print.single_sheets && print.page_mode == PageMode::OneWinePerPage))
    print.pause_after_each = yes(console, 6, 21, "Pause after each wine");
  for (;;) {
    const auto copies = number_entry(state.console, state.form, 8, 21, "Number of copies to print: ", 3);
    if (!copies) return false;
    // Copies are rounded, not cut off as the lines are: 1.6 gives 2, while 0.4 gives 0 and is
    // asked again.
    const double whole = std::nearbyint(*copies);
    if (whole >= 1) {
      print.copies = static_cast<int>(whole);
      break;
    }
  }
  print.copy_counter = 1;
  return true;
}

void wine_number_and_heading(Console& console, PrintSettings& print) {
  // Cleared even when nothing is asked, whereas print_heading keeps its earlier value on the early
  // return.
  print.print_wine_number = false;
  if (!to_printer(print) || print.layout == kBinListingLayout || print.layout == kBlankForms) return;
  print.print_wine_number = yes(console, 10, 21, "Print wine number");
  print.print_heading = yes(console, 12, 21, "Print heading");
}

// The instructions, the wait for RETURN, and the start of output.
bool instructions_and_start(AppState& state) {
  Console& console = state.console;
  PrintSettings& print = state.print;
  if (to_printer(print)) {
    set_style(console, Style::Alert);
    console.locate(14, 1);
    centred_line(console, "Printer must be on!");
    set_style(console, Style::Normal);
  }
  const std::string double_line(50, static_cast<char>(cp437::kDoubleHorizontal));
  print_at(console, 15, 15, double_line);
  print_at(console, 16, 24, "INSTRUCTIONS FOR CONTROLLING OUTPUT");
  print_at(console, 18, 25, "Press '<CTRL> Q' to cancel print");
  print_at(console, 20, 24, "Press '<CTRL> <NUM LOCK>' to pause");
  print_at(console, 21, 15, double_line);
  for (;;) {
    console.show_cursor(true);
    print_at(console, 23, 21, "Press <RETURN> to begin printing: ");
    const Key key = key_wait(console);
    // Leaves before start_of_output, so a run cancelled here has sent nothing to the printer.
    if (key == keys::kCtrlQ) return false;
    if (key == keys::kReturn) break;
  }

  // These settings bring up prompts during the run, which would otherwise appear among the
  // instructions.
  if (to_printer(print) && (print.single_sheets || print.pause_after_each)) clear_screen(console);
  // From the prompt on row 23 this gives row 25; the minimum keeps the cursor on the screen.
  console.locate(std::min(console.row() + 2, Screen::kRows), 1);
  if (print.layout == kBinListingLayout && !to_printer(print)) {
    // The row is compared before and after: if it has not changed, the cursor is still on the
    // headings' row and the first wine's line needs a fresh one.
    const int row = console.row();
    show_bin_headings(console);
    if (console.row() == row) next_screen_line(console);  // the headings stood on the last row
  }
  // The screen as it stands now is what the user sees while a slow printer takes the lines.
  console.present();

  // Has to come before the column headings: it sets the count to 0 and prints the top margin, and
  // the headings are then added. On paper the bin listing starts with 5 + 2 = 7 lines counted.
  start_of_output(state);
  if (print.layout == kBinListingLayout && to_printer(print)) {
    PaperWriter paper(state);
    print_bin_headings(paper);
    print.page_lines += paper.lines_sent();
  }
  return true;
}

// From the printer options on; the destination is the printer.
bool printer_options_on(AppState& state) {
  // The order follows the screen: the paper questions use rows 1 to 8, the next two rows 10 and
  // 12, and the instructions start at row 14, with no clearing in between.
  if (!paper_questions(state)) return false;
  wine_number_and_heading(state.console, state.print);
  return instructions_and_start(state);
}

}  // namespace

bool layout_menu(AppState& state) {
  Console& console = state.console;
  frame(console, 3, 10, 17);
  static constexpr const char* kEntries[] = {
      "1.  Inventory -- 12 lines",
      "2.  Tasting Notes -- 20 lines",
      "3.  Inventory and Tasting Notes -- 31 lines",
      "4.  Blank Tasting Form without Inventory -- 37 lines",
      "5.  Blank Tasting Form with Inventory -- 48 lines",
      "6.  Bin Listing",
      "7.  Cancel Print",
  };
  int row = 5;
  for (const char* entry : kEntries) {
    print_at(console, row, 15, entry);
    row += 2;
  }
  for (;;) {
    console.show_cursor(true);
    print_at(console, 21, 20, "Enter a number from 1 to 7: ");
    const Key key = key_wait(console);
    const int choice = digit_of(key);
    // Keys that are not digits arrive as 0 and are refused here together with 0, 8 and 9.
    if (choice < 1 || choice > kCancelPrint) continue;
    if (!has_printer(state.cellar) && (choice == 4 || choice == 5)) continue;
    // Set before the cancel test, so 7 changes the mode letter as well but leaves the layout as it
    // was.
    state.form.mode = layout_choice_mode(choice);
    if (choice == kCancelPrint) return false;
    state.print.layout = choice;
    return true;
  }
}

bool choose_layout_and_options(AppState& state) {
  if (!layout_menu(state)) return false;
  PrintSettings& print = state.print;
  if (!has_printer(state.cellar)) {
    print.destination = PrintDestination::Screen;
    // Nothing more is asked without a printer, so the layout menu is still on the screen and has
    // to go before the instructions are drawn.
    clear_screen(state.console);
    return instructions_and_start(state);
  }
  // The blank forms exist on paper only, so the destination is set without asking.
  if (print.layout == 4 || print.layout == 5) {
    print.destination = PrintDestination::Printer;
    return printer_options_on(state);
  }
  print.destination = destination_question(state.console);
  if (print.destination == PrintDestination::Printer) return printer_options_on(state);
  // Asks nothing for the screen; the call is needed to clear print_wine_number.
  wine_number_and_heading(state.console, state.print);
  return instructions_and_start(state);
}

bool ask_printer_options(AppState& state) {
  state.print.destination = PrintDestination::Printer;
  return printer_options_on(state);
}

}  // namespace corklore
