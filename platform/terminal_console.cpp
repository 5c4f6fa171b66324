#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/utf8.h"

namespace corklore {
namespace {

// Entering: the alternate screen (the user's own screen comes back untouched), the numeric
// keypad giving digits, no automatic wrap at the right edge, the cursor hidden until the first
// frame places it.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b>\x1b[?7l\x1b[?25l";
// Leaving: colours reset, cursor shown, wrapping back on, and the user's own screen again.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
// The xterm window-size request: 25 rows, 80 columns.
constexpr std::string_view kAskToGrow = "\x1b[8;25;80t";
// How long a terminal is given to act on the request before the notice goes up.
constexpr int kGrowWaitMs = 300;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Held back with the ending signals while the terminal changes hands.
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// What the signal handlers need to put the terminal back. Handlers can reach nothing but
// file-level state, so the saved terminal state lives here while a TerminalConsole is open.
struct OpenTerminal {
  volatile std::sig_atomic_t armed = 0;
  volatile std::sig_atomic_t resized = 0;
  // The terminal's settings are put back through the input, the leaving sequence written to the
  // output: standard input may well be open for reading only (`CRKMAIN < /dev/tty`).
  int fd = -1;
  int out_fd = -1;
  termios saved{};
  termios raw{};
  int wake_read = -1;
  int wake_write = -1;
  // A key read sleeps in the read of the terminal itself (or is about to): a handler that must
  // wake the program makes the input non-blocking, so that the read returns at once, and notes
  // it here, for the reader to make it blocking again.
  volatile std::sig_atomic_t in_key_read = 0;
  volatile std::sig_atomic_t made_nonblocking = 0;
  struct sigaction previous_ending[std::size(kEndingSignals)]{};
  bool ending_installed[std::size(kEndingSignals)]{};
  struct sigaction previous_resize {};
  struct sigaction previous_stop {};
  struct sigaction previous_continue {};
  bool stop_installed = false;
  std::terminate_handler previous_terminate = nullptr;
  bool in_use = false;
};
OpenTerminal open_terminal;

// Async-signal-safe: write(2) and tcsetattr(3) only.
void write_quietly(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: the input made blocking again if a handler made it non-blocking.
void input_blocking_again() {
  if (!open_terminal.made_nonblocking) return;
  const int flags = ::fcntl(open_terminal.fd, F_GETFL);
  if (flags >= 0) ::fcntl(open_terminal.fd, F_SETFL, flags & ~O_NONBLOCK);
  open_terminal.made_nonblocking = 0;
}

// Async-signal-safe: wakes a program waiting for a key, in poll() or in the read itself.
void wake_key_wait() {
  if (open_terminal.wake_write >= 0) {
    char wake = 1;
    [[maybe_unused]] ssize_t n = ::write(open_terminal.wake_write, &wake, 1);
  }
  if (open_terminal.in_key_read && !open_terminal.made_nonblocking && open_terminal.fd >= 0) {
    const int flags = ::fcntl(open_terminal.fd, F_GETFL);
    if (flags >= 0 && ::fcntl(open_terminal.fd, F_SETFL, flags | O_NONBLOCK) == 0) open_terminal.made_nonblocking = 1;
  }
}

void restore_terminal_now() {
  input_blocking_again();
  if (!open_terminal.armed) return;
  open_terminal.armed = 0;
  write_quietly(open_terminal.out_fd, kLeave, sizeof kLeave - 1);
  ::tcsetattr(open_terminal.fd, TCSANOW, &open_terminal.saved);
}

// SIGTERM, SIGHUP, SIGINT, SIGQUIT: the terminal first, then the signal's own default action.
extern "C" void on_ending_signal(int sig) {
  int saved_errno = errno;
  restore_terminal_now();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  ::raise(sig);  // blocked while this handler runs; it strikes as soon as the handler returns
  errno = saved_errno;
}

// Raw mode and the alternate screen again, and the next frame measured and drawn in full:
// whatever the terminal showed meanwhile is not ours.
void take_terminal_again() {
  ::tcsetattr(open_terminal.fd, TCSANOW, &open_terminal.raw);
  write_quietly(open_terminal.out_fd, kEnter.data(), kEnter.size());
  open_terminal.armed = 1;
  open_terminal.resized = 1;
  wake_key_wait();
}

extern "C" void on_stop(int);

void install_stop_handler() {
  struct sigaction stop {};
  stop.sa_handler = on_stop;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
}

// SIGTSTP (CTRL-Z, or a signal from outside): the terminal goes back to the shell as it was
// found, the program stops, and once it is continued it takes the terminal again. A frame
// that was being written when the signal came is finished on the alternate screen and then
// drawn over in full.
extern "C" void on_stop(int) {
  int saved_errno = errno;
  const bool had_terminal = open_terminal.armed != 0;
  restore_terminal_now();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGTSTP, &fallback, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);  // the program stops here until it is continued
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  install_stop_handler();
  if (had_terminal && open_terminal.in_use) take_terminal_again();
  errno = saved_errno;
}

// SIGCONT after a stop that was not ours to see (SIGSTOP): the shell may have put its own
// settings on the terminal meanwhile. (After our own stop the terminal is not ours yet: the
// SIGTSTP handler takes it back once this returns.)
extern "C" void on_continue(int) {
  int saved_errno = errno;
  if (open_terminal.armed) take_terminal_again();
  errno = saved_errno;
}

extern "C" void on_resize(int) {
  int saved_errno = errno;
  open_terminal.resized = 1;
  wake_key_wait();
  errno = saved_errno;
}

void on_terminate() {
  restore_terminal_now();
  if (open_terminal.previous_terminate) open_terminal.previous_terminate();
  std::abort();
}

extern "C" void restore_at_exit() { restore_terminal_now(); }

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string system_reason() { return std::strerror(errno); }

// Holds back the signals we handle while the terminal changes hands, so none strikes between
// raw mode going on and its handler being in place.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kEndingSignals) sigaddset(&held, sig);
    for (int sig : kOtherSignals) sigaddset(&held, sig);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeldBack() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

termios raw_mode(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);      // CTRL-S and CTRL-Q are keys, not flow control
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);     // Enter arrives as 13, CR and LF untouched
  t.c_iflag &= ~static_cast<tcflag_t>(BRKINT);                    // a break sends no interrupt signal
  t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INPCK | PARMRK);   // all eight bits of UTF-8 input arrive
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);                     // output goes out exactly as rendered
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;  // eight-bit characters
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO);    // nothing typed is echoed: the program draws what it shows
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // keys arrive one by one, not a line at a time
  // CTRL-C and CTRL-\ are keys, not signals; the suspend key (CTRL-Z) suspends the program, as
  // it does every other program in the terminal.
  t.c_lflag |= ISIG;
  t.c_cc[VINTR] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);  // CTRL-V and CTRL-O are keys too
  t.c_cc[VMIN] = 1;   // a read waits for a byte (where it must not wait, poll() has said one is there) ...
  t.c_cc[VTIME] = 0;  // ... and returns what has arrived
  return t;
}

}  // namespace

