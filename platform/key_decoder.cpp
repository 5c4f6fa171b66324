#include "platform/key_decoder.h"

#include <charconv>

#include "base/cp437.h"

namespace corklore {
namespace {

constexpr unsigned char kEsc = 0x1B;
// Longest parameter text we keep; anything longer is no key of ours and is discarded.
constexpr std::size_t kMaxSequence = 16;

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }

// Numeric parameters of a sequence: "1;5" -> {1, 5}; an empty field counts as absent (0).
// Returns false for anything but digits and semicolons (private markers such as '?' or '<').
bool parse_parameters(std::string_view text, std::vector<int>& out) {
  out.clear();
  if (text.empty()) return true;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(';', start);
    std::string_view field = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
    int value = 0;
    if (!field.empty()) {
      auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (ec != std::errc() || ptr != field.data() + field.size()) return false;
    }
    out.push_back(value);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// Extended keys come without modifiers only: "1" or "1;1" in front of a letter, or a single
// number in front of '~'. A modifier field of 2 or more (Shift, Alt, Ctrl) drops the key.
bool unmodified(const std::vector<int>& p, std::size_t modifier_at) {
  return p.size() <= modifier_at || p[modifier_at] <= 1;
}

std::optional<Key> cursor_block_key(unsigned char final_byte) {
  switch (final_byte) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'P': return keys::function_key(1);
    case 'Q': return keys::function_key(2);
    case 'R': return keys::function_key(3);
    case 'S': return keys::function_key(4);
    default: return std::nullopt;
  }
}

// ESC [ n ~ as the VT220-style terminals, screen/tmux, rxvt and the Linux console send it.
std::optional<Key> tilde_key(int n) {
  switch (n) {
    case 1: case 7: return keys::kHome;  // 7: rxvt
    case 2: return keys::kInsert;
    case 3: return keys::kDelete;
    case 4: case 8: return keys::kEnd;   // 8: rxvt
    case 5: return keys::kPageUp;
    case 6: return keys::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return keys::function_key(n - 10);
    case 17: case 18: case 19: case 20: case 21: return keys::function_key(n - 11);
    default: return std::nullopt;
  }
}

// The numeric keypad in application mode: ESC O and a letter.
std::optional<Key> keypad_key(unsigned char final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y') return Key(1, static_cast<char>('0' + (final_byte - 'p')));
  switch (final_byte) {
    case 'M': return keys::kReturn;
    case 'j': return Key("*");
    case 'k': return Key("+");
    case 'l': return Key(",");
    case 'm': return Key("-");
    case 'n': return Key(".");
    case 'o': return Key("/");
    case 'X': return Key("=");
    default: return std::nullopt;
  }
}

// A typed character as the key of its CP437 code. Glyphs that stand for the control codes
// (the smileys, arrows and the like) are dropped: a pasted ◄ must not act as CTRL-Q.
std::optional<Key> character_key(char32_t cp) {
  auto code = cp437::from_unicode(cp);
  if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
  return Key(1, static_cast<char>(*code));
}

}  // namespace

KeyDecoder::KeyDecoder(std::int64_t escape_timeout_ms)
    : timeout_ms_(escape_timeout_ms < 0 ? 0 : escape_timeout_ms) {}

void KeyDecoder::reset() {
  state_ = State::kGround;
  sequence_.clear();
  utf8_needed_ = 0;
  after_escape_ = false;
}

std::optional<std::int64_t> KeyDecoder::deadline_ms() const {
  if (state_ == State::kGround) return std::nullopt;
  return last_byte_ms_ + timeout_ms_;
}

void KeyDecoder::settle_timeout(std::vector<Key>& out) {
  if (state_ == State::kEscape) out.push_back(keys::kEscape);
  reset();  // an unfinished sequence or character is dropped
}

std::vector<Key> KeyDecoder::on_timeout(std::int64_t now_ms) {
  std::vector<Key> out;
  if (state_ != State::kGround && now_ms - last_byte_ms_ >= timeout_ms_) settle_timeout(out);
  return out;
}

std::vector<Key> KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
  std::vector<Key> out;
  if (bytes.empty()) return out;
  if (state_ != State::kGround && now_ms - last_byte_ms_ >= timeout_ms_) settle_timeout(out);
  for (unsigned char b : bytes) step(b, out);
  last_byte_ms_ = now_ms;
  return out;
}

