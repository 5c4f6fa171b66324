#pragma once
// The bin line: one line of at most 79 characters per wine, for layout 6 on paper, for the
// screen output of a bin-listing run, and under the same column headings in the index and bin
// listing:
//   1-4 wine number (left-aligned; its first 4 digits), 6-32 Appellation (27), 35-56 Producer
//   (22), 58-61 Vintage (4), 63-66 Quantity (4), 67-68 " $", 69-74 Price (6), 76-79 Bin # as
//   stored. Fields are padded with blanks or cut; the "$" stands even with no price.

#include <string>

#include "platform/console.h"
#include "store/wine_record.h"

namespace corklore {

class PaperWriter;

std::string bin_line(const WineRecord& wine);

// The column headings as one line of text: "NO." at column 1, "APPELLATION or VARIETAL" at 6,
// "PRODUCER" at 35, "VNT." at 58, "QUA." at 63, "PRICE" at 68, "BIN " at 76.
std::string bin_headings_text();

// On the screen: the headings on the cursor's row from column 1, cursor hidden, in the Inverse
// title style, then the Normal style; the cursor moves to column 1 of the next row.
void show_bin_headings(Console& console);

// On paper: the headings as one printed line and one empty printed line (two lines; the
// caller counts them on the page).
void print_bin_headings(PaperWriter& paper);

}  // namespace corklore
