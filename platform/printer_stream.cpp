/*
 * Pushes bytes into a descriptor that may refuse them, alternating write and poll until all are
 * taken or a deadline passes. A failed system call leaves as a PrinterError with a condition drawn
 * from errno, a passed deadline as no_response. The SIGPIPE hold is separate: the caller takes it
 * before writing, so that a vanished reader shows up here as EPIPE.
 */
#include "platform/printer_stream.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace corklore::printer_stream {

PrinterCondition condition_of(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return PrinterCondition::out_of_paper;
    default: return PrinterCondition::device_fault;
  }
}

void fail(int error_number, const std::string& what) {
  throw PrinterError(condition_of(error_number), what + ": " + std::strerror(error_number));
}

void time_out(const std::string& what, std::chrono::milliseconds how_long) {
  throw PrinterError(PrinterCondition::no_response,
                     what + ": nothing accepted for " + std::to_string(how_long.count()) + " ms");
}

void PipeSignalHold::hold() {
  if (held_) return;
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe, &old);
  was_blocked_ = sigismember(&old, SIGPIPE) == 1;
  held_ = true;
}

void PipeSignalHold::release() {
  if (!held_) return;
  held_ = false;
  // SIGPIPE was already blocked before hold(), so the mask and any pending signal stay as they
  // are.
  if (was_blocked_) return;
  sigset_t pipe, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  // Unblocking with SIGPIPE still pending would deliver it at once, so it is taken off first; the
  // zero time-out keeps this from waiting.
  if (sigismember(&pending, SIGPIPE) == 1) {
    const timespec no_wait{};
    sigtimedwait(&pipe, nullptr, &no_wait);
  }
  sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
}

void write_all(int fd, std::string_view bytes, std::chrono::milliseconds how_long, const std::string& name,
               const SideReader& side) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point give_up = Clock::now() + how_long;
  int side_fd = side.fd;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      // Any progress restarts the allowance: it limits one silence, not the whole write.
      give_up = Clock::now() + how_long;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) fail(errno, name);
    // Rounded up, so 0.4 ms left polls for 1 ms instead of timing out early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0) time_out(name, how_long);
    pollfd p[2] = {{fd, POLLOUT, 0}, {side_fd, POLLIN, 0}};
    const int ready = ::poll(p, side_fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) fail(errno, name);
    if (ready == 0) time_out(name, how_long);
    // Reading the side does not count as being accepted: the time-out keeps running.
    if (side_fd >= 0 && p[1].revents != 0 && !side.read()) side_fd = -1;
    // POLLERR or POLLHUP on `fd`: the next write reports what happened.
  }
}

}  // namespace corklore::printer_stream
