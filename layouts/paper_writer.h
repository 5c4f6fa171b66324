#pragma once
// Printed lines. Every printed line goes to the printer in one write: its text, the printer
// line ending ("" or a line feed, by the control file's line-feed flag) and a carriage return;
// an empty line is the ending and the carriage return alone. No form feed is ever sent.
//
// The column rule: writing at column c (1-based) pads the line with blanks up to column c;
// when the line already reaches column c, the line is sent and the item continues at column
// c of a new line. Text written with no column follows what stands directly.

#include <string>
#include <string_view>

#include "platform/printer.h"
#include "state/app_state.h"

namespace corklore {

class PaperWriter {
 public:
  PaperWriter(Printer& printer, std::string_view line_ending);
  // The program's printer with the open wine file's printer line ending.
  explicit PaperWriter(AppState& state);

  // Pads to column `col` by the column rule; the next text starts there.
  PaperWriter& at(int col);
  PaperWriter& at(int col, std::string_view text) { return at(col).text(text); }
  // Appends text directly after what stands on the line.
  PaperWriter& text(std::string_view text);

  // Sends the line under way (an empty line when nothing stands on it).
  void end_line();
  // A whole line at once: `text` from column 1, then end_line.
  void line(std::string_view text);
  // `count` empty lines.
  void empty_lines(int count);

  // What stands on the line under way, not yet sent.
  const std::string& pending() const { return line_; }
  // Printed lines sent by this writer, the extra lines of the column rule included.
  int lines_sent() const { return lines_sent_; }

 private:
  Printer& printer_;
  std::string ending_;
  std::string line_;
  int lines_sent_ = 0;
};

}  // namespace corklore