TerminalSettings terminal_settings(const char* colorterm, const char* escdelay) {
  TerminalSettings s;
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    s.colour = ColourDepth::kTrueColour;
  if (escdelay && *escdelay) {
    std::string_view text(escdelay);
    bool digits = text.size() <= 6 &&
                  std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) s.escape_timeout_ms = std::min<std::int64_t>(std::atoll(escdelay), 10000);
  }
  return s;
}

std::optional<std::string> why_no_terminal(bool input_is_terminal, bool output_is_terminal, const char* term) {
  if (!input_is_terminal || !output_is_terminal)
    return std::string("Corklore needs a terminal to run in: its input and output must not be redirected.");
  if (!term || !*term) return std::string("Corklore needs a full-screen terminal, but TERM is not set.");
  if (std::strcmp(term, "dumb") == 0)
    return std::string("Corklore needs a full-screen terminal, but TERM is \"dumb\".");
  return std::nullopt;
}

std::string safe_for_terminal(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      bool control = (b < 0x20 && b != '\n' && b != '\t') || b == 0x7F;
      out += control ? '?' : static_cast<char>(b);
      ++i;
      continue;
    }
    // A well-formed character other than a C1 control (0x9B starts a sequence on many terminals).
    const std::optional<utf8::Character> c = utf8::character_at(text, i);
    if (c && !(c->cp >= 0x80 && c->cp < 0xA0)) {
      out.append(text.substr(i, c->length));
      i += c->length;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

std::unique_ptr<TerminalConsole> TerminalConsole::open() {
  if (auto why = why_no_terminal(::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1, std::getenv("TERM")))
    throw TerminalUnavailable(*why);
  if (open_terminal.in_use) throw TerminalUnavailable("Corklore's terminal is already open.");
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0)
    throw TerminalUnavailable("Corklore cannot read the terminal's settings: " + system_reason() + ".");
  TerminalSettings settings = terminal_settings(std::getenv("COLORTERM"), std::getenv("ESCDELAY"));
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(STDIN_FILENO, STDOUT_FILENO, saved, settings));
}

