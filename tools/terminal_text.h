#pragma once
// What winefile prints about files and rows reaches a terminal: a byte of a damaged file or
// of a hostile text must never arrive there as a control (an escape sequence, a bell, 0x9B).
// Such bytes are shown as the screen shows them, as their code page 437 glyphs.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace corklore {

// `text` with every control (C0 but tab and line feed, DEL, C1) and every byte that is not
// part of well-formed UTF-8 replaced by the UTF-8 of its code page 437 glyph. Printable
// UTF-8 stays as it is.
std::string escaped_for_terminal(std::string_view text);

// A stream buffer that writes each line to `target` through escaped_for_terminal; a line
// not yet ended goes out at a flush and when the buffer is destroyed.
class TerminalSafeBuffer : public std::streambuf {
 public:
  explicit TerminalSafeBuffer(std::ostream& target) : target_(target) {}
  ~TerminalSafeBuffer() override { sync(); }
  TerminalSafeBuffer(const TerminalSafeBuffer&) = delete;
  TerminalSafeBuffer& operator=(const TerminalSafeBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void write_line();
  std::ostream& target_;
  std::string line_;
};

}  // namespace corklore
