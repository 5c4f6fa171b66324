/*
 * Covers the choice of the log path and the file log itself. The path cases pass values straight
 * to fault_log_path and leave the environment alone; the file cases write below a temporary
 * directory and read back the text and the permission bits.
 */
#include "platform/fault_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

TEST(FaultLogPath, TheVariableElseTheStateDirectoryOfTheUser) {
  struct Case {
    const char* log;
    const char* state_home;
    const char* home;
    std::string path;
  };
  // The rows run down the order of preference: an empty log name falls through to the state
  // directory, a relative state directory falls through to the home, and with neither usable the
  // path is empty. A trailing slash on either directory must not be doubled.
  const Case cases[] = {
      {"/tmp/x.log", "/s", "/home/ann", "/tmp/x.log"},
      {"logs/x.log", nullptr, nullptr, "logs/x.log"},
      {"", "/s", "/home/ann", "/s/corklore/crkmain.log"},
      {nullptr, "/s/", "/home/ann", "/s/corklore/crkmain.log"},
      {nullptr, "", "/home/ann", "/home/ann/.local/state/corklore/crkmain.log"},
      {nullptr, "relative/state", "/home/ann/", "/home/ann/.local/state/corklore/crkmain.log"},
      {nullptr, nullptr, "/home/ann", "/home/ann/.local/state/corklore/crkmain.log"},
      {nullptr, "relative", nullptr, ""},
      {nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fault_log_path(c.log, c.state_home, c.home), c.path)
        << (c.log ? c.log : "-") << " " << (c.state_home ? c.state_home : "-") << " " << (c.home ? c.home : "-");
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as missing
// lines in the caller.
std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FileFaultLog, AppendsEachReportUnderATimedHeadingMakingItsDirectoriesForTheUserAlone) {
  TempDir dir;
  const std::string path = dir.path() + "/state/corklore/crkmain.log";
  const auto log = make_file_fault_log(path, "CRKMAIN 9.9");
  log->record("unexpected error: one\n");
  log->record("unexpected error: two");  // ended for it
  const std::string text = read(path);
  std::istringstream lines(text);
  std::string heading, line;
  for (const char* report : {"unexpected error: one", "unexpected error: two"}) {
    ASSERT_TRUE(std::getline(lines, heading));
    // Only the century is checked, as the time comes from the real clock.
    EXPECT_TRUE(heading.starts_with("== 20")) << heading;
    // The Z closing the time is matched together with the program name, which pins their order and
    // the single space between them.
    EXPECT_TRUE(heading.find("Z CRKMAIN 9.9 (process ") != std::string::npos) << heading;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, report);
  }
  // Nothing may follow the second report: a newline added to the first, which already had one,
  // would have left a blank line.
  EXPECT_FALSE(std::getline(lines, line));

  struct stat info {};
  ASSERT_EQ(::stat((dir.path() + "/state").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(FileFaultLog, ALogThatCannotBeWrittenIsPassedOver) {
  TempDir dir;
  std::ofstream(dir.path() + "/plain") << "a file, not a directory";
  // Three ways to fail: a plain file where a directory is needed, a directory in place of the log,
  // and the empty path, which returns before touching the disk.
  for (const std::string& path : {dir.path() + "/plain/crkmain.log", dir.path(), std::string()})
    make_file_fault_log(path, "CRKMAIN")->record("unexpected error: lost\n");  // no throw, no crash
  EXPECT_EQ(read(dir.path() + "/plain"), "a file, not a directory");
}

}  // namespace
}  // namespace corklore::test
