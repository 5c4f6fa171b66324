/*
 * Closes the wine files, shows the backup reminder and turns a yes or no into the next
 * destination, Restart or Quit.
 */
#include "shell/exit_screen.h"

#include <string>

#include "kit/screen_kit.h"

namespace corklore {

Next exit_screen(AppState& state) {
  Console& console = state.console;
  // Closing comes first, so the files are already shut while the screen waits for an answer.
  state.cellar.close_every_file();

  frame(console, 1, 4, 19);
  set_style(console, Style::Title);
  console.locate(6, 1);
  centred_line(console, kProductTitle);
  set_style(console, Style::Heading);
  console.locate(10, 35);
  console.print("DON'T FORGET");
  console.locate(12, 1);
  centred_line(console, "to backup the wine files.");
  set_style(console, Style::Normal);

  console.locate(16, 23);
  console.print("Do you want to work with a different");
  console.locate(17, 23);
  console.show_cursor(true);
  // Completes the sentence begun on row 16; yes_no adds the question mark and "(Y/N): ".
  const char answer = yes_no(console, std::string(kProductTitle) + " wine file");

  if (answer == 'Y') {
    set_style(console, Style::Normal);
    console.clear_screen();
    console.show_cursor(false);
    return Next{Destination::Restart, 0};
  }
  state.cellar.close_every_file();
  return Next{Destination::Quit, 0};
}

}  // namespace corklore
