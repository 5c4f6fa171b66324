#include "print/printer_setup.h"

#include "kit/screen_kit.h"
#include "store/journal.h"

namespace corklore {

namespace {

constexpr int kBelowFrame = 23;  // the setup's frame ends on row 22

void show_current_state(Console& console, const ControlSettings& control) {
  if (!control.has_printer()) {
    print_at(console, 8, 35, "No printer");
  } else if (!control.has_auto_line_feed()) {
    print_at(console, 8, 22, "Printer does not have auto line feed.");
  } else {
    print_at(console, 8, 27, "Printer has auto line feed.");
  }
}

// Asks the question at (row, col) with the yes/no prompt.
char ask(Console& console, int row, int col, std::string_view question) {
  console.locate(row, col);
  return yes_no(console, question);
}

}  // namespace

void printer_setup(Console& console, OpenCellar& cellar) {
  frame(console, 4, 10, 18);
  show_current_state(console, cellar.control);
  if (ask(console, 14, 26, "Change printer setup") == 'N') return;

  ControlSettings changed = cellar.control;
  frame(console, 5, 10, 18);
  changed.printer_flag = ask(console, 8, 23, "Do you have a printer");
  // Without a printer nothing is printed, and nothing needs a line feed.
  changed.line_feed_flag = changed.printer_flag == 'N' ? 'Y' : ask(console, 12, 18, "Does printer have auto linefeed");

  std::string stands;
  try {
    cellar.files->write_control(changed);
  } catch (const ChangeRefused& e) {
    // Nothing was written: the setup stays as it was, and the user is told why.
    disk_change_message(console, std::string("the printer setup was not changed: ") + e.what() + ".", kBelowFrame);
    return;
  } catch (const ChangeStands& e) { stands = e.what(); }
  // The file holds the new flags from here on, so the program takes them even when the
  // reopen fails and the recovery follows.
  cellar.control = changed;
  cellar.printer_line_ending = changed.printer_line_ending();
  if (!stands.empty()) disk_change_message(console, stands + ".", kBelowFrame);
  cellar.files->reopen();
}

}  // namespace corklore
