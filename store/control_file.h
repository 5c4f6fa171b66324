#pragma once
// The control file's text: 14 lines (see control_settings.h), values on a line separated by
// commas. On reading, a value runs to the next comma or the line end with its leading blanks
// skipped; a number is decimal digits (an optional minus sign) with blanks around them
// ignored. Integers are written with a sign position before and one blank after: 4 -> " 4 ".

#include <string>
#include <string_view>
#include <vector>

#include "store/control_settings.h"

namespace corklore {

// The values of one line: "CELLAR, Y,N" -> {"CELLAR", "Y", "N"}; "" -> {""}.
std::vector<std::string> split_control_values(std::string_view line);

// A control-file integer: " 20 " -> 20, "-3" -> -3. Anything else (no digits, other characters,
// too large) is a DiskError: the file cannot be read.
int parse_control_integer(std::string_view value);

// An integer as the control file holds it: 4 -> " 4 ", -3 -> "-3 ".
std::string format_control_integer(int value);

// Settings from the lines of a control file. Lines 11..14 are optional one by one, but a file
// ending before line 11, a line 1 without both flags, a score line without its points or a
// number that cannot be read is a DiskError.
ControlSettings parse_control_lines(const std::vector<std::string>& lines);

// The 14 lines that hold `settings` (notice lines as held, empty lines when empty).
std::vector<std::string> format_control_lines(const ControlSettings& settings);

}  // namespace corklore
