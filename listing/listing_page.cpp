/*
 * Builds listing pages in memory and draws them. The walk keeps the next wine between calls, so
 * each fill_page goes on where the one before stopped, while show_page reads no records and can
 * repeat a page at will.
 */
#include "listing/listing_page.h"

#include <optional>

#include "kit/screen_kit.h"
#include "layouts/bin_line.h"
#include "listing/listing_line.h"

namespace corklore {

namespace {

constexpr int kTypeAndCountry = 3;
constexpr int kTextColumn = 6;

}  // namespace

ListingWalk start_listing_walk(const OpenCellar& cellar, int index) {
  ListingWalk listing;
  listing.index = index;
  listing.walk = whole_index_walk(index, cellar.files->inventory_record_count());
  listing.next = first_wine(listing.walk, cellar.heads);
  return listing;
}

ListingPage fill_page(OpenCellar& cellar, ListingWalk& listing) {
  const WineFileSet::Operation page_walk(*cellar.files);  // the data disk checked once, not per wine
  ListingPage page;
  // The first wine of every page gets a group line, whatever group the page before ended in.
  std::optional<ListingGroup> group;
  WineRecord wine;
  while (listing.next != 0) {
    const int number = listing.next;
    cellar.files->read_wine(number, wine);
    // Must come before the status test: a skipped wine would otherwise be read again forever.
    listing.next = next_wine(listing.walk, cellar.heads, number, wine.next[listing.index]);
    if (wine.status == 0) continue;

    remove_empty_marks(wine);
    if (listing.index == kTypeAndCountry) {
      const ListingGroup own = listing_group_of(wine);
      // An empty optional equals no group, so the first wine listed always differs.
      if (group != own) {
        page.lines.push_back({group_line_text(own), 0});
        group = own;
      }
    }
    page.lines.push_back({listing_line_text(wine), number});
    // Tested only after a wine's line, so a group line never ends a page: with 19 lines, a group
    // line makes 20 and its wine 21.
    if (static_cast<int>(page.lines.size()) >= kPageLines) break;
  }
  return page;
}

void show_page(Console& console, const ListingPage& page) {
  console.locate(1, 1);
  show_bin_headings(console);
  int row = 2;
  for (const ListingLine& line : page.lines) {
    if (line.wine == 0) {
      set_style(console, Style::Heading);
      print_at(console, row, 1, line.text);
      set_style(console, Style::Normal);
    } else {
      print_at(console, row, 1, std::to_string(line.wine));
      print_at(console, row, kTextColumn, line.text);
    }
    ++row;
  }
}

}  // namespace corklore
