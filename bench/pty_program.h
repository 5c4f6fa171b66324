#pragma once
// A program on an 80x25 pseudo-terminal, driven as a user drives it: keys written to the
// terminal, its output read and applied to a replay terminal until the screen the key leads
// to is complete and the program waits for the next key. For each key it measures what the
// user gets: the wall time from the key to the last byte of the screen, the CPU time the
// program spent (its own and the kernel's work for it, from its process CPU clock), the bytes
// sent, and, when the program runs traced, its system calls.
//
// "Waits for the next key" is read from the kernel: the program sleeps (state S) and nothing
// it wrote is left unread. The caller's predicate on the screen guards against a program that
// sleeps for another reason (a short timeout) before its screen is done.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/vt_replay.h"

namespace corklore::bench {

inline std::int64_t wall_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What one key cost.
struct KeyCost {
  std::int64_t wall_ns = 0;              // key written .. last byte of its screen read
  std::int64_t cpu_ns = 0;               // the program's CPU time meanwhile
  long bytes = 0;                        // bytes the program sent
  long syscalls = 0;                     // system calls it made (traced runs only)
  std::map<long, long> calls_by_number;  // the same by system call number (traced runs only)
};

using ScreenDone = std::function<bool(const test::VtReplay&)>;

class PtyProgram {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts `path` with `args` in `cwd`, `env` added to this process's environment. Traced, each
  // system call it makes is counted (which slows it: time a traced run's keys for nothing).
  PtyProgram(std::string path, std::vector<std::string> args, Environment env, std::string cwd, bool traced)
      : path_(std::move(path)), args_(std::move(args)), env_(std::move(env)), cwd_(std::move(cwd)), traced_(traced) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &terminal_side_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("no pseudo-terminal");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (traced_) {
      // The thread that starts a traced program is its tracer: every ptrace request and wait
      // comes from it.
      std::atomic<bool> started{false};
      tracer_ = std::thread([this, &started] {
        start();
        started = true;
        trace();
      });
      while (!started) std::this_thread::yield();
    } else {
      start();
    }
    ::close(terminal_side_);
    terminal_side_ = -1;
    stat_fd_ = ::open(("/proc/" + std::to_string(pid_) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (::clock_getcpuclockid(pid_, &cpu_clock_) != 0) throw std::runtime_error("no CPU clock for the program");
  }

  ~PtyProgram() {
    if (pid_ > 0 && !ended_) ::kill(pid_, SIGKILL);
    if (tracer_.joinable()) tracer_.join();  // it reaps the program
    else if (pid_ > 0 && !ended_) ::waitpid(pid_, nullptr, 0);
    if (stat_fd_ >= 0) ::close(stat_fd_);
    if (master_ >= 0) ::close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  const test::VtReplay& screen() const { return replay_; }
  // Cells written on the replay terminal since the last reset.
  int glyphs_written() const { return replay_.glyphs_written(); }
  void reset_glyph_count() { replay_.reset_counters(); }
  pid_t pid() const { return pid_; }

  // Writes `keys` and reads until `done` holds and the program waits for its next key.
  KeyCost press(std::string_view keys, const ScreenDone& done, int timeout_ms = 20000) {
    const long calls_before = syscalls_;
    const auto by_number_before = snapshot_calls();
    const long bytes_before = bytes_;
    const std::int64_t cpu_before = cpu_ns();
    const std::int64_t start = wall_ns();
    write_keys(keys);
    const std::int64_t last_byte = read_until(done, timeout_ms, true);
    KeyCost cost;
    cost.cpu_ns = cpu_ns() - cpu_before;
    cost.wall_ns = (last_byte > start ? last_byte : start) - start;
    cost.bytes = bytes_ - bytes_before;
    cost.syscalls = syscalls_ - calls_before;
    for (const auto& [number, count] : snapshot_calls()) {
      const auto before = by_number_before.find(number);
      const long was = before == by_number_before.end() ? 0 : before->second;
      if (count > was) cost.calls_by_number[number] = count - was;
    }
    return cost;
  }

  // Reads until `done` holds and the program waits for a key (the first screen, say).
  void settle(const ScreenDone& done, int timeout_ms = 20000) { read_until(done, timeout_ms, false); }

  // Its anonymous memory (kibibytes), as the kernel counts it.
  long anonymous_kib() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/smaps_rollup");
    std::string word;
    while (in >> word)
      if (word == "Anonymous:") {
        long kib = 0;
        in >> kib;
        return kib;
      }
    return -1;
  }

  std::int64_t cpu_ns() const {
    timespec t{};
    if (::clock_gettime(cpu_clock_, &t) != 0) return 0;
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }

  // Every row of the screen, for an error message.
  std::string dump() const {
    std::string text;
    for (int r = 1; r <= replay_.rows(); ++r) text += replay_.row_utf8(r) + "\n";
    return text;
  }

 private:
  void start() {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + path_);
    if (pid_ == 0) {
      ::login_tty(terminal_side_);
      if (!cwd_.empty() && ::chdir(cwd_.c_str()) != 0) ::_exit(126);
      for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGPIPE}) ::signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("COLORTERM");
      for (const auto& [name, value] : env_) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(path_.c_str())};
      for (auto& a : args_) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (traced_) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
      }
      ::execv(path_.c_str(), argv.data());
      ::_exit(127);
    }
  }

  // The tracer's loop: every system call's entry counted, signals passed on, until the
  // program ends.
  void trace() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) return;
    ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    ::ptrace(PTRACE_SYSCALL, pid_, nullptr, nullptr);
    for (;;) {
      if (::waitpid(pid_, &status, __WALL) != pid_) {
        if (errno == EINTR) continue;
        break;
      }
      if (WIFEXITED(status) || WIFSIGNALED(status)) break;
      int pass = 0;
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY) {
          std::lock_guard<std::mutex> hold(calls_mutex_);
          ++calls_by_number_[static_cast<long>(info.entry.nr)];
          ++syscalls_;
        }
      } else if (status >> 16 == 0) {
        pass = WSTOPSIG(status);  // a signal for the program
        if (pass == SIGTRAP || pass == SIGSTOP) pass = 0;
      }
      ::ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
    }
    ended_ = true;
  }

  std::map<long, long> snapshot_calls() {
    std::lock_guard<std::mutex> hold(calls_mutex_);
    return calls_by_number_;
  }

  void write_keys(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = ::write(master_, keys.data(), keys.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error("cannot write to the terminal");
      }
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  char state() const {
    char buffer[512];
    const ssize_t n = ::pread(stat_fd_, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return 'X';
    buffer[n] = '\0';
    const char* close = std::strrchr(buffer, ')');
    return close && close[1] == ' ' ? close[2] : 'X';
  }

  bool output_waiting() const {
    int waiting = 0;
    return ::ioctl(master_, FIONREAD, &waiting) == 0 && waiting > 0;
  }

  // The time the last byte was read. A key's answer has output: until some came, the program
  // may still be asleep from before the key.
  std::int64_t read_until(const ScreenDone& done, int timeout_ms, bool needs_output) {
    const long bytes_before = bytes_;
    std::int64_t last_byte = 0;
    const std::int64_t deadline = wall_ns() + static_cast<std::int64_t>(timeout_ms) * 1'000'000;
    char buffer[65536];
    for (;;) {
      pollfd in{master_, POLLIN, 0};
      if (::poll(&in, 1, 1) > 0 && (in.revents & POLLIN)) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
          last_byte = wall_ns();
          bytes_ += n;
          replay_.apply(std::string_view(buffer, static_cast<std::size_t>(n)));
          continue;
        }
      }
      if ((!needs_output || bytes_ > bytes_before) && done(replay_) && !output_waiting() && state() == 'S' &&
          !output_waiting())
        return last_byte;
      if (wall_ns() > deadline) throw std::runtime_error("the screen did not come:\n" + dump());
    }
  }

  std::string path_;
  std::vector<std::string> args_;
  Environment env_;
  std::string cwd_;
  bool traced_;
  int master_ = -1, terminal_side_ = -1, stat_fd_ = -1;
  pid_t pid_ = -1;
  clockid_t cpu_clock_{};
  std::atomic<bool> ended_{false};
  std::thread tracer_;
  std::mutex calls_mutex_;
  std::atomic<long> syscalls_{0};
  std::map<long, long> calls_by_number_;
  long bytes_ = 0;
  test::VtReplay replay_;
};

}  // namespace corklore::bench
