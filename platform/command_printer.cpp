#include "platform/command_printer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/paper_text.h"
#include "platform/printer_stream.h"

extern char** environ;

namespace corklore {

namespace {

using Clock = std::chrono::steady_clock;

// The command's error output, read from a pipe as it comes so that the command never waits
// on it. Only its first line is ever shown, so only the first 4 KiB are kept; the rest is
// read and dropped, however much the command writes.
class ErrorOutput {
 public:
  static constexpr std::size_t kKept = 4096;

  ErrorOutput() = default;
  ~ErrorOutput() { close(); }
  ErrorOutput(const ErrorOutput&) = delete;
  ErrorOutput& operator=(const ErrorOutput&) = delete;

  // Takes the pipe's reading end (non-blocking) for a new job.
  void open(int fd) {
    close();
    fd_ = fd;
    kept_.clear();
  }
  int fd() const { return fd_; }

  // Reads what is there now, a bounded amount at a time so that a flood cannot hold the
  // program here. False once every writer has closed the pipe (or none was open).
  bool read_available() {
    if (fd_ < 0) return false;
    char buffer[4096];
    for (int reads = 0; reads < 64; ++reads) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        const std::size_t room = kKept - kept_.size();
        kept_.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      close();
      return false;
    }
    return true;
  }

  // The first line the command wrote, control codes as blanks; empty when it wrote nothing.
  std::string first_line() const {
    std::string text = kept_.substr(0, kept_.find('\n'));
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::string kept_;
};

class CommandPrinter : public Printer {
 public:
  CommandPrinter(std::string command, PrinterOptions options)
      : command_(std::move(command)), options_(options), name_("command \"" + command_ + "\"") {}
  ~CommandPrinter() override {
    if (pid_ <= 0) return;
    try {
      end_job();
    } catch (const PrinterError&) {
      // Leaving the program: nothing more can be told.
    }
  }
  CommandPrinter(const CommandPrinter&) = delete;
  CommandPrinter& operator=(const CommandPrinter&) = delete;

  void write(std::string_view bytes) override {
    if (pid_ <= 0) start();
    try {
      const std::string text = paper_.feed(bytes);
      if (!text.empty()) printer_stream::write_all(pipe_, text, options_.time_out, name_, error_side());
    } catch (const PrinterError& e) {
      if (e.condition() == PrinterCondition::device_fault) report_ended_command(e);
      stop_command();
      throw;
    }
  }

  void end_job() override {
    if (pid_ <= 0) return;
    try {
      const std::string text = paper_.finish();
      if (!text.empty()) printer_stream::write_all(pipe_, text, options_.time_out, name_, error_side());
    } catch (const PrinterError&) {
      stop_command();
      throw;
    }
    close_pipe();
    const int status = wait_for_exit();
    const std::string said = errors_.first_line();
    errors_.close();
    if (status == 0) return;
    std::string what = name_ + (status > 0 ? " exited with status " + std::to_string(status) : " was killed");
    if (!said.empty()) what += ": " + said;
    throw PrinterError(PrinterCondition::device_fault, what, said);
  }

 private:
  void start() {
    paper_.reset();
    // An empty command would take every job and print nothing.
    if (command_.find_first_not_of(" \t") == std::string::npos)
      throw PrinterError(PrinterCondition::device_fault, "CORKLORE_PRINTER names no command after \"|\"");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) printer_stream::fail(errno, name_);
    int error_ends[2];
    if (::pipe2(error_ends, O_CLOEXEC) != 0) {
      const int err = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      printer_stream::fail(err, name_);
    }
    ::fcntl(error_ends[0], F_SETFL, ::fcntl(error_ends[0], F_GETFL) | O_NONBLOCK);
    errors_.open(error_ends[0]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, error_ends[1], 2);
    // The command gets the usual signals: SIGPIPE at its default even where ours is held.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Its own process group, so that a command stopped at a time-out is stopped whole.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    const char* argv[] = {"sh", "-c", command_.c_str(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    ::close(error_ends[1]);  // the command holds its own copy
    if (spawned != 0) {
      ::close(ends[1]);
      errors_.close();
      printer_stream::fail(spawned, name_);
    }
    pid_ = pid;
    pipe_ = ends[1];
    pipe_signal_.hold();
    ::fcntl(pipe_, F_SETFL, ::fcntl(pipe_, F_GETFL) | O_NONBLOCK);
  }

  // The command's exit status, once it has ended; -1 when a signal ended it. A command still
  // running after the time-out is stopped: that is a time-out.
  int wait_for_exit() {
    const Clock::time_point give_up = Clock::now() + options_.time_out;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = 0;
        errors_.read_available();  // what it wrote last
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (done < 0 && errno != EINTR) {
        pid_ = 0;
        printer_stream::fail(errno, name_);
      }
      if (Clock::now() >= give_up) {
        stop_command();
        printer_stream::time_out(name_, options_.time_out);
      }
      errors_.read_available();
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }

  // The command stopped reading (it ended, or could not start): its exit status and what it
  // said tell more than the broken pipe does.
  void report_ended_command(const PrinterError& broken) {
    close_pipe();
    int status = 0;
    try {
      status = wait_for_exit();
    } catch (const PrinterError&) { throw broken; }
    const std::string said = errors_.first_line();
    errors_.close();
    paper_.reset();
    if (status == 0) throw broken;
    std::string what = std::string(broken.what()) + "; " + name_ +
                       (status > 0 ? " exited with status " + std::to_string(status) : " was killed");
    if (!said.empty()) what += ": " + said;
    throw PrinterError(PrinterCondition::device_fault, what, said);
  }

  // Ends the job at once: the pipe closed, the command stopped and reaped.
  void stop_command() {
    close_pipe();
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
      pid_ = 0;
    }
    errors_.close();
    paper_.reset();
  }

  printer_stream::SideReader error_side() {
    return {errors_.fd(), [this] { return errors_.read_available(); }};
  }

  void close_pipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
    pipe_signal_.release();
  }

  std::string command_;
  PrinterOptions options_;
  std::string name_;
  pid_t pid_ = 0;
  int pipe_ = -1;
  ErrorOutput errors_;
  PaperText paper_;
  printer_stream::PipeSignalHold pipe_signal_;  // held while the pipe is open
};

}  // namespace

std::unique_ptr<Printer> make_command_printer(std::string command, PrinterOptions options) {
  return std::make_unique<CommandPrinter>(std::move(command), options);
}

}  // namespace corklore
