// winefile_man_page TEMPLATE PAGE: writes winefile's manual page from its template, the line
// "@COLUMN_TABLE@" replaced by the CSV column table made from the vocabularies and the line
// "@COUNTRY_TABLE@" by the short forms of country names, so that the page and "winefile
// --help" cannot tell them differently. Run by the build.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/app_mapping.h"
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
    } else if (line == "@COUNTRY_TABLE@") {
      // One row of the table a line: the full name, a tab, the short form.
      std::istringstream table(corklore::short_country_table());
      for (std::string row; std::getline(table, row);) {
        const auto gap = row.find("  ");
        const auto short_form = row.find_first_not_of(' ', gap);
        page << row.substr(0, gap) << "\t" << row.substr(short_form) << "\n";
      }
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
