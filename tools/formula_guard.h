#pragma once
// Exported files are opened in spreadsheet programs, which take a cell beginning with "=",
// "+", "-" or "@" (or a tab or a carriage return) for a formula and run it. Export writes such
// a value with a "'" before it, which those programs show as text and do not store; import
// takes that mark off again, so that an export imported gives back exactly the same values.
//
// The rule, exact both ways: a value made of any number of "'" and then a formula character
// gets one "'" more on export; a value of one or more "'" and then a formula character loses
// one on import. Every other value passes unchanged.

#include <string>

namespace corklore {

// True for the first characters a spreadsheet takes for the start of a formula.
bool starts_formula(char c);

// The value as export writes it.
std::string guarded_cell(std::string value);

// The value as import takes it from a cell that export may have guarded.
void take_off_guard(std::string& value);

}  // namespace corklore
