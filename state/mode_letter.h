#pragma once
// The mode letter: which activity is under way. The forms are in record mode under Record
// and in criteria mode under every other letter; the title line of the inventory form and
// the page check of a printer-menu run read it too.

namespace corklore {

enum class ModeLetter : char {
  Search = 'S',     // main menu 1; also while a found wine is shown
  Print = 'P',      // main menu 2, the printer menu and a layout printed by its runs
  Listing = 'I',    // main menu 3
  Other = 'X',      // main menu 4 to 7
  Record = 'A',     // an edit cycle: the forms change the wine's own values
  FoundWine = 'F',  // the inventory form of a found wine is drawn or printed
  Saving = 'E',     // an edited wine is being saved
};

// The layout menu leaves the digit of the chosen entry (1..7) as the mode letter.
constexpr ModeLetter layout_choice_mode(int choice) { return static_cast<ModeLetter>('0' + choice); }

// Sets the mode letter for the life of the scope and gives the old one back on every way
// out, an exception included.
class ScopedMode {
 public:
  ScopedMode(ModeLetter& mode, ModeLetter during) : mode_(mode), saved_(mode) { mode_ = during; }
  ~ScopedMode() { mode_ = saved_; }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;

 private:
  ModeLetter& mode_;
  ModeLetter saved_;
};

}  // namespace corklore
