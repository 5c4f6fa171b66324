// The terminal back end in a real pseudo-terminal: console_probe (and CRKMAIN) run with a pty
// as their terminal; the test types bytes, reads the output through the replay terminal and
// checks the screen, the keys the program decoded, and the terminal's modes afterwards.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/screen.h"
#include "testing/vt_replay.h"

namespace corklore::test {
namespace {

using namespace std::chrono_literals;
using Environment = std::vector<std::pair<std::string, std::string>>;

const std::string kProbe = std::string(CORKLORE_BIN_DIR) + "/console_probe";

// The modes a program might change and must put back.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A program running with a pseudo-terminal as its terminal.
class PtyProgram {
 public:
  PtyProgram(const std::string& path, const Environment& env, int rows = 25, int cols = 80) : replay_(30, 100) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // The test keeps the terminal side open too, to read its modes before and after the run.
    if (::openpty(&master_, &terminal_side_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(terminal_side_, &modes_at_start_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::login_tty(terminal_side_);  // the pty becomes the controlling terminal and fds 0-2
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and abort() leave no core files behind
      // Whatever the test runner ignores or blocks, the program starts with the defaults.
      for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH}) std::signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::unsetenv("ESCDELAY");
      ::unsetenv("COLORTERM");
      ::setenv("TERM", "xterm-256color", 1);
      for (const auto& [name, value] : env) {
        if (value.empty()) ::unsetenv(name.c_str());
        else ::setenv(name.c_str(), value.c_str(), 1);
      }
      char* const args[] = {const_cast<char*>(path.c_str()), nullptr};
      ::execv(path.c_str(), args);
      ::_exit(127);
    }
  }

  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_side_ >= 0) ::close(terminal_side_);
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0 && terminal_side_ >= 0; }
  pid_t pid() const { return pid_; }

  void type(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
  }

  // Reads what the program writes until `done` holds for the screen, or 10 seconds pass.
  bool read_until(const std::function<bool(VtReplay&)>& done, std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done(replay_)) {
      if (std::chrono::steady_clock::now() > until) return false;
      read_some(50);
    }
    return true;
  }

  // Reads whatever arrives for this long.
  void read_for(std::chrono::milliseconds how_long) {
    auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) read_some(20);
  }

  // Waits for the program to end (reading its last output) and returns its wait status.
  int wait_exit(std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the program did not end";
        return -1;
      }
      read_some(20);
    }
    exited_ = true;
    read_for(100ms);
    return status;
  }

  termios modes_now() const {
    termios t{};
    ::tcgetattr(terminal_side_, &t);
    return t;
  }
  const termios& modes_at_start() const { return modes_at_start_; }
  // The program's terminal is this side's open file: its status flags are the program's.
  bool input_nonblocking() const { return (::fcntl(terminal_side_, F_GETFL) & O_NONBLOCK) != 0; }

  VtReplay& screen() { return replay_; }
  const std::string& output() const { return output_; }

 private:
  void read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return;
    char buffer[8192];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
    replay_.apply(std::string_view(buffer, static_cast<std::size_t>(n)));
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int terminal_side_ = -1;
  bool exited_ = false;
  termios modes_at_start_{};
  VtReplay replay_;
  std::string output_;
};

bool row_starts(VtReplay& vt, int row, int col, const std::string& text) {
  return vt.text_utf8(row, col, 80).rfind(text, 0) == 0;
}

bool probe_ready(VtReplay& vt) { return row_starts(vt, 10, 3, "Key:") && vt.cursor_visible(); }

// The last key the probe read, as hex (row 10, from column 8).
std::string last_key(VtReplay& vt) {
  std::string text = vt.text_utf8(10, 8, 20);
  return text.substr(0, text.find("  "));
}

// Every key the probe read, as hex, comma-separated (row 11).
std::string key_history(VtReplay& vt) {
  std::string text = vt.text_utf8(11, 3, 75);
  return text.substr(0, text.find("  "));
}

