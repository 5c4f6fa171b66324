/*
 * Lays out report lines as pages of equal length, each under a heading and a blank line, and sends
 * finished lines to a printer as one job. Lines carry no line ends until print_job adds them.
 */
#include "tools/paper_report.h"

#include <algorithm>

#include "tools/text_columns.h"

namespace corklore {

namespace {

std::string heading(const std::string& title, const std::string& report, const std::string& date, int page, int pages) {
  const std::string right = date + "  Page " + std::to_string(page) + " of " + std::to_string(pages);
  const std::size_t width = kPaperWidth - 1;
  std::string line(width, ' ');
  const std::size_t centre = (width - std::min(width, report.size())) / 2;
  // The three parts are set in place only if at least two spaces remain on both sides of the
  // report name.
  if (title.size() + 2 <= centre && centre + report.size() + 2 <= width - right.size()) {
    line.replace(0, title.size(), title);
    line.replace(centre, report.size(), report);
    line.replace(width - right.size(), right.size(), right);
    return trimmed_line(line);
  }
  // A long title gives way to the report and the page number.
  const std::size_t room = width > report.size() + right.size() + 4 ? width - report.size() - right.size() - 4 : 0;
  return trimmed_line(left_in(title, std::min(room, title.size())) + "  " + report + "  " + right).substr(0, width);
}

}  // namespace

std::vector<std::string> paper_pages(const std::vector<std::string>& body, const std::string& title,
                                     const std::string& report, const std::string& date, int page_lines) {
  page_lines = std::max(page_lines, kLeastPageLines);
  const std::size_t per_page = static_cast<std::size_t>(page_lines - 2);
  // Rounds up, so 59 lines at 58 a page make 2 pages; an empty body still gets one page with its
  // heading.
  const int pages = std::max<int>(1, static_cast<int>((body.size() + per_page - 1) / per_page));
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(pages * page_lines));
  for (int p = 0; p < pages; ++p) {
    out.push_back(heading(title, report, date, p + 1, pages));
    out.emplace_back();
    const std::size_t first = static_cast<std::size_t>(p) * per_page;
    // The last page is filled up with empty lines, so the next heading would fall at the top of a
    // sheet.
    for (std::size_t i = first; i < first + per_page; ++i) out.push_back(i < body.size() ? body[i] : std::string());
  }
  return out;
}

void print_job(Printer& printer, const std::vector<std::string>& lines, bool auto_line_feed) {
  // With automatic line feed the printer adds its own after a carriage return; sending one too
  // would double the spacing.
  const std::string ending = auto_line_feed ? "\r" : "\n\r";
  PrintJob job(printer);
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += ending;
    // Sent in pieces of a little over 16 KB, so a long report is not held twice in memory.
    if (bytes.size() > 16384) printer.write(bytes), bytes.clear();
  }
  if (!bytes.empty()) printer.write(bytes);
  job.end();
}

}  // namespace corklore
