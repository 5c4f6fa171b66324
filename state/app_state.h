#pragma once
// The shared state every screen takes by reference, in named parts, so that what a screen
// reads and writes shows in its type. No globals: the shell's loop owns the one AppState, and
// a restart makes a fresh one.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/disk.h"
#include "platform/printer.h"
#include "state/mode_letter.h"
#include "store/chain_heads.h"
#include "store/control_settings.h"
#include "store/record_layout.h"
#include "store/set_lock.h"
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

// The open wine file: its set, the control file's settings, the chain-head table with its two
// counters, and the names its files are built from.
struct OpenCellar {
  // Held from opening the set until the program ends or restarts; declared first so that it
  // is given up only after the files are closed.
  std::unique_ptr<SetLock> lock;
  std::unique_ptr<WineFileSet> files;
  ControlSettings control;
  ChainHeads heads;
  std::string drive_prefix;         // "B:"
  std::string base_name;            // "CELLAR"
  std::string printer_line_ending;  // "" or "\n"

  // Every file of the set closed, the lock still held; files->open() opens them again.
  void close_every_file() {
    if (files) files->close();
  }
};

// The fields of one form, first to last.
struct FormRange {
  int first, last;
  constexpr bool holds(int field) const { return field >= first && field <= last; }
};
inline constexpr FormRange kInventoryForm{1, kInventoryFields};                  // 1..19
inline constexpr FormRange kTastingForm{kInventoryFields + 1, kLabelledFields};  // 20..41

// Where the forms stand: the mode letter, the field being entered, the key that ended the
// last entry, and the fields of the form on show.
struct FormCursor {
  ModeLetter mode = ModeLetter::Search;
  int field_number = 0;  // current field number (upper case below 19)
  Key last_key;          // terminating key of the last entry
  int first = kInventoryForm.first, last = kInventoryForm.last;
  bool group_tasting = false;

  void use(const FormRange& form) {
    first = form.first;
    last = form.last;
  }
  bool on_tasting_form() const { return first >= kTastingForm.first; }
};

// The criteria of the search and of the print runs, and the bounds the latest criteria
// entry left.
struct CriteriaMemory {
  RangeBounds bounds;
  Criteria search;
  Criteria print;
};

// What the search remembers between wines: the viewing history and the marked list.
struct SearchMemory {
  std::vector<int> marked;                               // at most kMaxMarked wine numbers, in marking order
  std::array<HistoryEntry, kHistorySize + 1> history{};  // entries 1..20, 1 = wine on show
};

enum class PrintDestination { Screen, Printer };
enum class PageMode { Continuous, OneWinePerPage };

// The print settings of a run and the page line counter that the layouts add to. One set,
// kept while the program runs; a printer-menu run overwrites what it asks.
struct PrintSettings {
  PrintDestination destination = PrintDestination::Screen;
  bool print_wine_number = false;  // the heading ends "  #" and the wine number
  int page_lines = 0;              // lines counted on the current page

  int layout = 1;  // 1..6, or 8 for a blank tasting form alone
  PageMode page_mode = PageMode::Continuous;
  int lines_per_page = 66;  // at least 1
  bool single_sheets = false;
  bool pause_after_each = false;
  int copies = 1;              // at least 1
  int copy_counter = 1;        // 1 up to copies
  bool print_heading = false;  // "no" each time the printer menu is shown
  int order = 0;               // into kOrderNames: 1..4 an index, 5 Record Number, 6 Marked Records
};

struct AppState {
  AppState(Console& c, Disk& d, Printer& p) : console(c), disk(d), printer(p) {}

  Console& console;
  Disk& disk;
  Printer& printer;

  OpenCellar cellar;
  WineRecord wine;  // the current wine, shared by search, record view, forms and printing
  FormCursor form;
  CriteriaMemory criteria;
  SearchMemory memory;
  PrintSettings print;
  std::string today;  // "MM/DD/YY" or empty
};

}  // namespace corklore