void expect_terminal_restored(PtyProgram& p) {
  EXPECT_TRUE(same_modes(p.modes_now(), p.modes_at_start())) << "terminal modes not restored";
  EXPECT_FALSE(p.screen().alternate_screen()) << "still on the alternate screen";
  EXPECT_TRUE(p.screen().cursor_visible()) << "cursor left hidden";
  EXPECT_TRUE(p.screen().autowrap()) << "wrapping left off";
}

class ProbeColours : public ::testing::TestWithParam<const char*> {};

TEST_P(ProbeColours, DrawsItsScreenInTheKnownTerminalLanguage) {
  PtyProgram p(kProbe, {{"COLORTERM", GetParam()}});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready)) << p.screen().row_utf8(1);
  VtReplay& vt = p.screen();
  EXPECT_TRUE(vt.alternate_screen());
  EXPECT_NE(p.output().find("\x1b>"), std::string::npos) << "numeric keypad asked for";
  EXPECT_FALSE(vt.application_keypad());
  EXPECT_FALSE(vt.autowrap());
  EXPECT_EQ(
      vt.text_utf8(1, 1, 80), "╔" + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "═";
        return s;
      }() + "╗");
  EXPECT_EQ(vt.text_utf8(2, 1, 35), "║ CONSOLE PROBE: press keys; q ends");
  EXPECT_EQ(vt.text_utf8(25, 80, 1), "╝");
  EXPECT_EQ(vt.text_utf8(6, 19, 32), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");

  Screen seen = vt.to_screen();
  EXPECT_EQ(seen.at(4, 3).attr, Attr::of(14, 1)) << "Heading";
  EXPECT_EQ(seen.at(4, 12).attr, Attr::of(20, 7)) << "Alert blinks";
  EXPECT_EQ(seen.at(4, 19).attr, Attr::of(4, 7)) << "Title";
  EXPECT_EQ(seen.at(4, 26).attr, Attr::of(7, 0)) << "Mono";
  EXPECT_EQ(seen.at(2, 3).attr, Attr::of(15, 1));
  EXPECT_TRUE(vt.problems().empty()) << vt.problems().front();
  if (std::string(GetParam()) == "truecolor") EXPECT_NE(p.output().find("38;2;"), std::string::npos);
  else EXPECT_EQ(p.output().find("38;2;"), std::string::npos);
  p.type("q");
  EXPECT_EQ(p.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, ProbeColours, ::testing::Values("", "truecolor"));

TEST(TerminalPty, KeysArriveAsPcKeyTexts) {
  struct Typed {
    const char* what;
    std::string bytes;
    std::string hex;
  };
  const Typed table[] = {
      {"arrow", "\x1b[A", "00 48"},      {"ESC alone", "\x1b", "1B"},
      {"CTRL-Q", "\x11", "11"},          {"CTRL-S", "\x13", "13"},
      {"CTRL-C", "\x03", "03"},          {"e acute", "\xc3\xa9", "82"},
      {"Backspace", "\x7f", "08"},       {"Enter", "\r", "0D"},
      {"F10", "\x1b[21~", "00 44"},      {"application keypad 5", "\x1bOu", "35"},
      {"Ctrl-Up", "\x1b[1;5A", "00 8D"}, {"Alt-y, never Y", "\x1by", "00 15"},
      {"Home", "\x1b[1~", "00 47"},
  };
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  std::string history;
  for (const Typed& t : table) {
    p.type(t.bytes);
    history += (history.empty() ? "" : ",") + t.hex;
    EXPECT_TRUE(p.read_until([&](VtReplay& vt) { return key_history(vt) == history; }, 3s))
        << t.what << ": history reads " << key_history(p.screen()) << ", wanted " << history;
  }
  EXPECT_EQ(last_key(p.screen()), "00 47");
  // CTRL-C, CTRL-Q and CTRL-S were keys: the program is still running, and answers.
  p.type("q");
  EXPECT_EQ(p.wait_exit(), 0);
  expect_terminal_restored(p);
}

TEST(TerminalPty, EscDelaySetsHowLongEscWaitsForTheRestOfASequence) {
  for (const char* escdelay : {"", "1500"}) {
    PtyProgram p(kProbe, {{"ESCDELAY", escdelay}});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.read_until(probe_ready));
    p.type("\x1b");
    std::this_thread::sleep_for(300ms);
    p.type("[B");
    // With the 50 ms default the ESC stood alone; with 1500 ms the three bytes are one key.
    std::string want = *escdelay ? "00 50" : "1B,5B,42";
    EXPECT_TRUE(p.read_until([&](VtReplay& vt) { return key_history(vt) == want; }, 5s))
        << "ESCDELAY=" << escdelay << ": " << key_history(p.screen());
    p.type("q");
    EXPECT_EQ(p.wait_exit(), 0);
  }
}

