/*
 * Puts the questions of a run on the screen and waits for one key each time. Only RETURN means go
 * on; end_of_listing ignores which key it got. The two prompts in the List style set Normal again
 * before they return.
 */
#include "print/run_prompts.h"

#include "kit/screen_kit.h"
#include "print/screen_lines.h"

namespace corklore {

bool continue_or_cancel(Console& console) {
  set_style(console, Style::List);
  print_at(console, 21, 21, "Press <RETURN> to continue, any other");
  print_at(console, 22, 21, "key to cancel: ");
  const Key key = key_wait(console);
  blank_row(console, 21);
  blank_row(console, 22);
  if (key != keys::kReturn) {
    set_style(console, Style::Normal);
    return false;
  }
  console.newline();
  set_style(console, Style::Normal);
  return true;
}

void end_of_listing(Console& console) {
  set_style(console, Style::List);
  next_screen_line(console);
  console.print("Press <RETURN> to continue, any other key to cancel: ");
  key_wait(console);
  set_style(console, Style::Normal);
}

bool new_paper_prompt(Console& console) {
  next_screen_line(console);
  next_screen_line(console);
  // The row is read again after each move, since at the bottom the screen scrolls instead: started
  // on row 24, the two texts end on rows 24 and 25.
  console.locate(console.row(), 15);
  console.print("Insert a new piece of paper and press <RETURN> to print,");
  next_screen_line(console);
  console.locate(console.row(), 15);
  console.print("any other key to cancel: ");
  return key_wait(console) == keys::kReturn;
}

}  // namespace corklore
