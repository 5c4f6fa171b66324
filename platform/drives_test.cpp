/*
 * Checks how drive letters become directories and prefixes, mostly through a lookup backed by a
 * fixed table, so that the outcome does not depend on the environment. One test sets and unsets a
 * real variable to cover the environment lookup.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <map>

namespace corklore::test {
namespace {

DriveMap map_of(std::map<std::string, std::string> variables) {
  // Captures the table by value: the lambda lives on in the DriveMap after this function's
  // parameter is gone.
  return DriveMap([variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

TEST(DriveMap, LetterFindsItsOwnVariableInEitherCase) {
  DriveMap drives = map_of({{"CORKLORE_DRIVE_B", "/home/ann/wine"}, {"CORKLORE_DRIVE_C", "/srv/cellar"}});
  struct Case {
    char letter;
    std::string directory;
  } cases[] = {
      {'B', "/home/ann/wine"},
      {'b', "/home/ann/wine"},
      {'C', "/srv/cellar"},
      {'A', "."},  // no variable: the current directory
      {'z', "."},
  };
  for (const Case& c : cases) EXPECT_EQ(drives.directory(c.letter), c.directory) << c.letter;
}

TEST(DriveMap, EmptyVariableMeansTheCurrentDirectory) {
  EXPECT_EQ(map_of({{"CORKLORE_DRIVE_B", ""}}).directory('B'), ".");
}

// Both names come close to CORKLORE_DRIVE_B, so a lookup ignoring case or matching a prefix would
// return /x or /y.
TEST(DriveMap, OnlyTheExactVariableCounts) {
  // A lower-case variable name is a different variable on this platform.
  EXPECT_EQ(map_of({{"CORKLORE_DRIVE_b", "/x"}, {"CORKLORE_DRIVE_BB", "/y"}}).directory('B'), ".");
}

TEST(DriveMap, EnvironmentIsReadWhenTheDriveIsAskedFor) {
  // Made before the variable is set, so a map that copied the environment at construction would
  // fail below.
  DriveMap drives = DriveMap::from_environment();
  ::setenv("CORKLORE_DRIVE_Q", "/tmp/drive-q", 1);
  EXPECT_EQ(drives.directory('q'), "/tmp/drive-q");
  ::unsetenv("CORKLORE_DRIVE_Q");
  EXPECT_EQ(drives.directory('Q'), ".");
}

TEST(DrivePrefix, IsTheCapitalLetterAndAColon) {
  EXPECT_EQ(drive_prefix('b'), "B:");
  EXPECT_EQ(drive_prefix('B'), "B:");
}

}  // namespace
}  // namespace corklore::test