// A walk polls the keyboard between wines: while nothing on the screen changes, the polls send
// the terminal nothing, and a key typed meanwhile is taken by a later poll.
TEST(TerminalPty, PollingAnUnchangedScreenSendsNothingAndTakesTheKeyTyped) {
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  p.type("w");
  ASSERT_TRUE(p.read_until([](VtReplay& vt) { return row_starts(vt, 12, 3, "WALKING"); }, 3s));
  p.read_for(100ms);  // thousands of polls
  const std::size_t sent = p.output().size();
  p.read_for(100ms);
  EXPECT_EQ(p.output().size(), sent) << "a poll sent something though nothing changed";
  p.type("\x11");
  EXPECT_TRUE(p.read_until([](VtReplay& vt) { return row_starts(vt, 12, 3, "POLLED 11"); }, 3s))
      << p.screen().text_utf8(12, 3, 20);
  p.type("q");
  EXPECT_EQ(p.wait_exit(), 0);
}

TEST(TerminalPty, BeepIsBel) {
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  p.type("b");
  EXPECT_TRUE(p.read_until([](VtReplay& vt) { return vt.beeps() == 1; }, 3s));
  p.type("q");
  EXPECT_EQ(p.wait_exit(), 0);
}

TEST(TerminalPty, NormalEndRestoresTheTerminal) {
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  EXPECT_FALSE(same_modes(p.modes_now(), p.modes_at_start())) << "raw mode while running";
  p.type("q");
  int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  expect_terminal_restored(p);
}

TEST(TerminalPty, SignalsFromOutsideRestoreTheTerminalAndStillEndTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    PtyProgram p(kProbe, {});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.read_until(probe_ready));
    ::kill(p.pid(), sig);
    int status = p.wait_exit();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << ": status " << status;
    expect_terminal_restored(p);
  }
}

TEST(TerminalPty, EscapingExceptionIsReportedAfterTheTerminalIsRestored) {
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  p.type("t");
  int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  expect_terminal_restored(p);
  std::size_t left_screen = p.output().rfind("\x1b[?1049l");
  std::size_t message = p.output().find("Corklore stopped on an unexpected error: the probe was asked to fail");
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(left_screen, message) << "the message must land on the user's own screen";
}

TEST(TerminalPty, TerminateRestoresTheTerminal) {
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  p.type("T");
  int status = p.wait_exit();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  expect_terminal_restored(p);
}

TEST(TerminalPty, DumbTerminalGetsAMessageAndStatusOne) {
  for (const char* term : {"dumb", ""}) {
    PtyProgram p(kProbe, {{"TERM", term}});
    ASSERT_TRUE(p.started());
    int status = p.wait_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "TERM=" << term << ": " << status;
    EXPECT_NE(p.output().find("Corklore needs a full-screen terminal"), std::string::npos) << p.output();
    EXPECT_EQ(p.output().find('\x1b'), std::string::npos) << "no screen drawing on a dumb terminal";
    EXPECT_TRUE(same_modes(p.modes_now(), p.modes_at_start()));
  }
}

TEST(TerminalPty, NoTerminalAtAllGetsAMessageAndStatusOne) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::setenv("TERM", "xterm", 1);
    char* const args[] = {const_cast<char*>(kProbe.c_str()), nullptr};
    ::execv(kProbe.c_str(), args);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(text, "Corklore needs a terminal to run in: its input and output must not be redirected.\n");
}

