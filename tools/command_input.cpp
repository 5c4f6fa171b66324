/*
 * Gives a command its input from standard input or a named file and reads it whole, up to a limit.
 */
#include "tools/command_input.h"

namespace corklore {

CommandInput::CommandInput(const std::string& argument, std::istream& standard_input)
    : stream_(&standard_input), shown_(argument == "-" ? "standard input" : argument) {
  if (argument == "-") return;
  file_ = open_input_file(argument);
  stream_ = file_.get();
}

std::string CommandInput::read_all(std::size_t limit, const std::string& what) {
  std::string text;
  char piece[64 * 1024];
  for (;;) {
    stream_->read(piece, sizeof piece);
    const auto got = static_cast<std::size_t>(stream_->gcount());
    if (stream_->bad()) throw InputError("cannot read " + shown_);
    // Tested before appending, so the text never exceeds the limit; exactly the limit is accepted.
    if (text.size() + got > limit)
      throw InputTooLong(shown_ + " is longer than " + std::to_string(limit) + " bytes, the most " + what + " takes");
    text.append(piece, got);
    // The last, short read also fails the stream, so its bytes are appended before this test.
    if (!*stream_) return text;
  }
}

}  // namespace corklore
