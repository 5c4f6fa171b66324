#pragma once
// winefile info: the supplementary information of a wine file.
//
//   winefile info DIR/BASE                                 lists the sections
//   winefile info add DIR/BASE --subject TEXT FILE.txt     adds a section ("-": standard input)

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

// `args` start with "info". Exit status as every winefile command's: 0 done; 1 refused (a
// text or subject that cannot be stored, a full menu, a damaged index, a section file missing
// from the list); 2 bad usage, no such wine file, a file that cannot be read or written.
int run_info(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace corklore
