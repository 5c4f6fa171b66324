#include "forms/field_editor.h"

#include <string>

namespace corklore {

namespace {

constexpr char kDoubleQuote = '"';

void print_asterisks(Console& console, int row, int start, int length) {
  console.locate(row, start);
  console.put_repeated('*', length);
  console.locate(row, start);
}

}  // namespace

FieldEntry edit_field(Console& console, int row, int length, LetterRule rule) {
  const int start = console.col();
  std::string text;
  // The asterisks go where the cursor stands; from then on the editor works on `row`.
  console.put_repeated('*', length);
  console.locate(row, start);

  for (;;) {
    const Key key = console.wait_key();
    if (key == keys::kUntypable) {
      console.beep();
      continue;
    }
    if (key.size() != 1) continue;                         // cursor, function and other two-code keys do nothing
    if (key == keys::kCtrlQ) return {text, keys::kCtrlQ};  // asterisks stay as they are
    const char c = key[0];
    if (c == kDoubleQuote) continue;
    if (key == keys::kEscape || key == keys::kReturn) {
      console.locate(row, start);
      console.print(text);
      // One blank more than the room left: the column just after the field is cleared too.
      console.put_repeated(' ', length - static_cast<int>(text.size()) + 1);
      return {text, key};
    }
    if (key == keys::kBackspace) {
      if (text.size() <= 1) {
        text.clear();
        print_asterisks(console, row, start, length);
      } else {
        text.pop_back();
        const int col = start + static_cast<int>(text.size());
        console.locate(row, col);
        console.put_char('*');
        console.locate(row, col);
      }
      continue;
    }
    std::string stored = stored_form_of_code(static_cast<unsigned char>(c), rule);
    if (stored.empty()) {  // a control character: a field is one line of text
      console.beep();
      continue;
    }
    const int room = length - static_cast<int>(text.size());
    if (room <= 0) continue;  // full: dropped without a sound
    if (static_cast<int>(stored.size()) > room) stored.resize(static_cast<std::size_t>(room));  // ß as S
    console.locate(row, start + static_cast<int>(text.size()));
    for (char s : stored) console.put_char(static_cast<unsigned char>(s));
    text += stored;
  }
}

}  // namespace corklore
