/*
 * Maps a drive letter to a directory by building a variable name from the letter and handing it to
 * a lookup function. The lookup is passed in, so the same code runs on the process environment or
 * on a table.
 */
#include "platform/drives.h"

#include <cstdlib>
#include <utility>

#include "base/letters.h"

namespace corklore {

DriveMap::DriveMap(Lookup lookup) : lookup_(std::move(lookup)) {}

DriveMap DriveMap::from_environment() {
  return DriveMap([](const std::string& variable) -> std::optional<std::string> {
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

std::string DriveMap::variable_name(char letter) { return std::string("CORKLORE_DRIVE_") + ascii_upper(letter); }

std::string DriveMap::directory(char letter) const {
  // An empty Lookup counts as an unset variable, because calling an empty std::function would
  // throw.
  std::optional<std::string> mapped = lookup_ ? lookup_(variable_name(letter)) : std::nullopt;
  if (!mapped || mapped->empty()) return ".";
  return *mapped;
}

std::string drive_prefix(char letter) { return std::string(1, ascii_upper(letter)) + ":"; }

}  // namespace corklore
