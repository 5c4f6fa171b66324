#include "platform/key_decoder.h"

#include <charconv>

#include "base/cp437.h"
#include "base/utf8.h"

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

// An extended key of the PC keyboard: its scan codes alone and with Shift, Ctrl or Alt held,
// as the PC's keyboard routine reports them (Shift on the cursor block changes nothing there).
struct PcKey {
  unsigned char plain, shift, ctrl, alt;
};

constexpr PcKey kUpKey{72, 72, 141, 152}, kDownKey{80, 80, 145, 160}, kLeftKey{75, 75, 115, 155},
    kRightKey{77, 77, 116, 157}, kHomeKey{71, 71, 119, 151}, kEndKey{79, 79, 117, 159}, kPageUpKey{73, 73, 132, 153},
    kPageDownKey{81, 81, 118, 161}, kInsertKey{82, 82, 146, 162}, kDeleteKey{83, 83, 147, 163};

// F1..F12.
constexpr PcKey function_pc_key(int n) {
  if (n == 11) return {133, 135, 137, 139};
  if (n == 12) return {134, 136, 138, 140};
  const auto i = static_cast<unsigned char>(n - 1);
  return {static_cast<unsigned char>(59 + i), static_cast<unsigned char>(84 + i), static_cast<unsigned char>(94 + i),
          static_cast<unsigned char>(104 + i)};
}

// The modifier field of a sequence is 1 + the sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. With
// several held, the PC reports Alt before Ctrl before Shift; Meta counts as Alt.
enum class Held { kNone, kShift, kCtrl, kAlt };

Held held_by(int modifier) {
  if (modifier < 2) return Held::kNone;
  const int bits = modifier - 1;
  if (bits & (2 | 8)) return Held::kAlt;
  if (bits & 4) return Held::kCtrl;
  return Held::kShift;
}

Key pc_key(const PcKey& k, Held held) {
  switch (held) {
    case Held::kShift: return keys::extended(k.shift);
    case Held::kCtrl: return keys::extended(k.ctrl);
    case Held::kAlt: return keys::extended(k.alt);
    case Held::kNone: break;
  }
  return keys::extended(k.plain);
}

std::optional<PcKey> cursor_block_key(unsigned char final_byte) {
  switch (final_byte) {
    case 'A': return kUpKey;
    case 'B': return kDownKey;
    case 'C': return kRightKey;
    case 'D': return kLeftKey;
    case 'H': return kHomeKey;
    case 'F': return kEndKey;
    case 'P': return function_pc_key(1);
    case 'Q': return function_pc_key(2);
    case 'R': return function_pc_key(3);
    case 'S': return function_pc_key(4);
    default: return std::nullopt;
  }
}

// ESC [ n ~ as the VT220-style terminals, screen/tmux, rxvt and the Linux console send it.
std::optional<PcKey> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7: return kHomeKey;  // 7: rxvt
    case 2: return kInsertKey;
    case 3: return kDeleteKey;
    case 4:
    case 8: return kEndKey;  // 8: rxvt
    case 5: return kPageUpKey;
    case 6: return kPageDownKey;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_pc_key(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_pc_key(n - 11);
    case 23:
    case 24: return function_pc_key(n - 12);
    default: return std::nullopt;
  }
}

// rxvt's cursor keys with a modifier: ESC [ a..d with Shift, ESC O a..d with Ctrl.
std::optional<PcKey> rxvt_cursor_key(unsigned char final_byte) {
  switch (final_byte) {
    case 'a': return kUpKey;
    case 'b': return kDownKey;
    case 'c': return kRightKey;
    case 'd': return kLeftKey;
    default: return std::nullopt;
  }
}

