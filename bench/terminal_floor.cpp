// The least a program can do for a key on a terminal: raw mode once, then for every key read
// an answer written in one write. A key is a line holding a byte count: the answer is that
// many bytes of a screen (rows placed, coloured and filled, over again as needed), so that
// the end-to-end benchmark can set CRKMAIN's answer to a key beside the floor's answer of the
// same size on the same kind of pseudo-terminal. "q" ends it.

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  ::cfmakeraw(&raw);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  std::string screen, answer, line;
  for (unsigned frame = 0;; ++frame) {
    char keys[64];
    const ssize_t got = ::read(STDIN_FILENO, keys, sizeof keys);
    if (got <= 0 || keys[0] == 'q') break;
    line.append(keys, static_cast<std::size_t>(got));
    if (line.back() != '\n') continue;
    const std::size_t size = std::strtoul(line.c_str(), nullptr, 10);
    line.clear();
    screen.clear();
    for (int row = 1; row <= 25; ++row) {
      screen += "\x1b[" + std::to_string(row) + ";1H\x1b[0;" + std::to_string(30 + (row + frame) % 8) + ";40m";
      for (int col = 0; col < 80; ++col) screen += static_cast<char>('A' + (row + col + static_cast<int>(frame)) % 26);
    }
    answer.clear();
    while (answer.size() < size) answer += screen;
    answer.resize(size);
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t n = ::write(STDOUT_FILENO, answer.data() + done, answer.size() - done);
      if (n <= 0) return 1;
      done += static_cast<std::size_t>(n);
    }
  }
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
