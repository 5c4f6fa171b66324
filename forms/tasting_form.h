#pragma once
// The tasting form (fields 20-41): its screen, the display of a tasting, the entry routines
// of every tasting field with group tastings averaged per field, and the score total that
// also becomes the wine's inventory Rating (field 18). Score labels and maxima come from
// state.cellar.control. Entered through the inventory form's enter_field / enter_whole_form /
// line_change_loop in record mode (ModeLetter::Record) and the form range 20..41; state.form.group_tasting
// chooses single or group entry.

#include <string>

#include "state/app_state.h"
#include "store/wine_record.h"

namespace corklore {

// Clears the screen; frame (rows 1-20, columns 1-78), separators at rows 3, 6, 8, 13, 17, the
// centred wine title, the section titles, the Rating label and the numbered labels 20-41.
void draw_tasting_screen(AppState& state);

// The tasting of the current wine on the drawn screen: date, breathing time, descriptor
// words, aftertaste, comments, score total (nothing for 0) and the scores.
void show_tasting_values(Console& console, const WineRecord& wine);

// Entry routine of one tasting field (20..41); sets and returns state.form.last_key.
Key enter_tasting_field(AppState& state, int field);

// Sum of the numeric values of fields 38-41.
int score_total(const WineRecord& wine);
// The total as text without a leading blank: "12"; "0" for a total of 0 (what the Rating
// receives). The tasting screen and the print layouts show nothing for 0.
std::string score_total_text(const WineRecord& wine);

}  // namespace corklore
