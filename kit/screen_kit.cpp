/*
 * Maps named styles to screen colours and builds boxes, cleared rows, key prompts and full-screen
 * messages out of a few console calls. The current colours and the cursor position live in the
 * console and are shared by every function here, so set_style has to come before the printing it
 * should affect, and locate before text with a fixed place. Keys are read through key_wait, which
 * single_key_choice and any_key_prompt build on.
 */
#include "kit/screen_kit.h"

#include <string>

#include "base/cp437.h"
#include "base/letters.h"
#include "base/number_text.h"

namespace corklore {

namespace {

// One attribute pair per mode. A foreground of 16..31 blinks (colour - 16). `keep_in_mono`
// marks the List style, which leaves the current colours alone on a monochrome screen.
struct StyleColours {
  int colour_fg, colour_bg;
  int mono_fg, mono_bg;
  bool keep_in_mono = false;
};

// The braces fill colour_fg, colour_bg, mono_fg, mono_bg in that order. Alert is 20 on 7 in
// colour, a blinking 4 (20 - 16), and 31 on 0 in monochrome, a blinking 15. List's monochrome 0, 0
// is a filler that set_style never applies, because its fifth value is true.
constexpr StyleColours colours_of(Style style) {
  switch (style) {
    case Style::Normal: return {15, 1, 7, 0};
    case Style::Heading: return {14, 1, 0, 7};
    case Style::List: return {14, 1, 0, 0, true};
    case Style::Bright: return {15, 1, 15, 0};
    case Style::Alert: return {20, 7, 31, 0};
    case Style::Prompt: return {14, 1, 7, 0};
    case Style::Title: return {4, 7, 15, 0};
    case Style::InverseTitle: return {4, 7, 0, 7};
  }
  // Reached only by a value outside the enumerators; it repeats the Normal colours.
  return {15, 1, 7, 0};
}

void put_run(Console& console, unsigned char code, int count) { console.put_repeated(code, count); }

}  // namespace

void set_style(Console& console, Style style) {
  const StyleColours c = colours_of(style);
  if (console.colour_mode) {
    console.set_colors(c.colour_fg, c.colour_bg);
  } else if (!c.keep_in_mono) {
    console.set_colors(c.mono_fg, c.mono_bg);
  }
}

void frame(Console& console, int top, int left, int height) {
  set_style(console, Style::Normal);
  console.clear_screen();
  console.show_cursor(false);
  // The box leaves about the same margin on both sides: left = 15 gives a width of 50 and a right
  // edge at column 64. With top = 4 and height = 14 the bottom edge is row 17.
  const int width = 80 - 2 * left;
  const int right = left + width - 1;
  const int bottom = top + height - 1;

  console.locate(top, left);
  console.put_char(cp437::kDoubleTopLeft);
  put_run(console, cp437::kDoubleHorizontal, width - 2);
  console.put_char(cp437::kDoubleTopRight);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    console.locate(row, left);
    console.put_char(cp437::kDoubleVertical);
    console.locate(row, right);
    console.put_char(cp437::kDoubleVertical);
  }
  console.locate(bottom, left);
  console.put_char(cp437::kDoubleBottomLeft);
  put_run(console, cp437::kDoubleHorizontal, width - 2);
  console.put_char(cp437::kDoubleBottomRight);
  console.locate(bottom + 1, 1);
}

// Dividing by 2.0 keeps the half that the rounding needs: length 9 gives 35.5 + 1 = 36.5, so
// column 37, where integer division would give 36.
int centred_column(int length) { return round_half_up((80 - length) / 2.0 + 1); }

void centred_line(Console& console, std::string_view text) {
  const int col = centred_column(static_cast<int>(text.size()));
  // Text longer than the row gives a column below 1, for example 84 characters give -1; such text
  // starts at column 1 instead.
  console.locate(console.row(), col < 1 ? 1 : col);
  console.print(text);
  console.newline();
}

void clear_rows(Console& console, int n) {
  console.show_cursor(false);
  const int first = console.row();
  int row = first;
  // Both limits count: from row 24 with n = 5 only rows 24 and 25 are blanked, and the loop ends
  // with row at 26.
  for (int i = 0; i < n && row <= Screen::kRows; ++i, ++row) {
    console.locate(row, 1);
    put_run(console, ' ', 79);
  }
  console.locate(row, 1);  // clamps to the last row when the clearing reached it
  console.show_cursor(true);
}

