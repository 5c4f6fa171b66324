#include "tools/set_problems.h"

#include "index/chain_check.h"
#include "store/set_files.h"
#include "store/wine_file_set.h"
#include "tools/record_check.h"

namespace corklore {

std::vector<std::string> set_problems(Disk& disk, const std::string& directory, const std::string& base_name) {
  std::vector<std::string> problems;
  bool files_missing = false;
  for (const auto& p : check_wine_file(disk, directory, base_name)) {
    problems.push_back(p.message);
    files_missing = files_missing || p.kind == ChainProblemKind::MissingFile;
  }
  if (!files_missing) {
    const ControlSettings control = WineFileSet(disk, directory, base_name).read_control();
    for (auto& p : check_records(disk, directory, base_name, control)) problems.push_back(std::move(p));
  }
  // The supplement's files are read only by the reader: a name of them held by a pipe or a
  // device is a problem of the set all the same.
  for (const std::string& name : set_names_not_plain(disk, directory, base_name))
    problems.push_back("the file " + name + " is not a plain file");
  return problems;
}

}  // namespace corklore
