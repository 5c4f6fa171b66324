/*
 * Finds the running executable's directory through /proc and replaces the process image with
 * another program, reporting failures as text rather than exceptions.
 */
#include "platform/program_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace corklore {

std::string running_program_directory() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    // readlink cuts a long path without an error, so only a result shorter than the buffer is
    // known to be whole.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(n));
      std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) return "";
      // For "/prog" the slash is at 0, and the directory is "/", not an empty text.
      return slash == 0 ? "/" : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);  // the link was cut short: try a larger buffer
  }
}

std::string start_program_in_place(const std::string& absolute_path) {
  if (absolute_path.empty() || absolute_path[0] != '/')
    return "cannot start \"" + absolute_path + "\": not an absolute path";
  std::vector<char> argument0(absolute_path.begin(), absolute_path.end());
  argument0.push_back('\0');
  char* const arguments[] = {argument0.data(), nullptr};
  ::execv(absolute_path.c_str(), arguments);  // returns only on failure
  // Saved first, because building the message may change errno.
  int error = errno;
  return "cannot start " + absolute_path + ": " + std::strerror(error);
}

}  // namespace corklore
