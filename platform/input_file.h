#pragma once
// A file named on a command line and read as a stream: a text to import, a section to add.
// It is opened without waiting and looked at before it is read, so a directory is refused
// with its name and a named pipe with no writer reads as an empty text instead of holding the
// program up; a pipe, a FIFO or a terminal is read as standard input would be. A read that
// fails is an InputError naming the file, never a silent end of the text.

#include <istream>
#include <memory>
#include <string>

#include "platform/disk.h"

namespace corklore {

struct InputError : DiskError {
  using DiskError::DiskError;
};

// The file at `path` (relative to the current directory, or absolute), open for reading. The
// stream's reads throw InputError where the file cannot be read. InputError when it cannot be
// opened, or is a directory or a disk device.
std::unique_ptr<std::istream> open_input_file(const std::string& path);

}  // namespace corklore
