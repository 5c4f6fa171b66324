#pragma once
// The printer behind a command: each job starts `/bin/sh -c command` and pipes the paper's
// text to its standard input; the job ends when the command has read everything and exited.

#include <memory>
#include <string>

#include "platform/printer.h"

namespace corklore {

std::unique_ptr<Printer> make_command_printer(std::string command, PrinterOptions options);

}  // namespace corklore
