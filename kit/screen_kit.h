#pragma once
// The drawing and prompting operations every screen is built from.

#include <string_view>

#include "platform/console.h"

namespace corklore {

enum class Style { Normal, Heading, List, Bright, Alert, Prompt, Title, InverseTitle };

// Sets the attribute for what is printed next, by the console's colour mode. The List style
// in monochrome leaves the current colours as they are.
void set_style(Console& console, Style style);

// Clears the screen in Normal, hides the cursor and draws a double-line box from (top, left),
// `height` rows high and 80 - 2*left columns wide. The cursor ends at column 1 below the box.
void frame(Console& console, int top, int left, int height);

// Start column of a centred text of `length` characters: (80 - n) / 2 + 1, halves rounded up.
int centred_column(int length);
// Prints the text centred on the current row, then moves to the next row.
void centred_line(Console& console, std::string_view text);

// With the cursor hidden, 79 blanks on each of n rows from the cursor's row down; the cursor
// is shown again and ends at column 1 of the row below.
void clear_rows(Console& console, int n);
// Prints CP437 text at (row, col) in the current attribute.
void print_at(Console& console, int row, int col, std::string_view text);

// clear_rows from column 1 of `row`: rows row .. row + count - 1 are blanked.
void clear_rows_from(Console& console, int row, int count);

// `count` blanks at (row, col) in the current attribute; the cursor ends after them.
void blank(Console& console, int row, int col, int count);
// 79 blanks on `row`, without moving to a new row.
void blank_row(Console& console, int row);

// Waits for one key; "a".."z" come back as capitals. Nothing is echoed.
Key key_wait(Console& console);

// Waits for one of the single-character keys in `choices` (letters as capitals) and returns
// it; any other key, an extended key included, beeps and the wait goes on.
char single_key_choice(Console& console, std::string_view choices);

// Writes question + "? (Y/N): " at the cursor and waits for Y or N (beeping for any other
// key); the letter is written after the prompt and returned: 'Y' or 'N'.
char yes_no(Console& console, std::string_view question);

// 50 double lines at row 20, columns 21-70 (the tasting form).
void separator_line(Console& console);

// "Press any key to continue: " in the List style at row 14, column 27; waits for a key.
Key any_key_prompt(Console& console);

// Clears the screen, beeps, "There are no wines in this file." on row 1, any-key prompt.
void no_wines_message(Console& console);

// A printer failure: clears the screen, beeps, "The printer is not turned on." centred on row 1
// in the Heading style, the reason (when given) centred on row 2 in the Normal style, any-key
// prompt.
void printer_not_on_message(Console& console, std::string_view reason = {});

// Why a change to the wine file was not made, or what failed after it was made: rows `row` to
// row + 2 (22-24 unless given) cleared, a beep, the line (its first 80 characters, a capital
// first) centred on the first of them in the Heading style, "Press any key to continue: " on
// the last; waits for a key and clears the rows again. The screen above stays as it was.
void disk_change_message(Console& console, std::string_view line, int row = 22);

// Clears the screen, beeps, "Sorry, the <order> Index is not used in this data file.",
// any-key prompt.
void index_not_used_message(Console& console, std::string_view order_name);

}  // namespace corklore
