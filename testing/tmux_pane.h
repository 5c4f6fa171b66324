#pragma once
// Helpers for the real-terminal tests: shell commands with their output, shell quoting, and a
// program in a detached tmux pane (80x25) that takes keys and is read back line by line.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/cp437.h"

namespace corklore::test {

// Output of a shell command (standard error included), and its exit status; -1 if the
// command could not be started or did not exit normally.
struct Ran {
  int status = -1;
  std::string output;
};

inline Ran run(const std::string& command) {
  Ran ran;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return ran;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.output.append(buffer, got);
  const int status = ::pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

// `text` as one word for the shell, whatever it holds.
inline std::string sh_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A pane line as code points, so that columns count characters, not UTF-8 bytes.
inline std::u32string code_points(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

inline std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) cp437::append_utf8(out, cp);
  return out;
}

// One program in a detached tmux session on a private server socket, so that tests may run
// side by side; the server ends with the pane.
class Pane {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit Pane(const std::string& command)
      : socket_("corklore-tmux-" + std::to_string(::getpid()) + "-" + std::to_string(++count_)) {
    run(tmux() + " -f /dev/null new-session -d -x " + std::to_string(kColumns) + " -y " + std::to_string(kRows) +
        " -s main " + sh_quote(command));
  }
  ~Pane() { run(tmux() + " kill-server"); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // Keys: `literal` as typed text, `key_name` as tmux names it (Enter, Escape, C-q).
  void type(const std::string& literal) { run(tmux() + " send-keys -t main -l " + sh_quote(literal)); }
  void press(const std::string& key_name) { run(tmux() + " send-keys -t main " + key_name); }

  // The pane's rows as UTF-8, always kRows of them.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::istringstream text(run(tmux() + " capture-pane -p -t main").output);
    for (std::string line; std::getline(text, line);) out.push_back(line);
    out.resize(kRows);
    return out;
  }
  // The text at row, column (1-based) of the pane, `length` characters, as UTF-8.
  std::string at(int row, int col, int length) {
    std::u32string line = code_points(lines()[static_cast<std::size_t>(row - 1)]);
    line.resize(kColumns, U' ');
    return utf8(std::u32string_view(line).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length)));
  }
  std::string row(int row) { return lines()[static_cast<std::size_t>(row - 1)]; }

  // Whether the program has rung the bell since the pane started or clear_bell.
  bool bell() { return run(tmux() + " display -p -t main '#{window_bell_flag}'").output.starts_with("1"); }
  void clear_bell() { run(tmux() + " kill-session -C -t main"); }
  // Waits until the bell has rung; false if it does not ring within `limit`.
  bool rings(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!bell()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Waits until `text` stands at row, column; false if it never does.
  bool shows(int row, int col, const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const int length = static_cast<int>(code_points(text).size());
    return wait([&] { return at(row, col, length) == text; }, limit);
  }
  // Waits until some row holds `text`.
  bool shows_anywhere(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return wait(
        [&] {
          for (const auto& line : lines())
            if (line.find(text) != std::string::npos) return true;
          return false;
        },
        limit);
  }
  // The whole pane, for failure messages.
  std::string dump() {
    std::string out;
    for (const auto& line : lines()) out += line + "\n";
    return out;
  }

 private:
  std::string tmux() const { return "tmux -L " + socket_; }
  static bool wait(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return ready();
  }

  std::string socket_;
  static inline std::atomic<int> count_ = 0;
};

}  // namespace corklore::test
