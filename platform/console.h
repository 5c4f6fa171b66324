#pragma once
// The one thing screens draw on and read from: a Screen, a keyboard, a beep and the colour mode.
// Output works like the PC's: a cursor, a current attribute, text printed at the cursor.

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/keys.h"
#include "platform/screen.h"

namespace corklore {

class Console {
 public:
  virtual ~Console() = default;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // --- output (pure data; rendered by the back end when it waits for a key) ---
  void locate(int row, int col);
  int row() const { return screen_.cursor_row; }
  int col() const { return screen_.cursor_col; }
  void set_attr(Attr a) { attr_ = a; }
  void set_colors(int foreground, int background) { attr_ = Attr::of(foreground, background); }
  Attr attr() const { return attr_; }
  // Prints CP437 text at the cursor in the current attribute; the cursor moves past it.
  // Text running past column 80 continues on the next row; nothing ever scrolls.
  void print(std::string_view cp437_text);
  void put_char(unsigned char code);
  // `count` of one character at the cursor, as put_char would put them one by one.
  void put_repeated(unsigned char code, int count);
  // Column 1 of the next row (the last row stays the last row).
  void newline();
  void show_cursor(bool visible) { screen_.cursor_visible = visible; }
  // Fills the screen with blanks in the current attribute; cursor to row 1, column 1.
  void clear_screen();

  // Colour or monochrome, chosen at start-up; the styles read it.
  bool colour_mode = true;

  // --- input ---
  // Waits without limit for one key (the screen is brought up to date first).
  virtual Key wait_key() = 0;
  // A key if one has been pressed, without waiting.
  virtual std::optional<Key> poll_key() = 0;
  virtual void beep() = 0;
  // Bring the visible screen up to date now (for animations).
  virtual void present() = 0;
  virtual void pause(std::chrono::milliseconds how_long) = 0;

 protected:
  Screen screen_;
  Attr attr_ = Attr::of(7, 0);

 private:
  template <class PutRun>
  void advance(std::size_t count, PutRun put_run);
};

}  // namespace corklore
