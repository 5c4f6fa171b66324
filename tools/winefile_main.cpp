// winefile: creates, imports, exports and checks wine file sets from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "tools/winefile_cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto disk = corklore::make_real_disk();
  return corklore::run_winefile(args, *disk, std::cin, std::cout, std::cerr);
}