TerminalConsole::TerminalConsole(int input, int output, const termios& saved, TerminalSettings settings)
    : input_(input), output_(output), decoder_(settings.escape_timeout_ms), renderer_(settings.colour) {
  SignalsHeldBack held_back;
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw TerminalUnavailable("Corklore cannot set up the terminal: " + system_reason() + ".");
  termios raw = raw_mode(saved);
  if (::tcsetattr(input_, TCSADRAIN, &raw) != 0) {
    std::string reason = system_reason();
    ::close(wake[0]);
    ::close(wake[1]);
    throw TerminalUnavailable("Corklore cannot set up the terminal: " + reason + ".");
  }

  OpenTerminal& t = open_terminal;
  t.in_use = true;
  t.fd = input_;
  t.out_fd = output_;
  t.saved = saved;
  t.raw = raw;
  t.wake_read = wake[0];
  t.wake_write = wake[1];
  t.resized = 0;
  t.in_key_read = 0;
  t.made_nonblocking = 0;
  t.armed = 1;
  // Input that someone else made non-blocking cannot be slept on: poll() waits for it instead.
  const int input_flags = ::fcntl(input_, F_GETFL);
  sleep_in_read_ = input_flags >= 0 && (input_flags & O_NONBLOCK) == 0;

  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(restore_at_exit) == 0;
  t.previous_terminate = std::set_terminate(on_terminate);

  struct sigaction ending {};
  ending.sa_handler = on_ending_signal;
  sigemptyset(&ending.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    int sig = kEndingSignals[i];
    ::sigaction(sig, nullptr, &t.previous_ending[i]);
    // A signal the user chose to ignore (nohup, for one) stays ignored.
    t.ending_installed[i] = t.previous_ending[i].sa_handler != SIG_IGN;
    if (t.ending_installed[i]) ::sigaction(sig, &ending, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = on_resize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, &t.previous_resize);
  ::sigaction(SIGTSTP, nullptr, &t.previous_stop);
  // A program started where job control is off has SIGTSTP ignored: it stays so.
  t.stop_installed = t.previous_stop.sa_handler != SIG_IGN;
  if (t.stop_installed) install_stop_handler();
  struct sigaction resume {};
  resume.sa_handler = on_continue;
  resume.sa_flags = SA_RESTART;
  sigemptyset(&resume.sa_mask);
  ::sigaction(SIGCONT, &resume, &t.previous_continue);

  write_all(kEnter);
}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::restore() {
  if (restored_) return;
  restored_ = true;
  SignalsHeldBack held_back;
  restore_terminal_now();
  OpenTerminal& t = open_terminal;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (t.ending_installed[i]) ::sigaction(kEndingSignals[i], &t.previous_ending[i], nullptr);
  ::sigaction(SIGWINCH, &t.previous_resize, nullptr);
  if (t.stop_installed) ::sigaction(SIGTSTP, &t.previous_stop, nullptr);
  ::sigaction(SIGCONT, &t.previous_continue, nullptr);
  std::set_terminate(t.previous_terminate);
  int wake_read = t.wake_read, wake_write = t.wake_write;
  t.wake_read = t.wake_write = -1;
  ::close(wake_read);
  ::close(wake_write);
  t.fd = -1;
  t.out_fd = -1;
  t.in_use = false;
}

[[noreturn]] void TerminalConsole::hang_up() {
  // The terminal is gone: end the way a hang-up ends a program, with the settings put back
  // for whoever opens the terminal device next.
  restore_terminal_now();
  std::signal(SIGHUP, SIG_DFL);
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &hup, nullptr);
  ::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

void TerminalConsole::write_all(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(output_, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{output_, POLLOUT, 0};
      ::poll(&out, 1, -1);
      continue;
    }
    hang_up();
  }
}

