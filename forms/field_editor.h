#pragma once
// The one routine through which the user types text: asterisks show the room, the text
// comes back with the key that ended it (RETURN, ESC or CTRL-Q).

#include <string>

#include "base/letters.h"
#include "platform/console.h"

namespace corklore {

struct FieldEntry {
  std::string text;
  Key terminator;  // keys::kReturn, keys::kEscape or keys::kCtrlQ
};

// Edits a field of at most `length` characters starting at the cursor's column on `row`.
// Each typed character shows and is kept in the form `rule` stores it (letter_rule_for_field
// of the current field number: capitals below field 19, plain capitals in fields 1-6). A
// control character, or a character no field can hold, is refused with a beep.
FieldEntry edit_field(Console& console, int row, int length, LetterRule rule);

}  // namespace corklore
