#pragma once
// The printer at a path: a regular file that each job appends the paper's text to, or a
// device or FIFO that gets the printed bytes as they are.

#include <memory>
#include <string>

#include "platform/printer.h"

namespace corklore {

std::unique_ptr<Printer> make_path_printer(std::string path, PrinterOptions options);

}  // namespace corklore
