/*
 * Cuts a section file into pages, shows a page until a valid key is pressed, and prints one. The
 * reader holds the whole file in memory with the index of the next line, so each page carries on
 * from the one before. A page holds copies of its lines, so it can be shown or printed repeatedly
 * without moving the reader.
 */
#include "info/section_pages.h"

#include "kit/screen_kit.h"
#include "layouts/paper_writer.h"

namespace corklore {

namespace {
constexpr int kTextColumn = 5;
constexpr int kTextWidth = Screen::kCols - kTextColumn + 1;
}  // namespace

SectionReader::SectionReader(Disk& disk, std::string directory, std::string name)
    : disk_(disk), directory_(std::move(directory)), name_(std::move(name)) {
  open();
}

void SectionReader::open() {
  lines_ = disk_.read_lines(directory_, name_);
  next_ = 0;
}

Page SectionReader::read_page() {
  Page page;
  // An empty file has no line to index, so it counts as ended at once.
  bool at_end = lines_.empty();
  for (std::string& line : page) {
    if (at_end) break;
    const std::string& read = lines_[next_++];
    // The line after which the file has no more data is never shown.
    if (next_ == lines_.size()) {
      // With 22 lines, the first page takes 21 and the second stays blank, since it meets only the
      // last line.
      at_end = true;
      break;
    }
    line = read;
  }
  if (at_end) open();
  return page;
}

char page_display(Console& console, std::string_view subject, const Page& page) {
  set_style(console, Style::Normal);
  console.clear_screen();
  set_style(console, Style::Heading);
  blank_row(console, 1);
  console.locate(1, 1);
  centred_line(console, subject.substr(0, Screen::kCols));
  set_style(console, Style::Normal);
  for (int i = 0; i < kPageLines; ++i)
    print_at(console, 2 + i, kTextColumn, std::string_view(page[i]).substr(0, kTextWidth));

  for (;;) {
    // Set again on each pass, because the style goes back to Normal after every key.
    set_style(console, Style::Heading);
    blank_row(console, 23);
    print_at(console, 23, 21, "(P)rint, (F)orward, (M)enu: ");
    console.show_cursor(true);
    const Key key = key_wait(console);
    set_style(console, Style::Normal);
    if (key == "P" || key == "F" || key == "M") return key[0];
    console.beep();
  }
}

void print_page(Printer& printer, std::string_view line_ending, const Page& page) {
  // A failure hands over what was printed of the page; it is the caller's to report.
  PrintJob job(printer);
  PaperWriter paper(printer, line_ending);
  for (const std::string& line : page) {
    if (!line.empty()) paper.at(kTextColumn, line);
    paper.end_line();
  }
  job.end();
}

}  // namespace corklore
