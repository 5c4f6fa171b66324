#pragma once
// The console on a real terminal: the Screen rendered by diff into UTF-8 and SGR, the keyboard
// decoded from the terminal's input bytes. The terminal is put into raw mode on the alternate
// screen and left exactly as it was found on every way out: normal end, exception,
// std::terminate, exit(), and SIGTERM, SIGHUP, SIGINT or SIGQUIT sent from outside.
//
// Only one TerminalConsole can be open at a time (there is one terminal, and the signal
// handlers that restore it must find it).

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace corklore {

// No usable terminal: the message says why, in words for the user.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The choices the environment makes for the terminal.
struct TerminalSettings {
  std::int64_t escape_timeout_ms = KeyDecoder::kDefaultEscapeTimeoutMs;
  ColourDepth colour = ColourDepth::kSixteen;
};

// COLORTERM "truecolor" or "24bit" announces exact colours; ESCDELAY, when it is a number of
// milliseconds, sets the ESC timeout (anything else keeps the default). Null means unset.
TerminalSettings terminal_settings(const char* colorterm, const char* escdelay);

// Why this is no terminal to draw on (input or output redirected, TERM unset or "dumb"),
// or nothing when it will do.
std::optional<std::string> why_no_terminal(bool input_is_terminal, bool output_is_terminal, const char* term);

// A message for the terminal as plain text: control characters, C1 controls and bytes that
// are not UTF-8 become '?', so a message quoting outside text (a file name, say) cannot send
// the terminal an escape sequence. Line feeds and tabs stay.
std::string safe_for_terminal(std::string_view text);

// The notice shown while the window is smaller than 80x25.
inline constexpr std::string_view kWindowTooSmall = "Corklore needs a window of at least 80 columns by 25 rows.";

// The notice for a window of `rows` by `cols`, its lines broken between words to fit the width
// (a word longer than a whole line is cut), separated by CR LF.
std::string too_small_notice(int rows, int cols);

class TerminalConsole : public Console {
 public:
  // Opens the terminal on standard input and output. Throws TerminalUnavailable.
  static std::unique_ptr<TerminalConsole> open();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  Key wait_key() override;
  std::optional<Key> poll_key() override;
  void beep() override;
  void present() override;
  void pause(std::chrono::milliseconds how_long) override;

  // Leaves the terminal as it was found (the destructor does this too). Nothing more may be
  // drawn afterwards. Do this before starting another program in place of this one.
  void restore();

 private:
  TerminalConsole(int input, int output, const termios& saved, TerminalSettings settings);

  void render(std::string_view then);
  void write_all(std::string_view bytes);
  // Waits up to `timeout_ms` (-1: no limit) for input or a resize; feeds what arrives to the
  // decoder (or drops it, with `discard`). Returns true if a resize is waiting to be taken.
  bool wait_for_input(int timeout_ms, bool discard);
  // Sleeps in the read of the terminal until input comes, or a resize or a continue wakes it;
  // feeds what arrives to the decoder.
  void read_keys();
  void take_input(std::string_view bytes, bool discard);
  // Waits up to `timeout_ms` for a resize, leaving input alone; true if one came (not taken).
  bool wait_for_resize(int timeout_ms);
  bool take_resize();
  void fit_window();
  void show_too_small_notice(int rows, int cols);
  [[noreturn]] void hang_up();

  int input_;
  int output_;
  KeyDecoder decoder_;
  Renderer renderer_;
  // The bytes of the frame being sent, kept between frames for its room.
  std::string frame_bytes_;
  std::deque<Key> keys_;
  // The keys of one read, kept for its room.
  std::vector<Key> decoded_;
  bool restored_ = false;
  // The window must be measured before the next frame (at the start, and after every resize).
  bool measure_ = true;
  // The resize request has been sent since the window last fitted.
  bool asked_to_grow_ = false;
  // When poll_key last looked at the input (milliseconds of the steady clock).
  std::int64_t last_poll_ms_ = -1;
  // Waiting for a key sleeps in the read itself, not in poll() before it.
  bool sleep_in_read_ = false;
};

// Runs `program` on the terminal: opens it (when that fails, prints why on standard error and
// returns 1), runs the program, restores the terminal and returns the program's status. An
// exception escaping the program is reported on standard error after the terminal is
// restored, with status 2. Every message begins with `program_name` and a colon, when one
// is given, as the messages of any program in a terminal do.
int run_on_terminal(const std::function<int(Console&)>& program, std::string_view program_name = "");

}  // namespace corklore
