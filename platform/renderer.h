#pragma once
// Turns Screens into the bytes a terminal needs to show them.
//
// The renderer remembers what the terminal shows (the last Screen it drew, the terminal's
// current colours and cursor position), so an update sends only the cells that changed,
// cursor moves, colour changes and the cursor's place and visibility. Every character goes out
// as the UTF-8 of its CP437 glyph, so no byte of screen data is ever a control byte: the only
// control sequences in the output are the renderer's own.
//
// Colours: the PC palette exactly (24-bit SGR) when the terminal supports it, otherwise the
// 16 ANSI colours; PC blink is SGR 5.

#include <optional>
#include <string>

#include "platform/screen.h"

namespace corklore {

enum class ColourDepth { kSixteen, kTrueColour };

// The standard PC text palette as RGB, index 0-15.
struct Rgb {
  int r, g, b;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};
Rgb pc_palette(int colour);

// The ANSI colour number (0-7, add 8 for the bright half) that shows PC colour 0-15:
// the PC counts blue-green-red, ANSI red-green-blue.
int ansi_colour_of(int pc_colour);

class Renderer {
 public:
  explicit Renderer(ColourDepth depth = ColourDepth::kSixteen) : depth_(depth) {}

  // Bytes that bring the terminal from what it shows to `wanted`: only what changed. The first
  // update, and the first after invalidate(), draws the whole screen. When `wanted` carries the
  // cells stamp of the Screen drawn last and the same cursor, nothing is compared and nothing
  // is sent.
  std::string update(const Screen& wanted);
  // The same bytes appended to `out`: a caller that keeps its buffer from frame to frame
  // allocates nothing per frame.
  void update(const Screen& wanted, std::string& out);

  // Bytes that draw the whole of `wanted` whatever the terminal showed before (the terminal is
  // cleared first, so a window larger than 80x25 shows nothing but the screen at its top left).
  std::string redraw(const Screen& wanted);
  void redraw(const Screen& wanted, std::string& out);

  // The terminal's contents are no longer known (resized, or written by someone else).
  void invalidate() { known_ = false; }

  ColourDepth depth() const { return depth_; }

 private:
  void draw_row_changes(int row, const Screen& wanted, std::string& out);
  void draw_cells(int row, int first, int last, const Screen& wanted, std::string& out);
  void move_to(int row, int col, std::string& out);
  void set_attr(Attr attr, std::string& out);
  void place_cursor(const Screen& wanted, std::string& out);

  ColourDepth depth_;
  bool known_ = false;
  Screen shown_;
  // The terminal's current colours, when known.
  std::optional<Attr> sgr_;
  // Where the terminal's cursor is (0: not known) and whether it is showing.
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_showing_ = true;
};

}  // namespace corklore
