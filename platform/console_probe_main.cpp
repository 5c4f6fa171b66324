// console_probe: a test aid for the terminal back end. Draws a frame, a few styled cells and
// the glyphs of the control codes, then shows every key it reads as hex on row 10 (and the
// keys so far on row 11). 'q' ends it with status 0; 't' throws an exception; 'T' calls
// std::terminate; 'b' beeps; 'p' pauses half a second; 'w' polls for a key as a walk does
// (row 12).

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/cp437.h"
#include "platform/terminal_console.h"

namespace corklore {
namespace {

std::string hex_of(const Key& key) {
  std::string out;
  for (unsigned char c : key) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X", c);
    if (!out.empty()) out += ' ';
    out += two;
  }
  return out;
}

void draw(Console& c) {
  c.set_colors(15, 1);
  c.clear_screen();
  c.show_cursor(false);
  c.locate(1, 1);
  c.put_char(cp437::kDoubleTopLeft);
  for (int i = 0; i < 78; ++i) c.put_char(cp437::kDoubleHorizontal);
  c.put_char(cp437::kDoubleTopRight);
  for (int row = 2; row <= 24; ++row) {
    c.locate(row, 1);
    c.put_char(cp437::kDoubleVertical);
    c.locate(row, 80);
    c.put_char(cp437::kDoubleVertical);
  }
  c.locate(25, 1);
  c.put_char(cp437::kDoubleBottomLeft);
  for (int i = 0; i < 78; ++i) c.put_char(cp437::kDoubleHorizontal);
  c.put_char(cp437::kDoubleBottomRight);

  c.locate(2, 3);
  c.print("CONSOLE PROBE: press keys; q ends");
  c.locate(4, 3);
  c.set_colors(14, 1);
  c.print("Heading");
  c.set_colors(20, 7);
  c.locate(4, 12);
  c.print("Alert");
  c.set_colors(4, 7);
  c.locate(4, 19);
  c.print("Title");
  c.set_colors(7, 0);
  c.locate(4, 26);
  c.print("Mono");
  c.set_colors(15, 1);
  c.locate(6, 3);
  c.print("Control glyphs: ");
  for (int code = 1; code < 32; ++code) c.put_char(static_cast<unsigned char>(code));
  c.put_char(127);
  c.locate(10, 3);
  c.print("Key: ");
}

int probe(Console& c) {
  draw(c);
  std::string history;
  for (;;) {
    c.locate(10, 8);
    c.show_cursor(true);
    Key key = c.wait_key();
    c.locate(10, 8);
    c.print(hex_of(key) + "      ");
    history += (history.empty() ? "" : ",") + hex_of(key);
    if (history.size() > 70) history.erase(0, history.size() - 70);
    c.locate(11, 3);
    c.print(history);
    if (key == "q") return 0;
    if (key == "t") throw std::runtime_error("the probe was asked to fail");
    if (key == "T") std::terminate();
    if (key == "b") c.beep();
    if (key == "p") c.pause(std::chrono::milliseconds(500));
    if (key == "w") {
      // As a walk does: poll the keyboard again and again, the screen unchanged, until a key.
      c.locate(12, 3);
      c.print("WALKING      ");
      c.present();
      std::optional<Key> polled;
      while (!(polled = c.poll_key())) {}
      c.locate(12, 3);
      c.print("POLLED " + hex_of(*polled));
    }
  }
}

}  // namespace
}  // namespace corklore

int main() { return corklore::run_on_terminal(corklore::probe); }
