#include "shell/recovery.h"

#include "kit/screen_kit.h"

namespace corklore {

void data_disk_prompt(Console& console, const OpenCellar& cellar) {
  console.beep();
  set_style(console, Style::Normal);
  console.clear_screen();
  console.locate(1, 21);
  console.print("Insert the Wine ");
  set_style(console, Style::Alert);
  console.print("DATA");
  set_style(console, Style::Normal);
  console.print(" disk in DRIVE " + cellar.drive_prefix);
  console.locate(3, 21);
  console.show_cursor(true);
  console.print("and press any key: ");
  key_wait(console);
}

void reopen_wine_file_set(Console& console, OpenCellar& cellar) {
  if (!cellar.files) throw DiskError("no wine file is open");
  cellar.files->open();
  if (!cellar.files->take_undone_change()) return;
  // The change the error cut short is undone on disk: memory follows the files as they were, and
  // the user is told once, as at start-up.
  cellar.files->load_chain_heads(cellar.heads);
  cellar.control = cellar.files->read_control();
  cellar.printer_line_ending = cellar.control.printer_line_ending();
  set_style(console, Style::Heading);
  print_at(console, 5, 1, "An interrupted change to " + cellar.base_name + " was undone.  Press any key to continue: ");
  set_style(console, Style::Normal);
  key_wait(console);
}

}  // namespace corklore
