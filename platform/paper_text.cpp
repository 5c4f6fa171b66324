/*
 * Gathers printed bytes in line_ across calls to feed and hands each line over when its ending
 * comes, or at finish.
 */
#include "platform/paper_text.h"

#include "base/cp437.h"

namespace corklore {

std::string PaperText::feed(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r') {
      // A carriage return right after a line feed is skipped once: LF CR ends one line, CR LF ends
      // two.
      if (!after_line_feed_) end_line(out);
      after_line_feed_ = false;
    } else if (c == '\n') {
      end_line(out);
      after_line_feed_ = true;
    } else {
      line_ += c;
      after_line_feed_ = false;
    }
  }
  return out;
}

std::string PaperText::finish() {
  std::string out;
  if (!line_.empty()) end_line(out);
  after_line_feed_ = false;
  return out;
}

void PaperText::reset() {
  line_.clear();
  after_line_feed_ = false;
}

void PaperText::end_line(std::string& out) {
  std::size_t end = line_.size();
  while (end > 0 && line_[end - 1] == ' ') --end;
  out += cp437::to_utf8(std::string_view(line_).substr(0, end));
  out += '\n';
  line_.clear();
}

}  // namespace corklore
