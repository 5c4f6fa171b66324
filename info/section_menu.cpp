#include "info/section_menu.h"

#include <algorithm>

#include "base/number_text.h"
#include "forms/field_editor.h"
#include "kit/screen_kit.h"

namespace corklore {

namespace {

constexpr int kFirstRow = 4;
constexpr int kOneColumnRows = 19;  // rows 4..22, an empty row, the question on row 24

struct MenuLayout {
  int rows;          // rows per column
  int question_row;  // after one empty row, or on the last row when the list reaches row 24
};

MenuLayout layout_for(int n) {
  const int rows = n <= kOneColumnRows ? n : (n + 1) / 2;
  return {rows, std::min(kFirstRow + rows + 1, Screen::kRows)};
}

void list_subjects(Console& console, const std::vector<std::string>& subjects, const MenuLayout& layout) {
  const bool two_columns = static_cast<int>(subjects.size()) > layout.rows;
  for (int i = 0; i < static_cast<int>(subjects.size()); ++i) {
    const int column = i / layout.rows;
    const int left = 1 + 40 * column;
    // A subject is cut where it would run into the next column or off the screen.
    const int room = two_columns && column == 0 ? 30 : Screen::kCols - (left + 9) + 1;
    print_at(console, kFirstRow + i % layout.rows, left, number_as_text(i + 1) + ". ");
    print_at(console, kFirstRow + i % layout.rows, left + 9, subjects[i].substr(0, room));
  }
}

}  // namespace

SectionChoice section_menu(Console& console, std::string_view title, const std::vector<std::string>& subjects,
                           LetterRule letters) {
  const int n = static_cast<int>(subjects.size());
  set_style(console, Style::Normal);
  console.clear_screen();
  console.locate(1, 1);
  centred_line(console, title);
  const MenuLayout layout = layout_for(n);
  set_style(console, Style::Heading);
  print_at(console, 2, 1, std::string(78, ' '));
  if (n > layout.rows) {
    // Two columns: each has its own heading over its numbers and its subjects.
    for (const int left : {1, 41}) {
      print_at(console, 2, left, "Section");
      print_at(console, 2, left + 9, "Subject");
    }
  } else {
    print_at(console, 2, 1, "Section");
    print_at(console, 2, 35, "Subject");
  }
  set_style(console, Style::Normal);

  const int width = static_cast<int>(number_digits(n).size()) + 1;
  for (;;) {
    list_subjects(console, subjects, layout);
    set_style(console, Style::List);
    print_at(console, layout.question_row, 20, "Select a number between 1 and " + number_as_text(n) + ": ");
    console.show_cursor(true);
    const FieldEntry answer = edit_field(console, layout.question_row, width, letters);
    set_style(console, Style::Normal);
    const double value = numeric_value(answer.text);
    if (value >= 1 && value <= n) return SectionChoice{static_cast<int>(value), answer.text};
    console.beep();
  }
}

}  // namespace corklore
