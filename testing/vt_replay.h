#pragma once
// A small replay terminal for tests: applies terminal output bytes to a grid of cells, the way
// a terminal would, so that tests can read back what a user would see. It understands the
// part of the terminal language our programs write (cursor placement and visibility, colours,
// clearing, the alternate screen, keypad and wrap modes, the resize request, BEL) and notes
// everything else as a problem, so that tests also catch output they did not expect.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderer.h"
#include "platform/screen.h"

namespace corklore::test {

struct ReplayColour {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = 0;  // ANSI 0-15 when indexed
  Rgb rgb{0, 0, 0};
  friend bool operator==(const ReplayColour&, const ReplayColour&) = default;
};

struct ReplayCell {
  char32_t glyph = U' ';
  ReplayColour fg;
  ReplayColour bg;
  bool blink = false;
  bool bold = false;
  friend bool operator==(const ReplayCell&, const ReplayCell&) = default;
};

class VtReplay {
 public:
  explicit VtReplay(int rows = Screen::kRows, int cols = Screen::kCols);

  // Applies bytes; a sequence or UTF-8 character cut off at the end is finished by the next call.
  void apply(std::string_view bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const ReplayCell& cell(int row, int col) const;  // 1-based
  std::string row_utf8(int row) const;             // trailing blanks kept
  std::string text_utf8(int row, int col, int length) const;

  // The grid as a PC Screen: glyphs back to CP437, colours back to PC colours (terminal default
  // colours read as 7 on 0). Anything that has no PC form is noted as a problem.
  Screen to_screen();

  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_; }
  bool application_keypad() const { return application_keypad_; }
  bool autowrap() const { return autowrap_; }
  int beeps() const { return beeps_; }
  // Characters written into the grid since the last reset_counters().
  int glyphs_written() const { return glyphs_written_; }
  void reset_counters() { glyphs_written_ = 0; }
  // Window-size requests seen (ESC [ 8 ; rows ; cols t), as {rows, cols}.
  const std::vector<std::pair<int, int>>& resize_requests() const { return resize_requests_; }
  // Every byte or sequence that was not understood, or had no PC form.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void put_glyph(char32_t cp);
  void control(unsigned char b);
  void escape_final(unsigned char b);
  void csi(const std::string& params, unsigned char final_byte);
  void sgr(const std::string& params);
  void private_mode(const std::string& params, bool on);
  void clear(int from_row, int from_col, int to_row, int to_col);
  void problem(std::string what);
  ReplayCell& at(int row, int col);

  enum class State { kGround, kEscape, kCsi, kUtf8 };

  int rows_;
  int cols_;
  std::vector<ReplayCell> cells_;
  // The screen not showing (the normal one while the alternate one shows), and its cursor.
  std::vector<ReplayCell> other_cells_;
  int other_row_ = 1;
  int other_col_ = 1;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  bool alternate_ = false;
  bool application_keypad_ = false;
  bool autowrap_ = true;
  ReplayCell pen_;
  int beeps_ = 0;
  int glyphs_written_ = 0;
  std::vector<std::pair<int, int>> resize_requests_;
  std::vector<std::string> problems_;

  State state_ = State::kGround;
  std::string sequence_;
  char32_t code_point_ = 0;
  int utf8_needed_ = 0;
};

}  // namespace corklore::test
