#pragma once
// A wine read from disk made ready for showing, matching and printing: empty-field marks
// removed and the six key fields without their trailing blanks.

#include <string>
#include <string_view>

#include "store/wine_file_set.h"
#include "store/wine_record.h"

namespace corklore {

// Trailing blanks removed one at a time from the right, but never the last character: a
// text of blanks only keeps a single blank; an empty text stays empty.
std::string trim_key_field(std::string_view stored);

// Fields 1..19 that begin with "\" become empty; fields 1..6 lose their trailing blanks.
// Fields 7..19 keep theirs (matching tests them blank-padded).
void prepare_inventory_fields(WineRecord& wine);

// Fields 1..6 lose their trailing blanks again (after a save, which padded them).
void trim_key_fields(WineRecord& wine);

// Reads inventory record n into `wine` (status, links, fields 1..19) and prepares it.
// One record read. wine.number becomes n.
void prepare_wine(WineFileSet& files, int n, WineRecord& wine);
// Field f (1..19), or all 19, of the inventory record `files` read last, prepared as above,
// into `wine` (after files.read_header: the search tests a candidate on the fields its
// criteria name and prepares the rest only for a wine it shows).
void prepare_stored_field(const WineFileSet& files, int f, WineRecord& wine);
void prepare_stored_fields(const WineFileSet& files, WineRecord& wine);
// Field f (1..19) from its stored bytes, prepared as above.
void prepare_field(std::string_view stored, int f, WineRecord& wine);
// A key field (1..6) as stored, prepared as above: what the search tests of it.
std::string_view prepared_key_field(std::string_view stored);

// Reads the tasting record of wine.number into fields 20..42; fields 20..41 that begin
// with "\" become empty (the colour code, field 42, is kept as stored).
void read_prepared_tasting(WineFileSet& files, WineRecord& wine);

}  // namespace corklore