// Alt with a key of the main block, as the PC reports it: zero and the key's scan code. A
// shifted character counts as its key (Alt-! is Alt-1). Alt with the blank is the blank, as on
// the PC; characters with no key there give nothing.
std::optional<Key> alt_key(unsigned char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr unsigned char kRowStarts[] = {16, 30, 44};
  if (c == ' ') return Key(" ");
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r)
    if (auto at = kRows[r].find(static_cast<char>(c)); at != std::string_view::npos)
      return keys::extended(static_cast<unsigned char>(kRowStarts[r] + at));
  static constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
  static constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";
  if (auto at = kShifted.find(static_cast<char>(c)); at != std::string_view::npos)
    c = static_cast<unsigned char>(kUnshifted[at]);
  if (c >= '1' && c <= '9') return keys::extended(static_cast<unsigned char>(120 + (c - '1')));
  switch (c) {
    case '0': return keys::extended(129);
    case '-': return keys::extended(130);
    case '=': return keys::extended(131);
    case '[': return keys::extended(26);
    case ']': return keys::extended(27);
    case ';': return keys::extended(39);
    case '\'': return keys::extended(40);
    case '`': return keys::extended(41);
    case '\\': return keys::extended(43);
    case ',': return keys::extended(51);
    case '.': return keys::extended(52);
    case '/': return keys::extended(53);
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

// A typed character as the key of its CP437 code. A character the code page lacks, and a
// glyph that stands for a control code (the smileys, arrows and the like: a pasted ◄ must not
// act as CTRL-Q), is the untypable key.
Key character_key(char32_t cp) {
  auto code = cp437::from_unicode(cp);
  if (!code || *code < 0x20 || *code == 0x7F) return keys::kUntypable;
  return Key(1, static_cast<char>(*code));
}

}  // namespace

KeyDecoder::KeyDecoder(std::int64_t escape_timeout_ms) : timeout_ms_(escape_timeout_ms < 0 ? 0 : escape_timeout_ms) {}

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
  // ESC [ or ESC O with nothing after it was Alt-[ or Alt-O.
  if ((state_ == State::kCsi || state_ == State::kSs3) && sequence_.empty())
    out.push_back(*alt_key(state_ == State::kCsi ? '[' : 'O'));
  reset();  // an unfinished sequence or character is dropped
}

std::vector<Key> KeyDecoder::on_timeout(std::int64_t now_ms) {
  std::vector<Key> out;
  if (state_ != State::kGround && now_ms - last_byte_ms_ >= timeout_ms_) settle_timeout(out);
  return out;
}

std::vector<Key> KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
  std::vector<Key> out;
  feed(bytes, now_ms, out);
  return out;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<Key>& out) {
  if (bytes.empty()) return;
  if (state_ != State::kGround && now_ms - last_byte_ms_ >= timeout_ms_) settle_timeout(out);
  for (unsigned char b : bytes) step(b, out);
  last_byte_ms_ = now_ms;
}

