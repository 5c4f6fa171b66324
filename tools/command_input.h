#pragma once
// What a winefile command reads: the file its argument names, or standard input for "-".
// Every command that reads a text goes through here, so each refuses a directory, waits on
// no FIFO without a writer, and names its input when a read fails (an InputError).

#include <cstddef>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/input_file.h"

namespace corklore {

// A text longer than a command takes: input refused, not input that cannot be read.
struct InputTooLong : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CommandInput {
 public:
  // Opens the file `argument` names; "-" stands for `standard_input`. InputError when the
  // file cannot be opened or is a directory.
  CommandInput(const std::string& argument, std::istream& standard_input);

  // The text as a stream; a read that fails throws (InputError for a file,
  // std::ios_base::failure where standard input fails as it is read in pieces).
  std::istream& stream() { return *stream_; }
  // "standard input", or the file's name, for messages.
  const std::string& shown() const { return shown_; }
  // The whole text; an InputError naming the input where a read fails, InputTooLong beyond
  // `limit` bytes ("standard input is longer than 4194304 bytes, the most WHAT takes").
  std::string read_all(std::size_t limit, const std::string& what);

 private:
  std::unique_ptr<std::istream> file_;
  std::istream* stream_;
  std::string shown_;
};

}  // namespace corklore
