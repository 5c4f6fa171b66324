#pragma once
// The menu of a sectioned text's subjects, shared by the instructions and the supplementary
// information: the title on row 1, the numbered subjects from row 4, and a number asked for
// until it names a section.

#include <string>
#include <string_view>
#include <vector>

#include "base/letters.h"
#include "platform/console.h"

namespace corklore {

struct SectionChoice {
  int number = 0;     // 1..n; n is the way back
  std::string typed;  // the answer as typed: "02" names the file ending in .W02
};

// Shows the menu and reads answers until one has a value from 1 to the number of subjects.
// Up to 19 subjects stand one per row; more are listed in two columns, so that every one of
// the 42 a menu may hold is on the screen.
SectionChoice section_menu(Console& console, std::string_view title, const std::vector<std::string>& subjects,
                           LetterRule letters);

}  // namespace corklore