void print_at(Console& console, int row, int col, std::string_view text) {
  console.locate(row, col);
  console.print(text);
}

void clear_rows_from(Console& console, int row, int count) {
  console.locate(row, 1);
  clear_rows(console, count);
}

void blank(Console& console, int row, int col, int count) {
  console.locate(row, col);
  put_run(console, ' ', count);
}

void blank_row(Console& console, int row) { blank(console, row, 1, 79); }

Key key_wait(Console& console) {
  Key key = console.wait_key();
  // Only one-character keys are changed; a longer key is an extended one, and altering its bytes
  // would turn it into another key.
  if (key.size() == 1) key[0] = ascii_upper(key[0]);
  return key;
}

char single_key_choice(Console& console, std::string_view choices) {
  for (;;) {
    const Key key = key_wait(console);
    // The size test keeps an extended key from matching through its first byte. Letters in
    // `choices` must be capitals, since key_wait has already raised the typed one, and with empty
    // `choices` the loop would never end.
    if (key.size() == 1 && choices.find(key[0]) != std::string_view::npos) return key[0];
    console.beep();
  }
}

char yes_no(Console& console, std::string_view question) {
  console.print(question);
  console.print("? (Y/N): ");
  const char answer = single_key_choice(console, "YN");
  // A single char has no terminator, so the view is given its length of 1.
  console.print(std::string_view(&answer, 1));
  return answer;
}

void separator_line(Console& console) {
  console.locate(20, 21);
  put_run(console, cp437::kDoubleHorizontal, 50);
}

Key any_key_prompt(Console& console) {
  set_style(console, Style::List);
  console.locate(14, 27);
  console.print("Press any key to continue: ");
  Key key = key_wait(console);
  set_style(console, Style::Normal);
  return key;
}

void no_wines_message(Console& console) {
  console.clear_screen();
  console.beep();
  console.locate(1, 1);
  console.print("There are no wines in this file.");
  console.newline();
  any_key_prompt(console);
}

void printer_not_on_message(Console& console, std::string_view reason) {
  set_style(console, Style::Normal);
  console.clear_screen();
  console.beep();
  set_style(console, Style::Heading);
  console.locate(1, 1);
  centred_line(console, "The printer is not turned on.");
  // Normal has to return before the prompt as well as the reason: in monochrome List keeps the
  // current colours, so the prompt would otherwise appear in Heading's 0 on 7.
  set_style(console, Style::Normal);
  if (!reason.empty()) {
    // The reason comes from the system or a command in UTF-8; the screen shows CP437, where
    // every byte is a glyph.
    const std::string shown = cp437::from_utf8(reason);
    console.locate(2, 1);
    centred_line(console, std::string_view(shown).substr(0, Screen::kCols));
  }
  any_key_prompt(console);
}

void disk_change_message(Console& console, std::string_view line, int row) {
  // Cut only after the conversion, so that 80 counts screen columns and not UTF-8 bytes, and no
  // multi-byte character is split.
  std::string shown = cp437::from_utf8(line).substr(0, Screen::kCols);
  if (!shown.empty() && shown[0] >= 'a' && shown[0] <= 'z') shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
  set_style(console, Style::Normal);
  clear_rows_from(console, row, 3);
  console.beep();
  set_style(console, Style::Heading);
  console.locate(row, 1);
  centred_line(console, shown);
  // No Normal comes in between here, so in monochrome this prompt keeps the 0 on 7 of the heading
  // line.
  set_style(console, Style::List);
  console.locate(row + 2, 27);
  console.print("Press any key to continue: ");
  key_wait(console);
  // Set before the clearing, because the blanks are written in the current colours and would
  // otherwise leave coloured rows behind.
  set_style(console, Style::Normal);
  clear_rows_from(console, row, 3);
}

void index_not_used_message(Console& console, std::string_view order_name) {
  console.clear_screen();
  console.beep();
  console.locate(1, 1);
  console.print("Sorry, the ");
  console.print(order_name);
  console.print(" Index is not used in this data file.");
  console.newline();
  any_key_prompt(console);
}

}  // namespace corklore
