/*
 * Lays out one wine as a fixed-width text line and prints the matching column headings on screen
 * or paper. One heading table feeds both outputs, so a heading moved there moves in both, while
 * the widths in the bin line must be changed by hand to stay under it.
 */
#include "layouts/bin_line.h"

#include <string_view>

#include "kit/screen_kit.h"
#include "layouts/paper_writer.h"

namespace corklore {

namespace {

std::string fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

struct Heading {
  int col;
  std::string_view text;
};
constexpr Heading kHeadings[] = {
    {1, "NO."},  {6, "APPELLATION or VARIETAL"}, {35, "PRODUCER"}, {58, "VNT."}, {63, "QUA."}, {68, "PRICE"},
    {76, "BIN "}};

}  // namespace

std::string bin_line(const WineRecord& wine) {
  return fitted(std::to_string(wine.number), 4) + " " + fitted(wine[1], 27) + "  " + fitted(wine[2], 22) + " " +
         fitted(wine[3], 4) + " " + fitted(wine[11], 4) + " $" + fitted(wine[9], 6) + " " + wine[12];
}

std::string bin_headings_text() {
  std::string line;
  for (const Heading& h : kHeadings) {
    // Pads up to the column before the heading. The table must run left to right without overlaps,
    // because a resize below the present length would cut the text already there.
    line.resize(static_cast<std::size_t>(h.col - 1), ' ');
    line += h.text;
  }
  return line;
}

void show_bin_headings(Console& console) {
  console.show_cursor(false);
  set_style(console, Style::InverseTitle);
  // Printed as one text, so the blanks between the headings carry the style too.
  print_at(console, console.row(), 1, bin_headings_text());
  set_style(console, Style::Normal);
  console.newline();
}

void print_bin_headings(PaperWriter& paper) {
  for (const Heading& h : kHeadings) paper.at(h.col, h.text);
  paper.end_line();
  paper.empty_lines(1);
}

}  // namespace corklore
