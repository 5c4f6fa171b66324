#pragma once
// What each column of a wine's CSV row (and each option of "winefile add") holds: its width,
// its form and its codes, for the help text and for the questions of an interactive add.

#include <string>
#include <string_view>

namespace corklore {

// The form of field 1..42 in a few words, e.g. "a four-digit year or NV (required)".
std::string column_form(int field);

// The codes a field takes, e.g. "1 Very Sweet, 2 Sweet, ..." ("" for a field without);
// the Color descriptor lists its three colour lists.
std::string column_codes(int field);

// Every column, one block each: name, width, form, and the codes on the lines below,
// wrapped to 79 columns and indented by `indent` blanks.
std::string column_table(int indent);

// The same columns as a table of the manual page (tbl input, from ".TS" to ".TE").
std::string column_table_roff();

}  // namespace corklore