TEST(TerminalPty, SmallWindowIsAskedToGrowThenShowsANoticeUntilEnlarged) {
  PtyProgram p(kProbe, {}, 24, 80);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until([](VtReplay& vt) {
    return row_starts(vt, 1, 1, "Corklore needs a window of at least 80 columns by 25 rows.");
  })) << p.screen().row_utf8(1);
  ASSERT_EQ(p.screen().resize_requests().size(), 1u);
  EXPECT_EQ(p.screen().resize_requests()[0], (std::pair<int, int>{25, 80}));
  EXPECT_TRUE(row_starts(p.screen(), 3, 1, "This window has 80 columns and 24 rows: please make it larger."));

  p.type("z");        // typed at the notice: nobody can see what it would act on, so it is dropped
  p.resize(24, 100);  // still too short: the notice stays, with the new size
  EXPECT_TRUE(p.read_until([](VtReplay& vt) {
    return row_starts(vt, 3, 1, "This window has 100 columns and 24 rows");
  })) << p.screen().row_utf8(3);
  EXPECT_EQ(p.screen().resize_requests().size(), 1u) << "asked once until the window fits";

  p.resize(25, 80);
  EXPECT_TRUE(p.read_until(probe_ready)) << p.screen().row_utf8(1);
  EXPECT_TRUE(row_starts(p.screen(), 2, 1, "║ CONSOLE PROBE"));
  EXPECT_EQ(last_key(p.screen()), "");
  EXPECT_TRUE(p.screen().problems().empty()) << p.screen().problems().front();
  p.type("q");
  EXPECT_EQ(p.wait_exit(), 0);
  expect_terminal_restored(p);
}

TEST(TerminalPty, ResizeRedrawsTheWholeScreen) {
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  p.type("a");
  ASSERT_TRUE(p.read_until([](VtReplay& vt) { return last_key(vt) == "61"; }));
  std::size_t before = p.output().size();
  p.screen().apply("\x1b[2J");  // forget what was shown: only a full redraw brings it back
  p.resize(30, 100);
  EXPECT_TRUE(p.read_until([](VtReplay& vt) { return last_key(vt) == "61" && row_starts(vt, 2, 3, "CONSOLE"); }));
  EXPECT_NE(p.output().find("\x1b[2J", before), std::string::npos);
  p.type("q");
  EXPECT_EQ(p.wait_exit(), 0);
}

// A program waiting for a key sleeps in the read of the terminal; resizes that come at any
// moment of that wait wake it for the frame, leave no key lost and the input blocking again.
TEST(TerminalPty, ResizesWhileWaitingForAKeyLoseNoKeyAndLeaveTheInputBlocking) {
  PtyProgram p(kProbe, {});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.read_until(probe_ready));
  for (int round = 0; round < 3; ++round) {
    for (int r = 0; r < 60; ++r) {
      p.resize(r % 2 ? 30 : 25, r % 2 ? 100 : 80);
      if (r % 10 == 0) p.type("b");
    }
    p.type("a");
    ASSERT_TRUE(p.read_until([](VtReplay& vt) { return last_key(vt) == "61"; })) << key_history(p.screen());
    p.read_for(50ms);
    EXPECT_FALSE(p.input_nonblocking());
    p.type("c");
    ASSERT_TRUE(p.read_until([](VtReplay& vt) { return last_key(vt) == "63"; }));
    const std::string history = key_history(p.screen());
    const std::string typed = "62,62,62,62,62,62,61,63";
    EXPECT_EQ(history.substr(history.size() - std::min(history.size(), typed.size())), typed);
  }
  p.type("q");
  EXPECT_EQ(p.wait_exit(), 0);
  EXPECT_FALSE(p.input_nonblocking());
}

TEST(TerminalPty, CrkmainAsksForTheMonitorType) {
  PtyProgram p(std::string(CORKLORE_BIN_DIR) + "/CRKMAIN", {});
  ASSERT_TRUE(p.started());
  EXPECT_TRUE(p.read_until([](VtReplay& vt) {
    return row_starts(vt, 3, 18, "Are you using a color monitor? (Y/N): ");
  })) << p.screen().row_utf8(3);
  ::kill(p.pid(), SIGTERM);
  p.wait_exit();
  expect_terminal_restored(p);
}

}  // namespace
}  // namespace corklore::test
