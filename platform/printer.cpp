/*
 * Chooses a printer back end by the setting's first character: a bar pipes to the command after
 * it, anything else is a path.
 */
#include "platform/printer.h"

#include <string_view>

#include "platform/command_printer.h"
#include "platform/path_printer.h"

namespace corklore {

std::unique_ptr<Printer> make_printer(const char* setting, PrinterOptions options) {
  const std::string_view named = setting ? setting : "";
  if (named.starts_with('|')) return make_command_printer(std::string(named.substr(1)), options);
  return make_path_printer(named.empty() ? "PRINTER.TXT" : std::string(named), options);
}

}  // namespace corklore
