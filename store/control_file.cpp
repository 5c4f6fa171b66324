/*
 * Turns the lines of a control file into ControlSettings and back. Reading splits a line at its
 * commas, converts the numbers and stops with a DiskError at the first thing that cannot be read;
 * the errors that leave parse_control_lines name the line, counted from 1. Writing puts the same
 * values out in the same order, so the line positions in parse_control_lines and
 * format_control_lines must be changed together.
 */
#include "store/control_file.h"

#include <limits>

#include "platform/disk.h"

namespace corklore {

namespace {

constexpr int kControlLines = 14;
// Ten lines are refused and eleven accepted, even if the eleventh is empty.
constexpr int kRequiredLines = 11;

[[noreturn]] void unreadable(int line, const std::string& why) {
  throw DiskError("control file line " + std::to_string(line) + ": " + why);
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string first_value(const std::string& line) { return split_control_values(line).front(); }

// Reads line `number` (1-based) as one integer.
int integer_line(const std::vector<std::string>& lines, int number) {
  // parse_control_integer does not know which line it is given, so its error is caught here and
  // thrown again with the line number.
  try {
    return parse_control_integer(first_value(lines[number - 1]));
  } catch (const DiskError& e) { unreadable(number, e.what()); }
}

}  // namespace

// Yields one value more than there are commas, hence at least one even for an empty line;
// first_value and lines[0] below rely on that. Blanks before a comma stay part of the value.
std::vector<std::string> split_control_values(std::string_view line) {
  std::vector<std::string> values;
  for (;;) {
    std::size_t comma = line.find(',');
    values.emplace_back(skip_blanks(line.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return values;
}

int parse_control_integer(std::string_view value) {
  std::string_view text = skip_blanks(value);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) throw DiskError("a number is missing");
  long long result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw DiskError("not a number: \"" + std::string(value) + "\"");
    result = result * 10 + (c - '0');
    // Checked after every digit, so the long long cannot overflow however long the text is. The
    // limit applies before the sign, so -2147483647 is the lowest number accepted.
    if (result > std::numeric_limits<int>::max()) throw DiskError("number too large");
  }
  return static_cast<int>(negative ? -result : result);
}

std::string format_control_integer(int value) {
  std::string digits = std::to_string(value);
  return (value < 0 ? "" : " ") + digits + " ";
}

ControlSettings parse_control_lines(const std::vector<std::string>& lines) {
  if (lines.size() < static_cast<std::size_t>(kRequiredLines))
    unreadable(static_cast<int>(lines.size()) + 1, "the file ends too early");
  ControlSettings s;

  std::vector<std::string> first = split_control_values(lines[0]);
  // The emptiness checks must come before the [0] below; of a longer flag such as "Yes" just the
  // first character is kept.
  if (first.size() < 3 || first[1].empty() || first[2].empty())
    unreadable(1, "title, printer and line-feed flags expected");
  s.title = first[0];
  s.printer_flag = first[1][0];
  s.line_feed_flag = first[2][0];

  for (int k = 1; k <= 4; ++k) s.index_on[k] = integer_line(lines, 1 + k);

  for (int k = 1; k <= 4; ++k) {
    int number = 5 + k;
    std::vector<std::string> values = split_control_values(lines[number - 1]);
    if (values.size() < 2) unreadable(number, "score label and points expected");
    s.score_label[k] = values[0];
    try {
      s.score_max[k] = parse_control_integer(values[1]);
    } catch (const DiskError& e) { unreadable(number, e.what()); }
  }
  s.total_max = integer_line(lines, 10);

  // Stops at the end of a short file and leaves the remaining notices empty: with 12 lines, i = 0
  // and 1 are read.
  for (int i = 0; i < 4 && 10 + i < static_cast<int>(lines.size()); ++i) s.notice_line[i] = first_value(lines[10 + i]);
  return s;
}

// Gives 1 + 4 + 4 + 1 + 4 = 14 lines whatever the settings hold, since empty notices are written
// as empty lines.
std::vector<std::string> format_control_lines(const ControlSettings& s) {
  std::vector<std::string> lines;
  lines.reserve(kControlLines);
  lines.push_back(s.title + "," + s.printer_flag + "," + s.line_feed_flag);
  for (int k = 1; k <= 4; ++k) lines.push_back(format_control_integer(s.index_on[k]));
  for (int k = 1; k <= 4; ++k) lines.push_back(s.score_label[k] + "," + format_control_integer(s.score_max[k]));
  lines.push_back(format_control_integer(s.total_max));
  for (const auto& notice : s.notice_line) lines.push_back(notice);
  return lines;
}

}  // namespace corklore
