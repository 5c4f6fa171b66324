/*
 * Sends a page that is already filled to the printer, line by line within one job, without reading
 * any wine.
 */
#include "listing/listing_print.h"

#include "base/number_text.h"
#include "layouts/paper_writer.h"

namespace corklore {

namespace {

constexpr int kTextColumn = 6;

void send_lines(PaperWriter& paper, const ListingPage& page) {
  for (const ListingLine& line : page.lines) {
    if (line.wine == 0) {
      paper.end_line();  // the empty line before a group
      paper.line(line.text);
    } else {
      // For wine 3 the number takes three columns, " 3 ", and blanks fill up to column 6.
      paper.text(number_as_text(line.wine)).at(kTextColumn, line.text).end_line();
    }
  }
}

}  // namespace

void print_page(Printer& printer, std::string_view line_ending, const ListingPage& page) {
  PrintJob job(printer);
  PaperWriter paper(printer, line_ending);
  send_lines(paper, page);
  job.end();
}

}  // namespace corklore
