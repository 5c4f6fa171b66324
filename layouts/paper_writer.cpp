/*
 * Collects text for one printed line in a buffer and sends it as a single write once the line is
 * ended or a requested column is already taken.
 */
#include "layouts/paper_writer.h"

namespace corklore {

PaperWriter::PaperWriter(Printer& printer, std::string_view line_ending) : printer_(printer), ending_(line_ending) {}

PaperWriter::PaperWriter(AppState& state) : PaperWriter(state.printer, state.cellar.printer_line_ending) {}

PaperWriter& PaperWriter::at(int col) {
  const std::size_t column = col < 1 ? 0 : static_cast<std::size_t>(col - 1);
  if (line_.size() > column) end_line();
  line_.append(column - line_.size(), ' ');
  return *this;
}

PaperWriter& PaperWriter::text(std::string_view text) {
  line_ += text;
  return *this;
}

void PaperWriter::end_line() {
  // The buffer is emptied before the write, so a throwing printer leaves no text behind, and the
  // failed line is not counted.
  std::string bytes = std::move(line_);
  line_.clear();
  bytes += ending_;
  bytes += '\r';
  printer_.write(bytes);
  ++lines_sent_;
}

void PaperWriter::line(std::string_view text) {
  line_ += text;
  end_line();
}

void PaperWriter::empty_lines(int count) {
  for (int i = 0; i < count; ++i) end_line();
}

}  // namespace corklore
