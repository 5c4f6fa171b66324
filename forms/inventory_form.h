#pragma once
// The inventory form: the screen of a wine's 19 inventory fields, their entry in record mode
// (mode letter 'A': the wine's own values) and in criteria mode (every other letter: search
// or print criteria, with range bounds), the whole-form entry and the line-change loop that
// both forms use, the title line and the numbered choice list.
//
// Everything works on AppState: the current wine (state.wine, fields 1..42), the mode
// letter, the current field number, the form range (form_first..form_last), the group flag,
// today's date and the control settings. Criteria entry leaves the criterion texts in the
// current wine's fields 1..19 and the bounds in state.criteria.bounds. Every entry routine sets
// state.form.last_key (RETURN, ESC or CTRL-Q) and returns it too. Nothing is written to disk.

#include "state/app_state.h"
#include "forms/vocabulary.h"

namespace corklore {

// Clears the screen; frame (rows 1-19, columns 5-74), separators at rows 7 and 13, the title
// line and the numbered labels of fields 1-19.
void draw_inventory_screen(AppState& state);

// Row 1 by mode letter: "A"/"P" "Wine # <n> in File <title>" at column 11; "F" the centred
// "Wine <n> in File <title>"; any other letter "Search for Wines in <title>".
void draw_title_line(AppState& state);

// The current wine's fields 1-18, the sweetness word and the "$" signs of price and value.
void show_inventory_values(Console& console, const WineRecord& wine);

// Cursor to the field's row and entry column; returns the field's length (the editor length).
int position_at_field(Console& console, int field);

// Runs the entry routine of one field (1..41) in the current mode; 20-41 go to the tasting
// form's routines.
Key enter_field(AppState& state, int field);

// Enter field for every field from state.form.first to state.form.last, then the line-change
// loop. ESC moves to the loop early (in record mode only from field 6 on); CTRL-Q returns at
// once, and the caller abandons its work.
Key enter_whole_form(AppState& state);

// "Enter the number of the line to change," until an empty answer (RETURN/ESC, returned as
// such) or CTRL-Q. Numbers outside form_first..form_last ask again.
Key line_change_loop(AppState& state);

// The numbered words of a list from row 22, column 12: "(1)Very Sweet, (2)Sweet, ...";
// four items on row 22 (three for field 32, Balance), the rest on row 23.
void show_choice_list(Console& console, int field, const Vocabulary& words);

}  // namespace corklore
