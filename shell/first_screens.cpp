/*
 * Draws the screens shown before a wine file is chosen and collects two answers from them, the
 * monitor type and the date. The monitor answer is kept in the console, where set_style takes its
 * colours from it, so it must be asked before the title screen is drawn.
 */
#include "shell/first_screens.h"

#include "forms/date_entry.h"
#include "base/cp437.h"
#include "kit/deliverable_texts.h"
#include "kit/screen_kit.h"

namespace corklore {

void prepare_console(Console& console) {
  console.set_colors(7, 0);
  console.clear_screen();
  console.show_cursor(false);
}

void ask_colour_monitor(Console& console) {
  console.clear_screen();
  console.locate(3, 18);
  if (yes_no(console, "Are you using a color monitor") == 'Y') {
    // The colours are set before clearing so that the blank cells take them too.
    console.colour_mode = true;
    console.set_colors(15, 1);
    console.clear_screen();
  } else {
    console.colour_mode = false;
    console.set_colors(7, 0);
  }
}

std::string title_screen_and_date(Console& console) {
  frame(console, 1, 4, 19);
  set_style(console, Style::Prompt);
  console.locate(3, 1);
  for (std::string_view line : deliverable::kPublisherLines) centred_line(console, line);
  set_style(console, Style::Normal);

  console.locate(10, 5);
  // Seventy characters from column 5 end at 74, just inside the frame's sides at 4 and 75.
  for (int i = 0; i < 70; ++i) console.put_char(cp437::kDoubleHorizontal);
  console.locate(13, 1);
  centred_line(console, "Input today's date");
  console.locate(15, 1);
  centred_line(console, "in the form MM/DD/YY");

  std::string today = enter_date(console, 17, 36);
  // Columns 15 to 54 are enough to cover the centred line, which stands in 31 to 50.
  blank(console, 15, 15, 40);
  return today;
}

void blank_title_prompt_area(Console& console) {
  for (int row = 13; row <= 17; ++row) blank(console, row, 15, 60);
}

}  // namespace corklore
