#pragma once
// Turns the bytes a terminal sends for the keyboard into PC key texts.
//
// Plain keys arrive as themselves (control characters included, so CTRL-Q, CTRL-S and
// CTRL-C are ordinary keys); Backspace (127 or 8) becomes 8 and Enter 13, whether it comes as
// a carriage return or, from the keypad of some terminals, a line feed. The escape
// sequences that terminals send for the cursor block, the editing keys and F1-F10 become a
// zero followed by the PC scan code; the numeric keypad in application mode gives its digits.
// Typed characters that code page 437 has become their CP437 codes; any other character (and a
// glyph that stands for a control code) is the key keys::kUntypable, which the field editor
// refuses with a beep.
// Keys with a modifier come as the PC reports them: Alt with a letter, digit or punctuation
// key (ESC and the character) is zero and that key's scan code, never the character itself;
// the extended keys with Shift, Ctrl or Alt held (the modifier field of xterm's sequences,
// rxvt's forms) are zero and the scan code the PC gives that combination, so a program that
// does not expect them treats them as any other wrong key. Sequences we do not know are
// dropped whole, so none of their bytes ever turns up as a key.
//
// The decoder never reads a clock: the caller passes the time with every call. An ESC that
// has waited `escape_timeout_ms` without a byte following it is the Escape key; an unfinished
// sequence that waits that long is dropped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace corklore {

class KeyDecoder {
 public:
  static constexpr std::int64_t kDefaultEscapeTimeoutMs = 50;

  explicit KeyDecoder(std::int64_t escape_timeout_ms = kDefaultEscapeTimeoutMs);

  // The keys completed by `bytes`, read at `now_ms`. If an ESC or partial sequence had already
  // waited out its timeout before these bytes came, it is settled first.
  std::vector<Key> feed(std::string_view bytes, std::int64_t now_ms);
  // The same keys appended to `out` (a caller that keeps it allocates nothing per key).
  void feed(std::string_view bytes, std::int64_t now_ms, std::vector<Key>& out);

  // Settles what is pending if it has waited at least the timeout by `now_ms`:
  // a lone ESC becomes the Escape key, anything else unfinished is dropped.
  std::vector<Key> on_timeout(std::int64_t now_ms);

  // When on_timeout would settle what is pending (absolute time), or nothing if all is settled.
  std::optional<std::int64_t> deadline_ms() const;
  bool pending() const { return state_ != State::kGround; }

  std::int64_t escape_timeout_ms() const { return timeout_ms_; }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8, kDiscard };

  void step(unsigned char byte, std::vector<Key>& out);
  void ground(unsigned char byte, std::vector<Key>& out);
  void utf8_continue(unsigned char byte, std::vector<Key>& out);
  void finish_csi(unsigned char final_byte, std::vector<Key>& out);
  void finish_ss3(unsigned char final_byte, std::vector<Key>& out);
  void settle_timeout(std::vector<Key>& out);
  void reset();

  std::int64_t timeout_ms_;
  State state_ = State::kGround;
  std::int64_t last_byte_ms_ = 0;
  // Parameter and intermediate bytes of the sequence under way (after ESC [ or ESC O).
  std::string sequence_;
  // The UTF-8 character under way.
  char32_t code_point_ = 0;
  int utf8_needed_ = 0;
  int utf8_length_ = 0;
  // The character under way followed an ESC: it is an Alt combination and is dropped.
  bool after_escape_ = false;
};

}  // namespace corklore
