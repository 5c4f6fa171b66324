#include "forms/field_editor.h"

#include <string>

namespace corklore {

namespace {

constexpr char kDoubleQuote = '"';

void print_asterisks(Console& console, int row, int start, int length) {
  console.locate(row, start);
  for (int i = 0; i < length; ++i) console.put_char('*');
  console.locate(row, start);
}

}  // namespace

FieldEntry edit_field(Console& console, int row, int length, bool upper_case) {
  const int start = console.col();
  std::string text;
  // The asterisks go where the cursor stands; from then on the editor works on `row`.
  for (int i = 0; i < length; ++i) console.put_char('*');
  console.locate(row, start);

  for (;;) {
    const Key key = console.wait_key();
    if (key.size() != 1) continue;  // cursor, function and other two-code keys do nothing
    if (key == keys::kCtrlQ) return {text, keys::kCtrlQ};  // asterisks stay as they are
    char c = key[0];
    if (c == kDoubleQuote) continue;
    if (key == keys::kEscape || key == keys::kReturn) {
      console.locate(row, start);
      console.print(text);
      // One blank more than the room left: the column just after the field is cleared too.
      for (int i = 0; i < length - static_cast<int>(text.size()) + 1; ++i) console.put_char(' ');
      return {text, key};
    }
    if (upper_case && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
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
    if (static_cast<int>(text.size()) >= length) continue;  // full: dropped without a sound
    console.locate(row, start + static_cast<int>(text.size()));
    console.put_char(static_cast<unsigned char>(c));
    text.push_back(c);
  }
}

}  // namespace corklore
