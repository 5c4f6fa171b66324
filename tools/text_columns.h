#pragma once
// Aligned columns of plain text, one character a column (code page 437 text).

#include <string>
#include <string_view>

namespace corklore {

// `text` cut to `width` or padded with blanks after it.
inline std::string left_in(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(width, text.size())));
  out.resize(width, ' ');
  return out;
}

// `text` padded with blanks before it to `width` (never cut: a number keeps its digits).
inline std::string right_in(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.insert(0, width - out.size(), ' ');
  return out;
}

// A line with its trailing blanks dropped.
inline std::string trimmed_line(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// "1 bottle", "12 bottles".
inline std::string counted(long long n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace corklore
