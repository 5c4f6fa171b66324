// winefile: creates, imports, exports, checks, backs up and restores wine file sets from the
// command line.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "tools/winefile_cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto disk = corklore::make_real_disk();
  const int status = corklore::run_winefile(args, *disk, std::cin, std::cout, std::cerr, ::isatty(0) == 1);
  std::cout.flush();
  if (!std::cout && status == corklore::kExitOk) {
    std::cerr << "winefile: cannot write the standard output\n";
    return corklore::kExitUsage;
  }
  return status;
}
