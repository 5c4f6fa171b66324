#pragma once
// What a printer puts on paper, as text: the bytes the program prints (text, the printer line
// ending, a carriage return) become one text line per printed line, each ending in a newline,
// so that a file or a spooler receives what the paper would show.
//
// A carriage return alone ends a line, as on a printer that feeds the paper itself; a line
// feed ends a line, and a carriage return right after it only brings the carriage back, as on
// a printer without automatic line feed. Blanks at the end of a line show nothing and are
// dropped; code-page 437 characters become UTF-8.

#include <string>
#include <string_view>

namespace corklore {

class PaperText {
 public:
  // The lines that `bytes` completes, as UTF-8 text, each ending in "\n".
  std::string feed(std::string_view bytes);
  // The line under way, if anything stands on it, ended with "\n"; then nothing is pending.
  std::string finish();
  // Forgets the line under way.
  void reset();

 private:
  void end_line(std::string& out);
  std::string line_;
  bool after_line_feed_ = false;
};

}  // namespace corklore
