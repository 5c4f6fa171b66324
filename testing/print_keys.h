#pragma once
// Key scripts of a printer-menu run from the layout menu to "Press <RETURN> to begin
// printing: ", with the answers a test changes named. The questions a run does not ask get no
// key: the destination with layouts 4 and 5 or without a printer, one wine per page with the
// bin listing, pause with single sheets and one wine per page, wine number and heading on the
// screen and with the bin listing or blank forms.

#include <string>

namespace corklore::test {

// The criteria entry left at once: ESC at the first field, RETURN at the line-change prompt.
inline const std::string kNoCriteria = "~|";

struct PrinterRun {
  char layout = '1';       // 0: no layout menu (blank tasting forms)
  char destination = 'P';  // 'P', 'S', or 0 when not asked
  bool printer = true;     // false: the wine file has no printer (no paper questions)
  char one_per_page = 'N';
  std::string lines = "66";
  char single_sheets = 'N';
  char pause = 'N';
  std::string copies = "1";
  char wine_number = 'N';
  char heading = 'N';
  std::string begin = "|";

  std::string keys() const {
    std::string k;
    if (layout) k += layout;
    if (destination) k += destination;
    const bool paper = printer && destination != 'S';
    if (paper) {
      if (layout != '6') k += one_per_page;
      k += lines + "|";
      k += single_sheets;
      if (!(single_sheets == 'Y' && one_per_page == 'Y')) k += pause;
      k += copies + "|";
      if (layout != '6' && layout != 0) {
        k += wine_number;
        k += heading;
      }
    }
    return k + begin;
  }
  // The run's keys followed by more (prompts during the run).
  std::string operator+(const std::string& more) const { return keys() + more; }
};

}  // namespace corklore::test
