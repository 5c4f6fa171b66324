#pragma once
// The winefile commands of the history of changes:
//
//   winefile history DIR/BASE [N] [--format text|json]   the changes, newest first
//   winefile history DIR/BASE --prune-before DATE        drops the entries older than DATE
//   winefile drink DIR/BASE N [--bottles K] [--date MM/DD/YY] [--note TEXT]
//   winefile undelete DIR/BASE N [--dry-run]
//   winefile revert DIR/BASE N --to SEQ [--dry-run]
//   winefile report drunk DIR/BASE [--year YYYY]
//
// Exit status as every winefile command's: 0 done, 1 refused (with the reason), 2 bad usage
// or a disk that fails.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

int run_history(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err);
int run_drink(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err);
int run_undelete(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err);
int run_revert(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err);
// `args` start with "report", "drunk".
int run_report_drunk(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err);

// A day typed as MM/DD/YY, M/D/YYYY or YYYY-MM-DD, as the forms store it (MM/DD/YY, years
// 1930-2029); empty when it is no such day.
std::string stored_day(const std::string& typed);

}  // namespace corklore
