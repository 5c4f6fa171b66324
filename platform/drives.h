#pragma once
// Drive letters of the PC stand-in. Drive L is the directory named by the environment
// variable CORKLORE_DRIVE_L (CORKLORE_DRIVE_B=/home/ann/wine); a letter without its variable
// is the current directory. Whether the directory can be read is found out when it is used:
// listing or opening in a missing or unreadable directory is a DiskError, a drive that cannot
// be read.

#include <functional>
#include <optional>
#include <string>

namespace corklore {

class DriveMap {
 public:
  // Looks up one variable; nullopt when it is not set.
  using Lookup = std::function<std::optional<std::string>(const std::string& variable)>;

  explicit DriveMap(Lookup lookup);
  // Reads the process environment, each time a drive is asked for.
  static DriveMap from_environment();

  // The directory of drive `letter` (either case). An unset or empty variable gives ".".
  std::string directory(char letter) const;

  // "CORKLORE_DRIVE_B" for 'b' or 'B'.
  static std::string variable_name(char letter);

 private:
  Lookup lookup_;
};

// "B:" for 'b' or 'B'.
std::string drive_prefix(char letter);

}  // namespace corklore
