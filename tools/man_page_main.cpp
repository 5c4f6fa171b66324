// winefile_man_page TEMPLATE PAGE: writes winefile's manual page from its template, the line
// "@COLUMN_TABLE@" replaced by the CSV column table made from the vocabularies, so that the
// page and "winefile --help" cannot tell the columns differently. Run by the build.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/column_help.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: winefile_man_page TEMPLATE PAGE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "winefile_man_page: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::ostringstream page;
  std::string line;
  bool placed = false;
  while (std::getline(in, line)) {
    if (line == "@COLUMN_TABLE@") {
      page << corklore::column_table_roff();
      placed = true;
    } else {
      page << line << "\n";
    }
  }
  if (!placed) {
    std::cerr << "winefile_man_page: " << argv[1] << " has no @COLUMN_TABLE@ line\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  out << page.str();
  out.close();
  if (!out) {
    std::cerr << "winefile_man_page: cannot write " << argv[2] << "\n";
    return 2;
  }
  return 0;
}
