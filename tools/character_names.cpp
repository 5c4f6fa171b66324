#include "tools/character_names.h"

#include <cstdio>

#include "base/cp437.h"

namespace corklore {

namespace {

// C0 and C1 controls, DEL, and the invisible marks that turn or join text (bidirectional
// overrides among them), which would make the message read otherwise than it is.
bool acts_on_the_terminal(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

std::string code_point_name(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

std::string character_name(char32_t cp) {
  if (acts_on_the_terminal(cp)) return code_point_name(cp);
  std::string quoted = "\"";
  cp437::append_utf8(quoted, cp);
  return quoted + "\" (" + code_point_name(cp) + ")";
}

}  // namespace corklore