bool TerminalConsole::wait_for_resize(int timeout_ms) {
  pollfd wake{open_terminal.wake_read, POLLIN, 0};
  for (std::int64_t until = now_ms() + timeout_ms, left; !open_terminal.resized && (left = until - now_ms()) > 0;) {
    if (::poll(&wake, 1, static_cast<int>(left)) > 0) {
      char drain[64];
      while (::read(open_terminal.wake_read, drain, sizeof drain) > 0) {}
    }
  }
  return open_terminal.resized != 0;
}

bool TerminalConsole::take_resize() {
  if (!open_terminal.resized) return false;
  open_terminal.resized = 0;
  return true;
}

bool TerminalConsole::wait_for_input(int timeout_ms, bool discard) {
  pollfd fds[2] = {{open_terminal.wake_read, POLLIN, 0}, {input_, POLLIN, 0}};
  int ready = ::poll(fds, 2, timeout_ms);
  if (ready < 0 && errno != EINTR) hang_up();
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    char drain[64];
    while (::read(open_terminal.wake_read, drain, sizeof drain) > 0) {}
  }
  if (ready > 0 && fds[1].revents) {
    if (fds[1].revents & POLLIN) {
      char buffer[4096];
      ssize_t n = ::read(input_, buffer, sizeof buffer);
      if (n > 0) {
        take_input(std::string_view(buffer, static_cast<std::size_t>(n)), discard);
      } else if ((n == 0 && (fds[1].revents & POLLHUP)) || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        hang_up();
      }
    } else {
      hang_up();  // POLLHUP or POLLERR with nothing left to read
    }
  }
  if (!discard)
    for (Key& k : decoder_.on_timeout(now_ms())) keys_.push_back(std::move(k));
  return open_terminal.resized != 0;  // left for the next frame to take
}

void TerminalConsole::take_input(std::string_view bytes, bool discard) {
  if (discard) {
    decoder_ = KeyDecoder(decoder_.escape_timeout_ms());
  } else {
    decoded_.clear();
    decoder_.feed(bytes, now_ms(), decoded_);
    for (Key& k : decoded_) keys_.push_back(std::move(k));
  }
}

void TerminalConsole::read_keys() {
  char buffer[4096];
  ssize_t n = -1;
  int error = EINTR;
  OpenTerminal& t = open_terminal;
  t.in_key_read = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // A handler that came before this point has left its resize to take; one that comes from
  // here on makes the read return at once.
  if (!t.resized) {
    n = ::read(input_, buffer, sizeof buffer);
    error = errno;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t.in_key_read = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  input_blocking_again();
  if (n > 0) take_input(std::string_view(buffer, static_cast<std::size_t>(n)), false);
  else if (n == 0 || (error != EINTR && error != EAGAIN && error != EWOULDBLOCK)) hang_up();  // the terminal is gone
  if (decoder_.pending())
    for (Key& k : decoder_.on_timeout(now_ms())) keys_.push_back(std::move(k));
}

namespace {

// One paragraph broken between words into lines of at most `width` characters (ASCII text).
void wrap_paragraph(std::string_view text, std::size_t width, std::string& out) {
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\r\n";
      line.clear();
    }
    while (word.size() > width) {  // no room for the word even alone
      if (!line.empty()) {
        out += line + "\r\n";
        line.clear();
      }
      out += std::string(word.substr(0, width)) + "\r\n";
      word.remove_prefix(width);
    }
    if (!word.empty()) line += (line.empty() ? "" : " ") + std::string(word);
  }
  out += line;
}

}  // namespace

std::string too_small_notice(int rows, int cols) {
  const std::size_t width = static_cast<std::size_t>(std::max(cols, 1));
  std::string out;
  wrap_paragraph(kWindowTooSmall, width, out);
  out += "\r\n\r\n";
  wrap_paragraph("This window has " + std::to_string(cols) + " columns and " + std::to_string(rows) +
                     " rows: please make it larger.",
                 width, out);
  return out;
}

