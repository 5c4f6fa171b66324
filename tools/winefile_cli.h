#pragma once
// The winefile command line: creates, fills, exports, checks, backs up and restores wine
// file sets.
//
//   winefile create  DIR/BASE --title TEXT [--indexes 1,2,3,4] [--no-printer] [--no-auto-linefeed]
//   winefile import  DIR/BASE FILE.csv [--dry-run] [--keep-numbers]
//   winefile add     DIR/BASE [--COLUMN VALUE ...]
//   winefile export  DIR/BASE [FILE] [--format csv|json|ndjson]
//   winefile check   DIR/BASE
//   winefile rebuild DIR/BASE [--dry-run]
//   winefile backup  DIR/BASE DEST [--force]
//   winefile restore DEST/BASE DIR/BASE [--force]
//   winefile report  ready|value DIR/BASE [OPTIONS]
//   winefile list    DIR/BASE [FILTERS] [OPTIONS]
//   winefile info    DIR/BASE
//   winefile info add DIR/BASE --subject TEXT FILE.txt
//
// Exit status: 0 success; 1 a check found problems or the input was refused (a bad row, a
// damaged set, a set that exists already or is open in another program, no room for more
// wines); 2 bad usage or input that cannot be read (no such set or file, text that is not
// CSV, a disk failure, output that cannot be written, and any error nobody expected: one line
// naming the command line, never an abort).

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/disk.h"

namespace corklore {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;
inline constexpr int kExitUsage = 2;

// Runs one command. `args` are the arguments after the program name; "-" as a CSV file
// name means `in` (import) or `out` (export). Errors go to `err`, prefixed "winefile: ".
// `in_is_terminal`: a person types at `in`, so "add" without options asks field by field.
int run_winefile(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out,
                 std::ostream& err, bool in_is_terminal = false);

// Where a DIR/BASE argument points: the directory ("." when there is none) and the base
// name, without a ".WNA" the user may have added.
struct SetPath {
  std::string directory;
  std::string base_name;
};
SetPath split_set_path(const std::string& argument);

// A DIR/BASE argument that must name a wine file: split, its base name checked and put in
// capitals (start-up types every name so; files made here carry them too, and other spellings
// of an existing set are found whatever their case). Nothing when it names no wine file.
std::optional<SetPath> named_set_path(const std::string& argument);

// named_set_path, refusing a bad name with a usage error of the command's own kind.
template <typename UsageErrorKind>
SetPath checked_set_path(const std::string& argument) {
  if (auto p = named_set_path(argument)) return *std::move(p);
  throw UsageErrorKind("\"" + argument + "\" does not end in a wine file's name (1 to 8 characters)");
}

}  // namespace corklore