void KeyDecoder::step(unsigned char b, std::vector<Key>& out) {
  switch (state_) {
    case State::kGround: ground(b, out); return;

    case State::kEscape:
      if (b == '[') {
        state_ = State::kCsi;
        return;
      }
      if (b == 'O') {
        state_ = State::kSs3;
        return;
      }
      if (is_control(b)) {
        // ESC, then a control key: the ESC stood alone. A second ESC starts afresh.
        out.push_back(keys::kEscape);
        reset();
        ground(b, out);
        return;
      }
      if (b < 0x80) {  // Alt + a character
        reset();
        if (auto key = alt_key(b)) out.push_back(*key);
        return;
      }
      reset();
      after_escape_ = true;  // Alt + a non-ASCII character: no PC key; dropped once it is complete
      ground(b, out);
      return;

    case State::kCsi:
      if (sequence_.empty() && b == '[') {
        state_ = State::kLinuxFunction;
        return;
      }
      [[fallthrough]];
    case State::kSs3:
      if (is_parameter(b) || is_intermediate(b)) {
        // rxvt ends Shift-modified keys with '$' right after the number: a final byte there.
        if (b == '$' && state_ == State::kCsi && !sequence_.empty() && sequence_.back() >= '0' &&
            sequence_.back() <= '9') {
          finish_csi(b, out);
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
      if (is_final(b)) {
        reset();
        return;
      }
      if (is_parameter(b) || is_intermediate(b)) {
        state_ = State::kDiscard;
        return;
      }
      reset();
      ground(b, out);
      return;

    case State::kDiscard:
      if (is_final(b)) {
        reset();
        return;
      }
      if (is_parameter(b) || is_intermediate(b)) return;
      reset();
      ground(b, out);
      return;

    case State::kUtf8: utf8_continue(b, out); return;
  }
}

void KeyDecoder::ground(unsigned char b, std::vector<Key>& out) {
  if (b == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (b == 0x00) {
    out.push_back(keys::extended(3));
    return;
  }  // CTRL-@, as the PC reports it
  if (b == 0x7F || b == 0x08) {
    out.push_back(keys::kBackspace);
    return;
  }
  // Some terminals send the keypad's Enter as a line feed (tmux in numeric keypad mode does):
  // it is the PC's Enter all the same.
  if (b == '\n') {
    out.push_back(keys::kReturn);
    return;
  }
  if (b < 0x80) {
    bool drop = after_escape_;
    after_escape_ = false;
    if (!drop) out.push_back(Key(1, static_cast<char>(b)));
    return;
  }
  // The first byte of a UTF-8 character; a byte that starts none is dropped.
  const std::optional<utf8::Lead> first = utf8::lead(b);
  if (!first) {
    after_escape_ = false;
    return;
  }
  code_point_ = first->bits;
  utf8_needed_ = first->continuation;
  utf8_length_ = utf8_needed_ + 1;
  state_ = State::kUtf8;
}

void KeyDecoder::utf8_continue(unsigned char b, std::vector<Key>& out) {
  if (!utf8::is_continuation(b)) {
    reset();  // the character broke off: dropped, and this byte counts on its own
    ground(b, out);
    return;
  }
  code_point_ = utf8::with_continuation(code_point_, b);
  if (--utf8_needed_ > 0) return;
  char32_t cp = code_point_;
  bool drop = after_escape_;
  reset();
  if (drop || !utf8::is_well_formed(cp, utf8_length_)) return;
  out.push_back(character_key(cp));
}

void KeyDecoder::finish_csi(unsigned char final_byte, std::vector<Key>& out) {
  std::string text = sequence_;
  reset();
  std::vector<int> p;
  if (!parse_parameters(text, p)) return;  // private or intermediate forms: replies, mouse, ...
  // rxvt: a number ended by '~', '$' (Shift), '^' (Ctrl) or '@' (Ctrl and Shift).
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    if (p.empty() || (final_byte != '~' && p.size() != 1)) return;
    const Held held = final_byte == '$'   ? Held::kShift
                      : final_byte == '~' ? held_by(p.size() > 1 ? p[1] : 1)
                                          : Held::kCtrl;
    if (auto key = tilde_key(p[0])) out.push_back(pc_key(*key, held));
    return;
  }
  if (final_byte == 'Z' && p.empty()) {  // Shift-Tab, as the PC reports it
    out.push_back(keys::extended(15));
    return;
  }
  if (p.empty())
    if (auto key = rxvt_cursor_key(final_byte)) {
      out.push_back(pc_key(*key, Held::kShift));
      return;
    }
  if (!p.empty() && p[0] > 1) return;  // "ESC [ 2 A" and the like are no keys
  if (auto key = cursor_block_key(final_byte)) out.push_back(pc_key(*key, held_by(p.size() > 1 ? p[1] : 1)));
}

void KeyDecoder::finish_ss3(unsigned char final_byte, std::vector<Key>& out) {
  std::string text = sequence_;
  reset();
  if (!text.empty()) {
    // Older terminals put the modifier between ESC O and the letter: ESC O 5 P is Ctrl-F1.
    std::vector<int> p;
    if (!parse_parameters(text, p) || p.size() != 1) return;
    if (auto key = cursor_block_key(final_byte)) out.push_back(pc_key(*key, held_by(p[0])));
    return;
  }
  if (auto key = cursor_block_key(final_byte)) {
    out.push_back(pc_key(*key, Held::kNone));
    return;
  }
  if (auto key = rxvt_cursor_key(final_byte)) {
    out.push_back(pc_key(*key, Held::kCtrl));
    return;
  }
  if (auto key = keypad_key(final_byte)) out.push_back(*key);
}

}  // namespace corklore