void TerminalConsole::show_too_small_notice(int rows, int cols) {
  // Wrapping stays on for a line that fills the width exactly.
  write_all("\x1b[0m\x1b[?25l\x1b[2J\x1b[H\x1b[?7h" + too_small_notice(rows, cols));
}

void TerminalConsole::fit_window() {
  if (take_resize()) {
    measure_ = true;
    renderer_.invalidate();
  }
  bool notice_shown = false;
  while (measure_) {
    measure_ = false;
    winsize size{};
    // A terminal that cannot tell its size is taken to be large enough.
    if (::ioctl(output_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) break;
    if (size.ws_row >= Screen::kRows && size.ws_col >= Screen::kCols) {
      asked_to_grow_ = false;
      break;
    }
    if (!asked_to_grow_) {
      asked_to_grow_ = true;
      write_all(kAskToGrow);
      if (wait_for_resize(kGrowWaitMs)) {
        take_resize();
        measure_ = true;
        renderer_.invalidate();
        continue;
      }
    }
    show_too_small_notice(size.ws_row, size.ws_col);
    notice_shown = true;
    renderer_.invalidate();
    // Keys typed at the notice are dropped: the user cannot see what they would act on.
    while (!wait_for_input(-1, true)) {}
    take_resize();
    measure_ = true;
  }
  if (notice_shown) write_all("\x1b[?7l");
}

void TerminalConsole::render(std::string_view then) {
  if (restored_) return;
  fit_window();
  frame_bytes_.clear();  // keeps its room for the next frame
  renderer_.update(screen_, frame_bytes_);
  frame_bytes_ += then;
  if (!frame_bytes_.empty()) write_all(frame_bytes_);
}

void TerminalConsole::present() { render(""); }

void TerminalConsole::beep() { render("\a"); }

Key TerminalConsole::wait_key() {
  for (;;) {
    if (!keys_.empty()) {
      Key k = std::move(keys_.front());
      keys_.pop_front();
      last_poll_ms_ = now_ms();
      return k;
    }
    render("");
    if (auto deadline = decoder_.deadline_ms())
      wait_for_input(static_cast<int>(std::max<std::int64_t>(0, *deadline - now_ms())), false);
    else if (sleep_in_read_) read_keys();  // one system call per key
    else wait_for_input(-1, false);
  }
}

std::optional<Key> TerminalConsole::poll_key() {
  // The terminal is asked, and the screen brought up to date, at most once a millisecond: a
  // walk polls between every two wines, thousands of times a second, and a key pressed is
  // taken, and a change shown, within a millisecond either way. The millisecond in which the
  // last key was read counts as asked already, so a search that finds its wine at once sends
  // the screen it leads to in one write, without the searching rows before it.
  if (keys_.empty()) {
    const std::int64_t now = now_ms();
    if (now != last_poll_ms_) {
      last_poll_ms_ = now;
      render("");
      wait_for_input(0, false);
    }
  }
  if (keys_.empty()) return std::nullopt;
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void TerminalConsole::pause(std::chrono::milliseconds how_long) {
  render("");
  // Keys pressed meanwhile stay with the terminal until the program asks for them.
  for (std::int64_t until = now_ms() + how_long.count(), left; (left = until - now_ms()) > 0;)
    if (wait_for_resize(static_cast<int>(left))) render("");
}

int run_on_terminal(const std::function<int(Console&)>& program, std::string_view program_name) {
  const std::string prefix = program_name.empty() ? "" : std::string(program_name) + ": ";
  std::unique_ptr<TerminalConsole> console;
  try {
    console = TerminalConsole::open();
  } catch (const TerminalUnavailable& e) {
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), e.what());
    return 1;
  }
  try {
    int status = program(*console);
    console->restore();
    return status;
  } catch (const std::exception& e) {
    console->restore();
    std::fprintf(stderr, "%sCorklore stopped on an unexpected error: %s\n", prefix.c_str(),
                 safe_for_terminal(e.what()).c_str());
    return 2;
  } catch (...) {
    console->restore();
    std::fprintf(stderr, "%sCorklore stopped on an unexpected error.\n", prefix.c_str());
    return 2;
  }
}

}  // namespace corklore
