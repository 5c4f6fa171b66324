#pragma once
// Characters named in winefile's messages: the code point, and the character itself in quotes
// where showing it cannot act on the terminal.

#include <string>

namespace corklore {

// "U+20AC".
std::string code_point_name(char32_t cp);

// "\"€\" (U+20AC)" for a character that shows; "U+0007" alone for a control character or
// one that changes how the text around it is laid out, which the terminal would act on.
std::string character_name(char32_t cp);

}  // namespace corklore
