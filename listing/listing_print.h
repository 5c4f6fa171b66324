#pragma once
// A listing page on paper, as one print job: no heading, no page control. A wine's line is
// its number printed as a number (a blank, the digits, a blank) and its text at column 6; a
// four-digit number reaches column 6, so its text goes on at column 6 of the next printed
// line. A group line (Type & Country order) follows an empty line.

#include <string_view>

#include "listing/listing_page.h"
#include "platform/printer.h"

namespace corklore {

// Sends the page and ends the job. A PrinterError passes to the caller; the job is ended
// all the same, so the next one starts clean.
void print_page(Printer& printer, std::string_view line_ending, const ListingPage& page);

}  // namespace corklore
