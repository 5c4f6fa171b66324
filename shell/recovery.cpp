#include "shell/recovery.h"

#include "kit/screen_kit.h"

namespace corklore {

void data_disk_prompt(AppState& state) {
  Console& console = state.console;
  console.beep();
  set_style(console, Style::Normal);
  console.clear_screen();
  console.locate(1, 21);
  console.print("Insert the Wine ");
  set_style(console, Style::Alert);
  console.print("DATA");
  set_style(console, Style::Normal);
  console.print(" disk in DRIVE " + state.cellar.drive_prefix);
  console.locate(3, 21);
  console.show_cursor(true);
  console.print("and press any key: ");
  key_wait(console);
}

void reopen_wine_file_set(AppState& state) {
  if (!state.cellar.files) throw DiskError("no wine file is open");
  state.cellar.files->open();
  if (state.cellar.files->take_undone_change()) state.cellar.files->load_chain_heads(state.cellar.heads);
}

}  // namespace corklore
