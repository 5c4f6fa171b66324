#pragma once
// What winefile import says about a file: where each problem stands, the values stored
// otherwise than given (grouped by kind, the first few of each, every cut), the columns left
// out, and the file that holds every problem.

#include <ostream>
#include <string>

#include "tools/import.h"

namespace corklore {

// Where a problem stands: "FILE:LINE: column C (NAME): ".
std::string place_in_file(const std::string& shown, const RowProblem& p);

// "capitals and accents", "dates", "amounts", "words for codes", "sentinels", "cut to fit".
std::string_view change_kind_name(ChangeKind kind);

// The changes of the report by kind: a count for each and its first few; every cut, the
// first `cuts_shown` on the screen.
void print_change_groups(const ImportReport& report, const std::string& base, std::ostream& out,
                         std::size_t cuts_shown);

// The lines of a problems file: every problem, then every value cut to fit.
void write_problem_line(std::ostream& out, const std::string& shown, const RowProblem& p);
void write_cut_lines(std::ostream& out, const std::string& shown, const ImportReport& report);

}  // namespace corklore