void KeyDecoder::step(unsigned char b, std::vector<Key>& out) {
  switch (state_) {
    case State::kGround:
      ground(b, out);
      return;

    case State::kEscape:
      if (b == '[') { state_ = State::kCsi; return; }
      if (b == 'O') { state_ = State::kSs3; return; }
      if (is_control(b)) {
        // ESC, then a control key: the ESC stood alone. A second ESC starts afresh.
        out.push_back(keys::kEscape);
        reset();
        ground(b, out);
        return;
      }
      if (b < 0x80) { reset(); return; }  // Alt + a character: dropped
      reset();
      after_escape_ = true;  // Alt + a non-ASCII character: dropped once it is complete
      ground(b, out);
      return;

    case State::kCsi:
      if (sequence_.empty() && b == '[') { state_ = State::kLinuxFunction; return; }
      [[fallthrough]];
    case State::kSs3:
      if (is_parameter(b) || is_intermediate(b)) {
        // rxvt ends Shift-modified keys with '$' right after the number: a final byte there.
        if (b == '$' && state_ == State::kCsi && !sequence_.empty() && sequence_.back() >= '0' &&
            sequence_.back() <= '9') {
          reset();
          return;
        }
        sequence_ += static_cast<char>(b);
        if (sequence_.size() > kMaxSequence) {
          sequence_.clear();
          state_ = State::kDiscard;
        }
        return;
      }
      if (is_final(b)) {
        if (state_ == State::kCsi) finish_csi(b, out);
        else finish_ss3(b, out);
        return;
      }
      // A control byte or a byte above ASCII breaks the sequence off: it is dropped and the
      // byte counts on its own.
      reset();
      ground(b, out);
      return;

    case State::kLinuxFunction:
      if (b >= 'A' && b <= 'E') {
        out.push_back(keys::function_key(b - 'A' + 1));
        reset();
        return;
      }
      if (is_final(b)) { reset(); return; }
      if (is_parameter(b) || is_intermediate(b)) { state_ = State::kDiscard; return; }
      reset();
      ground(b, out);
      return;

    case State::kDiscard:
      if (is_final(b)) { reset(); return; }
      if (is_parameter(b) || is_intermediate(b)) return;
      reset();
      ground(b, out);
      return;

    case State::kUtf8:
      utf8_continue(b, out);
      return;
  }
}

void KeyDecoder::ground(unsigned char b, std::vector<Key>& out) {
  if (b == kEsc) { state_ = State::kEscape; return; }
  if (b == 0x00) { out.push_back(keys::extended(3)); return; }  // CTRL-@, as the PC reports it
  if (b == 0x7F || b == 0x08) { out.push_back(keys::kBackspace); return; }
  // Some terminals send the keypad's Enter as a line feed (tmux in numeric keypad mode does):
  // it is the PC's Enter all the same.
  if (b == '\n') { out.push_back(keys::kReturn); return; }
  if (b < 0x80) {
    bool drop = after_escape_;
    after_escape_ = false;
    if (!drop) out.push_back(Key(1, static_cast<char>(b)));
    return;
  }
  // The first byte of a UTF-8 character; C0, C1 and F5-FF never start one.
  if (b >= 0xC2 && b <= 0xDF) { code_point_ = b & 0x1F; utf8_needed_ = 1; }
  else if (b >= 0xE0 && b <= 0xEF) { code_point_ = b & 0x0F; utf8_needed_ = 2; }
  else if (b >= 0xF0 && b <= 0xF4) { code_point_ = b & 0x07; utf8_needed_ = 3; }
  else { after_escape_ = false; return; }  // a stray byte: dropped
  utf8_length_ = utf8_needed_ + 1;
  state_ = State::kUtf8;
}

void KeyDecoder::utf8_continue(unsigned char b, std::vector<Key>& out) {
  if ((b & 0xC0) != 0x80) {
    reset();  // the character broke off: dropped, and this byte counts on its own
    ground(b, out);
    return;
  }
  code_point_ = (code_point_ << 6) | (b & 0x3F);
  if (--utf8_needed_ > 0) return;
  char32_t cp = code_point_;
  bool drop = after_escape_;
  reset();
  bool overlong = (utf8_length_ == 3 && cp < 0x800) || (utf8_length_ == 4 && cp < 0x10000);
  bool invalid = overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
  if (drop || invalid) return;
  if (auto key = character_key(cp)) out.push_back(*key);
}

void KeyDecoder::finish_csi(unsigned char final_byte, std::vector<Key>& out) {
  std::string text = sequence_;
  reset();
  std::vector<int> p;
  if (!parse_parameters(text, p)) return;  // private or intermediate forms: replies, mouse, ...
  if (final_byte == '~') {
    if (p.empty() || !unmodified(p, 1)) return;
    if (auto key = tilde_key(p[0])) out.push_back(*key);
    return;
  }
  if (final_byte == 'Z' && p.empty()) {  // Shift-Tab, as the PC reports it
    out.push_back(keys::extended(15));
    return;
  }
  if (!p.empty() && p[0] > 1) return;  // "ESC [ 2 A" and the like are no keys
  if (!unmodified(p, 1)) return;
  if (auto key = cursor_block_key(final_byte)) out.push_back(*key);
}

void KeyDecoder::finish_ss3(unsigned char final_byte, std::vector<Key>& out) {
  std::string text = sequence_;
  reset();
  if (!text.empty()) return;  // SS3 with a modifier in front of the letter
  if (auto key = cursor_block_key(final_byte)) { out.push_back(*key); return; }
  if (auto key = keypad_key(final_byte)) out.push_back(*key);
}

}  // namespace corklore
