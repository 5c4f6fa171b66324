#pragma once
// Key scripts for screen tests: each character of the text is one key, except
//   '|' RETURN   '~' ESC   '^' CTRL-Q   '<' BACKSPACE

#include <string_view>

#include "platform/keys.h"
#include "testing/test_console.h"

namespace corklore::test {

inline void script(TestConsole& console, std::string_view keys) {
  for (char c : keys) {
    switch (c) {
      case '|': console.key(keys::kReturn); break;
      case '~': console.key(keys::kEscape); break;
      case '^': console.key(keys::kCtrlQ); break;
      case '<': console.key(keys::kBackspace); break;
      default: console.key(Key(1, c)); break;
    }
  }
}

}  // namespace corklore::test
