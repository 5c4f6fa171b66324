#pragma once
// The one routine through which the user types text: asterisks show the room, the text
// comes back with the key that ended it (RETURN, ESC or CTRL-Q).

#include <string>

#include "platform/console.h"

namespace corklore {

struct FieldEntry {
  std::string text;
  Key terminator;  // keys::kReturn, keys::kEscape or keys::kCtrlQ
};

// Letters become capitals while the current field number is below 19.
constexpr bool upper_case_for_field(int field_number) { return field_number < 19; }

// Edits a field of at most `length` characters starting at the cursor's column on `row`.
FieldEntry edit_field(Console& console, int row, int length, bool upper_case);

}  // namespace corklore
