/*
 * Tests finding the program's own directory and replacing the process. A successful exec never
 * returns, so cases that could start a program run in a forked child and are judged by its exit
 * status.
 */
#include "platform/program_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace corklore::test {
namespace {

// Runs `body` in a child process and returns its exit status (or -1 if it did not exit).
template <typename Body>
int exit_status_of_child(Body body) {
  pid_t child = ::fork();
  if (child == 0) {
    // A body that returns, as after a failed exec, ends in status 99, so the child never runs on
    // into the parent's tests.
    body();
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunningProgramDirectory, IsTheAbsoluteDirectoryHoldingThisTestProgram) {
  std::string directory = running_program_directory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory[0], '/');
  struct stat info {};
  // Relies on the test executable being built under this name.
  ASSERT_EQ(::stat((directory + "/corklore_platform_tests").c_str(), &info), 0) << directory;
}

TEST(StartProgramInPlace, ReplacesTheProcessByTheProgramAtTheAbsolutePath) {
  char dir_template[] = "/tmp/corklore-start-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  std::string program = std::string(dir_template) + "/prog";
  {
    // The scope closes the script, and so flushes it, before the child executes it.
    std::ofstream script(program);
    script << "#!/bin/sh\nexit 7\n";
  }
  ::chmod(program.c_str(), 0755);
  EXPECT_EQ(exit_status_of_child([&] { start_program_in_place(program); }), 7);
  std::remove(program.c_str());
  ::rmdir(dir_template);
}

TEST(StartProgramInPlace, NeverSearchesPathOrTheCurrentDirectory) {
  // "true" is on PATH and would exit 0 if it were found there.
  int status = exit_status_of_child([] {
    // Status 3 means refused for the expected reason, 4 any other message.
    std::string why = start_program_in_place("true");
    ::_exit(why.find("not an absolute path") != std::string::npos ? 3 : 4);
  });
  EXPECT_EQ(status, 3);
}

TEST(StartProgramInPlace, MissingProgramComesBackWithTheReason) {
  std::string why = start_program_in_place("/nonexistent/corklore/CRKMAIN");
  EXPECT_NE(why.find("/nonexistent/corklore/CRKMAIN"), std::string::npos) << why;
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

}  // namespace
}  // namespace corklore::test
