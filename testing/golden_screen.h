#pragma once
// Golden screens: a whole screen as text, compared with a file checked in beside this header.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/screen.h"

namespace corklore::test {

// Golden screens: 25 rows of text (UTF-8), 25 rows of attribute letters, then the cursor.
//   N 15 on 1   Y 14 on 1   T 4 on 7            (colour screen)
//   w 7 on 0    B 15 on 0   R 0 on 7            (monochrome screen)
inline char attr_letter(Attr a) {
  switch (a.byte) {
    case 0x1F: return 'N';
    case 0x1E: return 'Y';
    case 0x74: return 'T';
    case 0x07: return 'w';
    case 0x0F: return 'B';
    case 0x70: return 'R';
    default: return '?';
  }
}

inline std::string golden_text(const Screen& screen) {
  std::ostringstream out;
  out << "# text\n";
  for (int r = 1; r <= Screen::kRows; ++r) out << screen.row_utf8(r) << "\n";
  out << "# attributes: N 15 on 1, Y 14 on 1, T 4 on 7, w 7 on 0, B 15 on 0, R 0 on 7\n";
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) out << attr_letter(screen.at(r, c).attr);
    out << "\n";
  }
  out << "# cursor " << screen.cursor_row << " " << screen.cursor_col << " "
      << (screen.cursor_visible ? "shown" : "hidden") << "\n";
  return out.str();
}

inline std::filesystem::path golden_dir() { return std::filesystem::path(__FILE__).parent_path() / "golden"; }

// The stored golden screen, or "" when missing. With CORKLORE_WRITE_GOLDEN set the screen is
// written instead, for review before it is checked in.
inline std::string golden(const std::string& name, const Screen& screen) {
  const std::filesystem::path path = golden_dir() / name;
  if (std::getenv("CORKLORE_WRITE_GOLDEN")) { std::ofstream(path) << golden_text(screen); }
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace corklore::test
