#pragma once
// The writing shared by the printer back ends: bytes to a descriptor that may stop accepting
// them (a device, a FIFO, a spooler's pipe), with the printer's time-out, and the failures of
// the operating system turned into the printer's three conditions.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace corklore::printer_stream {

// ENOSPC and its kin mean no room for more (out of paper); everything else a device fault.
PrinterCondition condition_of(int error_number);
[[noreturn]] void fail(int error_number, const std::string& what);
[[noreturn]] void time_out(const std::string& what, std::chrono::milliseconds how_long);

// A descriptor to be read while a write waits (a command's error output, which would stop the
// command when its pipe is full): `read` is called whenever `fd` has something to read or has
// ended, and returns false once it has ended; it is watched no more then.
struct SideReader {
  int fd = -1;
  std::function<bool()> read;
};

// Writes every byte to `fd`, which should be non-blocking. Whenever nothing is accepted for
// `how_long`, that is a time-out (no_response). A reader that went away is a device fault
// (EPIPE); hold the pipe signal while writing to a pipe or a FIFO, or it ends the program.
void write_all(int fd, std::string_view bytes, std::chrono::milliseconds how_long, const std::string& name,
               const SideReader& side = {});

// SIGPIPE held back for a job written to a pipe or a FIFO: a reader that has gone shows as
// EPIPE, and the signal such a write leaves pending is taken off again when the hold ends.
class PipeSignalHold {
 public:
  PipeSignalHold() = default;
  ~PipeSignalHold() { release(); }
  PipeSignalHold(const PipeSignalHold&) = delete;
  PipeSignalHold& operator=(const PipeSignalHold&) = delete;
  void hold();
  void release();

 private:
  bool held_ = false;
  bool was_blocked_ = false;
};

}  // namespace corklore::printer_stream
