#include "tools/terminal_text.h"

#include <cstdint>

#include "base/cp437.h"
#include "base/utf8.h"

namespace corklore {
namespace {

// The length of the well-formed UTF-8 sequence at `at` whose code point is no control, or 0.
std::size_t printable_sequence(std::string_view text, std::size_t at) {
  const std::optional<utf8::Character> c = utf8::character_at(text, at);
  // ASCII, and the C1 controls (0x9B starts an escape sequence on many terminals), are no such.
  if (!c || c->cp <= 0x9F) return 0;
  return c->length;
}

}  // namespace

std::string escaped_for_terminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (const std::size_t length = b >= 0x80 ? printable_sequence(text, i) : 0; length > 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    cp437::append_utf8(out, cp437::to_unicode(static_cast<std::uint8_t>(b)));
    ++i;
  }
  return out;
}

TerminalSafeBuffer::int_type TerminalSafeBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  line_ += traits_type::to_char_type(c);
  if (line_.back() == '\n') write_line();
  return c;
}

std::streamsize TerminalSafeBuffer::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize k = 0; k < n; ++k) overflow(traits_type::to_int_type(s[k]));
  return n;
}

int TerminalSafeBuffer::sync() {
  write_line();
  target_.flush();
  return target_ ? 0 : -1;
}

void TerminalSafeBuffer::write_line() {
  if (line_.empty()) return;
  target_ << escaped_for_terminal(line_);
  line_.clear();
}

}  // namespace corklore
