/*
 * Turns an error, the operation under way and the screen into plain text for the log.
 * operation_name supplies the words for the operation, and fault_report puts them between the
 * error line and the rows of the screen.
 */
#include "shell/fault_report.h"

namespace corklore {

std::string operation_name(const Next& next) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new destination. The return after the switch serves values outside the enumeration.
  switch (next.where) {
    case Destination::MainMenu: return "the main menu";
    case Destination::ExitScreen: return "the exit screen";
    case Destination::StartSearch: return "a wine search";
    case Destination::ShowWineByNumber: return "showing wine " + std::to_string(next.wine);
    case Destination::PrinterMenu: return "the printer menu";
    case Destination::Listing: return "the index and bin listing";
    case Destination::Supplementary: return "the supplementary information";
    case Destination::Instructions: return "the instructions";
    case Destination::PrinterSetup: return "the printer setup";
    case Destination::Restart: return "the restart";
    case Destination::Quit: return "the end of the run";
  }
  return "an unknown operation";
}

std::string fault_report(const std::string& error, const std::string& operation, const Screen& screen) {
  // Bytes from 0x80 up are left as they are. Without the cast to unsigned char they could be
  // negative, fall below 0x20 and turn into question marks.
  std::string one_line = error;
  // One line, and nothing a terminal showing the log would take as a control.
  for (char& c : one_line)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  std::string report = "unexpected error: " + one_line + "\n" + "during: " + operation + "\n" +
                       "screen (cursor at row " + std::to_string(screen.cursor_row) + ", column " +
                       std::to_string(screen.cursor_col) + "):\n";
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string text = screen.row_utf8(row);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and an empty line remains.
    text.erase(text.find_last_not_of(' ') + 1);
    report += text + "\n";
  }
  return report;
}

}  // namespace corklore
