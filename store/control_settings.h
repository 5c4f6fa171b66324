#pragma once
// The settings a wine file's control file (base.WNA) holds, lines 1..14:
//   1      title, printer flag, line-feed flag        CELLAR,Y,N
//   2-5    index switch 1..4, one integer per line    " 1 "
//   6-9    score label, maximum points                Appearance (0 - 4):, 4
//   10     total maximum points                       " 20 "
//   11     notice holder (empty: no notice screen)
//   12     notice year text
//   13-14  two further text lines, kept, not used
// Integers are written with a blank before and after; lines end with CR LF.

#include <array>
#include <string>
#include <string_view>

namespace corklore {

// The longest title the control file's first line holds for the screens.
inline constexpr int kMaxTitleLength = 20;

struct ControlSettings {
  std::string title;
  char printer_flag = 'Y';                        // 'Y' a printer is attached
  char line_feed_flag = 'Y';                      // 'N' the program sends a line feed after each printed line
  std::array<int, 5> index_on = {0, 1, 1, 1, 1};  // index 1..4: 1 on, 0 off
  // The built-in score scheme, used before a control file is read.
  std::array<std::string, 5> score_label = {"", "Appearance", "Bouquet", "Taste", "Overall Quality"};
  std::array<int, 5> score_max = {0, 4, 5, 6, 5};
  int total_max = 20;
  std::array<std::string, 4> notice_line;  // lines 11..14 as read (empty when absent)

  bool index_is_on(int index) const { return index_on[index] != 0; }
  // The title as the screens and the paper show it: a damaged, longer one is cut at the
  // longest a title can be, so it never runs over what is drawn beside it. The stored title
  // stays as it is.
  std::string_view shown_title() const { return std::string_view(title).substr(0, kMaxTitleLength); }
  // The two flags as every part of the program reads them: only "N" (or a hand-typed "n")
  // says no; a flag that is anything else says yes, as the setup screen shows it.
  bool has_printer() const { return !says_no(printer_flag); }
  bool has_auto_line_feed() const { return !says_no(line_feed_flag); }
  const std::string& notice_holder() const { return notice_line[0]; }
  const std::string& notice_year() const { return notice_line[1]; }
  // What follows the text of every printed line: a line feed for a printer that does not feed
  // the paper itself (flag N), else nothing.
  std::string printer_line_ending() const { return std::string(has_auto_line_feed() ? 0 : 1, '\n'); }

 private:
  static bool says_no(char flag) { return flag == 'N' || flag == 'n'; }
};

}  // namespace corklore
