#pragma once
// One page of the index and bin listing: up to 21 lines read along an index order, and the
// walk that carries on from page to page and starts the order again after its last wine.

#include <string>
#include <vector>

#include "index/walk.h"
#include "state/app_state.h"

namespace corklore {

// A line of the page: a wine's line, or (wine 0) a group line of the Type & Country order.
struct ListingLine {
  std::string text;
  int wine = 0;
};

inline constexpr int kPageLines = 20;  // counted lines; a group line at the 20th makes 21

struct ListingPage {
  std::vector<ListingLine> lines;
};

// Where the listing stands in index 1..4: the walk, and the next wine to list (0 when the
// order is exhausted; Forward then starts it again from its first wine).
struct ListingWalk {
  int index = 0;
  WalkState walk;
  int next = 0;
};

// The walk at the first wine of `index`; its `next` is 0 when no bucket holds a wine.
ListingWalk start_listing_walk(const OpenCellar& cellar, int index);

// Reads wines from walk.next on and fills a page: a wine whose status digit is 0 takes no
// line; in the Type & Country order a group line comes before the first wine of the page and
// before every wine whose type, country or region differs from the group above it. The page
// ends after 20 counted lines or with the order. One inventory record read per wine passed.
ListingPage fill_page(OpenCellar& cellar, ListingWalk& walk);

// The page on the screen: the column headings on row 1, then one row per line (a wine's
// number at column 1 and its text at column 6; a group line from column 1 in the Heading
// style).
void show_page(Console& console, const ListingPage& page);

}  // namespace corklore
