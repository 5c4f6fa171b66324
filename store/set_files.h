#pragma once
// The files of one wine file set as a directory holds them: BASE.WNA, .W, .WA, .WPO, .WAV,
// .W0 and the supplement sections .W1, .W2, ..., the history of changes .WH, whatever their case; and the temporary files
// the program makes beside them while it changes the set.

#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

// True for a suffix of a set's file: ".WNA", ".W", ".WA", ".WPO", ".WAV", ".WH", or ".W" and digits
// (the supplement index and sections), compared without regard to case.
bool is_set_suffix(const std::string& suffix);

// The family a file's name belongs to: the stem and suffix of a set's file (CELLAR + .W3), of
// its journal (CELLAR + .WJ), or of the temporary files made beside them (CELLAR.W3.part,
// .CELLAR.W3.new). nullopt for a name of no family.
struct FamilyName {
  std::string stem;
  std::string suffix;
  bool set_file = false;  // a file of the set itself, no journal or temporary file
};
std::optional<FamilyName> family_of(const std::string& name);

// The files of the set `base_name` in `directory` as they are named there, sorted.
std::vector<std::string> set_file_names(Disk& disk, const std::string& directory, const std::string& base_name);

// The names of the set's family held by something that is no plain file (a directory, a named
// pipe, a device), sorted: nothing can read them as the set's files.
std::vector<std::string> set_names_not_plain(Disk& disk, const std::string& directory, const std::string& base_name);

// The program's own temporary files of the set left in `directory`: a set file's name with
// ".part" after it (a copy on its way in), or with "." before and ".new" after it (a text
// file on its way in), sorted.
std::vector<std::string> set_temporary_names(Disk& disk, const std::string& directory, const std::string& base_name);

}  // namespace corklore
