#pragma once
// The shared state every screen takes by reference: one current wine, one set of criteria,
// the control file's settings, the chain-head table and its counters, the mode letter, the
// current field number and terminating key, today's date, the drive and base name, the
// marked list and the viewing history. No globals: the shell owns the one AppState.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/disk.h"
#include "store/chain_heads.h"
#include "store/control_settings.h"
#include "store/wine_file_set.h"
#include "store/wine_record.h"

namespace corklore {

// Numeric bounds that criteria entry leaves beside the criterion texts (single-precision
// values; a single value has its high bound equal to its low bound).
struct RangeBounds {
  double vintage_low = 0, vintage_high = 0;
  double date_low = 0, date_high = 0;  // day numbers
  double price_low = 0, price_high = 0;
  double value_low = 0, value_high = 0;
  double quantity_low = 0, quantity_high = 0;
  double rating_low = 0, rating_high = 0;
  double sweetness_low = 0, sweetness_high = 0;
};

// A criteria record: the 19 criterion texts (entries 1..19; empty = no criterion), the
// bounds, and the breathe-time limit in hours.
struct Criteria {
  std::array<std::string, 20> text;
  RangeBounds bounds;
  double breathe_limit = 0;
};

struct HistoryEntry {
  int wine = 0;  // 0 = empty entry
  int bucket = 0;
};

inline constexpr int kHistorySize = 20;
inline constexpr int kMaxMarked = 50;

struct AppState {
  AppState(Console& c, Disk& d) : console(c), disk(d) {}

  Console& console;
  Disk& disk;

  // The open wine file, its settings and its chain-head table (with the two counters).
  std::unique_ptr<WineFileSet> files;
  ControlSettings control;
  ChainHeads heads;

  std::string drive_prefix;  // "B:"
  std::string base_name;     // "CELLAR"
  std::string today;         // "MM/DD/YY" or empty
  std::string printer_line_ending;  // "" or "\n"

  // The current wine and what the forms work on.
  WineRecord wine;
  char mode = 'S';           // 'A' record mode; 'F' a found wine on show; others criteria mode
  int field_number = 0;      // current field number (upper case below 19)
  Key last_key;              // terminating key of the last entry
  int form_first = 1, form_last = 19;  // 1..19 inventory form, 20..41 tasting form
  bool group_tasting = false;
  RangeBounds bounds;        // left by the latest criteria entry

  Criteria search_criteria;
  Criteria print_criteria;

  std::vector<int> marked;   // at most kMaxMarked wine numbers, in marking order
  std::array<HistoryEntry, kHistorySize + 1> history{};  // entries 1..20, 1 = wine on show

  // The record view's print prompt for the current wine; installed by the shell where printing
  // is built in. Left empty, (P)rint beeps as it does for a wine file without a printer.
  std::function<void(AppState&)> print_current_wine;
};

}  // namespace corklore
