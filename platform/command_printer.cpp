#include "platform/command_printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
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

// The first line the command wrote to its error output, for the failure's text.
std::string first_line_of(int fd) {
  char buffer[512];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return {};
  std::string text(buffer, static_cast<std::size_t>(n));
  text = text.substr(0, text.find('\n'));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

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
      if (!text.empty()) printer_stream::write_all(pipe_, text, options_.time_out, name_);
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
      if (!text.empty()) printer_stream::write_all(pipe_, text, options_.time_out, name_);
    } catch (const PrinterError&) {
      stop_command();
      throw;
    }
    close_pipe();
    const int status = wait_for_exit();
    const std::string said = first_line_of(errors_);
    close_errors();
    if (status == 0) return;
    std::string what = name_ + (status > 0 ? " exited with status " + std::to_string(status) : " was killed");
    if (!said.empty()) what += ": " + said;
    throw PrinterError(PrinterCondition::device_fault, what);
  }

 private:
  void start() {
    paper_.reset();
    // An empty command would take every job and print nothing.
    if (command_.find_first_not_of(" \t") == std::string::npos)
      throw PrinterError(PrinterCondition::device_fault, "CORKLORE_PRINTER names no command after \"|\"");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) printer_stream::fail(errno, name_);
    std::FILE* errors = std::tmpfile();
    if (!errors) {
      const int err = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      printer_stream::fail(err, name_);
    }
    errors_ = ::fcntl(::fileno(errors), F_DUPFD_CLOEXEC, 3);
    std::fclose(errors);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors_, 2);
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
    const int spawned =
        ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (spawned != 0) {
      ::close(ends[1]);
      close_errors();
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
    } catch (const PrinterError&) {
      throw broken;
    }
    const std::string said = first_line_of(errors_);
    close_errors();
    paper_.reset();
    if (status == 0) throw broken;
    std::string what = std::string(broken.what()) + "; " + name_ +
                       (status > 0 ? " exited with status " + std::to_string(status) : " was killed");
    if (!said.empty()) what += ": " + said;
    throw PrinterError(PrinterCondition::device_fault, what);
  }

  // Ends the job at once: the pipe closed, the command stopped and reaped.
  void stop_command() {
    close_pipe();
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = 0;
    }
    close_errors();
    paper_.reset();
  }

  void close_pipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
    pipe_signal_.release();
  }
  void close_errors() {
    if (errors_ >= 0) ::close(errors_);
    errors_ = -1;
  }

  std::string command_;
  PrinterOptions options_;
  std::string name_;
  pid_t pid_ = 0;
  int pipe_ = -1;
  int errors_ = -1;
  PaperText paper_;
  printer_stream::PipeSignalHold pipe_signal_;  // held while the pipe is open
};

}  // namespace

std::unique_ptr<Printer> make_command_printer(std::string command, PrinterOptions options) {
  return std::make_unique<CommandPrinter>(std::move(command), options);
}

}  // namespace corklore
