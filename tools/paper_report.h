#pragma once
// A report on paper: pages of a given length, each beginning with a heading line (the wine
// file's title, the report, the date, "Page n of m") and an empty line, each filled with empty
// lines to its end, so that no line runs past a page and the next job begins on a new page.

#include <string>
#include <vector>

#include "platform/printer.h"

namespace corklore {

inline constexpr int kPaperWidth = 80;
inline constexpr int kDefaultPageLines = 66;
inline constexpr int kLeastPageLines = 3;  // the heading, its empty line, one line of the report

// `body` and `title` are code page 437; `date` as it is to be printed. Every page has
// exactly `page_lines` lines (at least kLeastPageLines).
std::vector<std::string> paper_pages(const std::vector<std::string>& body, const std::string& title,
                                     const std::string& report, const std::string& date, int page_lines);

// Prints `lines` as one job: each line, then a line feed when the printer does not feed the
// paper itself, then a carriage return. A failure is a PrinterError.
void print_job(Printer& printer, const std::vector<std::string>& lines, bool auto_line_feed);

}  // namespace corklore
