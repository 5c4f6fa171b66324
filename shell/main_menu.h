#pragma once
// The main menu: the hub every function starts from and returns to.

#include <functional>
#include <string>
#include <string_view>

#include "state/app_state.h"
#include "state/destination.h"

namespace corklore {

// Whether a destination has a routine in this build. A choice that leads nowhere yet beeps
// like a wrong key and the menu waits again.
using DestinationOffered = std::function<bool(Destination)>;

// Where choice 1..7 leads: search, printer menu, listing, supplementary information,
// instructions, printer setup, exit screen.
Destination main_menu_destination(int choice);

// Row 1: "FILE: " + title + " ---- " + the number of wines as a number + " WINES", and the
// column it starts at: (60 - (title length + length of the number with its leading blank))
// / 2, halves rounded up (never left of column 1).
std::string main_menu_header(std::string_view title, int wines);
int main_menu_header_column(std::string_view title, int wines);

// Draws the menu, reads a choice and returns where it leads. On the way out the mode letter
// is set from "SPIXXXX" by the choice and the last key text is emptied.
Next main_menu(AppState& state, const DestinationOffered& offered);

}  // namespace corklore
