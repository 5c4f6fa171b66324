/*
 * Tests the terminal console from outside: a child process runs a small program on a
 * pseudo-terminal, while the parent collects its output and compares the terminal's settings
 * before and after. The recorded bytes are then replayed to see which screen, cursor and wrap
 * state the user is left with. The other tests call the free functions for settings, refusal
 * messages, text cleaning and the small-window notice directly, so they need no terminal.
 */
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/vt_replay.h"

namespace corklore::test {
namespace {

// What a pseudo-terminal shows and how its modes stand after a short program ran on it with
// its standard input opened on the terminal for reading only (as `CRKMAIN < /dev/tty` does).
struct ReadOnlyInputRun {
  std::string output;
  // Stays -1 when the pseudo-terminal cannot be opened or the child does not exit normally, so
  // neither can pass for the program's own status.
  int status = -1;
  bool modes_restored = false;
};

ReadOnlyInputRun run_with_read_only_input() {
  ReadOnlyInputRun run;
  int master = -1, terminal_side = -1;
  // Exactly the smallest window the console accepts. With one row or column less, fit_window()
  // would put up its notice and wait for a resize that nobody here sends, and the run would hang.
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &terminal_side, nullptr, nullptr, &size) != 0) return run;
  termios before{};
  ::tcgetattr(terminal_side, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::login_tty(terminal_side);
    // After login_tty() standard output is the terminal, so its name opens the same device again.
    // Descriptor 0 then refuses writes, and the leaving sequence reaches the terminal only if it
    // goes out through standard output.
    const int read_only = ::open(::ttyname(STDOUT_FILENO), O_RDONLY | O_NOCTTY);
    if (read_only < 0 || ::dup2(read_only, STDIN_FILENO) < 0) ::_exit(120);
    ::close(read_only);
    ::setenv("TERM", "xterm-256color", 1);
    const int status = run_on_terminal([](Console& c) {
      c.locate(3, 5);
      c.print("drawn");
      c.present();
      // Differs from the 1 and 2 that run_on_terminal() returns for its own failures and from the
      // 120 of a failed set-up above, so 7 proves that the program ran to its end.
      return 7;
    });
    ::_exit(status);
  }
  // The test holds the terminal side open too, so the end of the program shows as its exit,
  // not as the end of the output: read until it has exited and nothing more is waiting.
  int status = 0;
  bool ended = false;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    // Checked only after a poll that found nothing for 20 ms, so output still queued when the
    // child exits is read before the loop ends.
    if (ended) break;
    const pid_t waited = ::waitpid(pid, &status, WNOHANG);
    // A failing waitpid() counts as the end too; otherwise the loop would go on polling for ever.
    ended = waited == pid || waited < 0;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  termios after{};
  ::tcgetattr(terminal_side, &after);
  run.modes_restored = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                       before.c_lflag == after.c_lflag && std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
  ::close(master);
  ::close(terminal_side);
  return run;
}

TEST(TerminalRestore, ReadOnlyStandardInputStillGetsTheTerminalBack) {
  const ReadOnlyInputRun run = run_with_read_only_input();
  EXPECT_EQ(run.status, 7);
  EXPECT_TRUE(run.modes_restored);
  VtReplay vt;
  vt.apply(run.output);
  // Searched in the raw bytes, since by the end of the replay the alternate screen that held the
  // text has been left.
  EXPECT_NE(run.output.find("drawn"), std::string::npos) << "the program drew on the terminal";
  EXPECT_FALSE(vt.alternate_screen()) << "the user's own screen is back";
  EXPECT_TRUE(vt.cursor_visible());
  EXPECT_TRUE(vt.autowrap());
}

TEST(TerminalSettings, EscDelayGivesTheEscapeTimeout) {
  struct Case {
    const char* escdelay;
    std::int64_t ms;
  };
  // 50 is the default that rejected values keep. "999999" passes the six-character limit and is
  // capped at 10000, while the twenty-digit value is refused by its length before any conversion
  // could overflow.
  const Case table[] = {
      {nullptr, 50},
      {"", 50},
      {"25", 25},
      {"0", 0},
      {"1000", 1000},
      {"-5", 50},
      {"abc", 50},
      {"12ms", 50},
      {" 30", 50},
      {"999999", 10000},
      {"99999999999999999999", 50},
  };
  for (const Case& c : table)
    EXPECT_EQ(terminal_settings(nullptr, c.escdelay).escape_timeout_ms, c.ms) << (c.escdelay ? c.escdelay : "(unset)");
}

TEST(TerminalSettings, ExactColoursOnlyWhereTheTerminalAnnouncesThem) {
  EXPECT_EQ(terminal_settings("truecolor", nullptr).colour, ColourDepth::kTrueColour);
  EXPECT_EQ(terminal_settings("24bit", nullptr).colour, ColourDepth::kTrueColour);
  EXPECT_EQ(terminal_settings(nullptr, nullptr).colour, ColourDepth::kSixteen);
  EXPECT_EQ(terminal_settings("", nullptr).colour, ColourDepth::kSixteen);
  EXPECT_EQ(terminal_settings("yes", nullptr).colour, ColourDepth::kSixteen);
}

TEST(TerminalSettings, NoTerminalToDrawOnIsSaidPlainly) {
  EXPECT_EQ(why_no_terminal(true, true, "xterm-256color"), std::nullopt);
  EXPECT_EQ(why_no_terminal(true, true, "screen"), std::nullopt);
  // value_or("") turns a missing reason into an empty string, so the comparison fails cleanly
  // instead of reading an empty optional.
  EXPECT_EQ(why_no_terminal(true, true, "dumb").value_or(""),
            "Corklore needs a full-screen terminal, but TERM is \"dumb\".");
  EXPECT_EQ(why_no_terminal(true, true, nullptr).value_or(""),
            "Corklore needs a full-screen terminal, but TERM is not set.");
  EXPECT_EQ(why_no_terminal(true, true, "").value_or(""),
            "Corklore needs a full-screen terminal, but TERM is not set.");
  const std::string redirected = "Corklore needs a terminal to run in: its input and output must not be redirected.";
  EXPECT_EQ(why_no_terminal(false, true, "xterm").value_or(""), redirected);
  EXPECT_EQ(why_no_terminal(true, false, "xterm").value_or(""), redirected);
}

TEST(SafeForTerminal, OutsideTextCannotSendEscapeSequences) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // Refused bytes are replaced one at a time: C2 9B decodes to the control U+009B and gives two
  // question marks, as does the cut-off E2 95. The literals are split after \x9b because a hex
  // escape would otherwise take in the digits 31 as well.
  const Case table[] = {
      {"plain text", "cannot open B:CELLAR.WNA", "cannot open B:CELLAR.WNA"},
      {"escape sequence in a name", "cannot open \x1b]0;owned\x07\x1b[2J", "cannot open ?]0;owned??[2J"},
      {"carriage return and backspace", "a\rb\bc\x7f", "a?b?c?"},
      {"line feed and tab stay", "one\ntwo\tthree", "one\ntwo\tthree"},
      {"UTF-8 stays", "Ch\xc3\xa2teau \xe2\x95\x90", "Ch\xc3\xa2teau \xe2\x95\x90"},
      {"raw 8-bit CSI",
       "x\x9b"
       "31mx",
       "x?31mx"},
      {"C1 CSI as UTF-8",
       "x\xc2\x9b"
       "31mx",
       "x??31mx"},
      {"CP437 bytes that are no UTF-8", "Rh\x93ne", "Rh?ne"},
      {"character cut off at the end", "ab\xe2\x95", "ab??"},
  };
  for (const Case& c : table) EXPECT_EQ(safe_for_terminal(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corklore::test

namespace corklore::test {
namespace {

// Splits at CR LF. The blank line between the two sentences comes back as an empty string, and the
// last piece, which has no line end, is added before returning.
std::vector<std::string> notice_lines(int rows, int cols) {
  std::vector<std::string> lines;
  const std::string text = too_small_notice(rows, cols);
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 2;
  }
}

TEST(TooSmallNotice, BreaksBetweenWordsToFitTheWindow) {
  // The sentences are broken separately. At 40 columns the first line stops at 38 characters,
  // because " columns" would bring it to 46.
  EXPECT_EQ(notice_lines(24, 80),
            (std::vector<std::string>{"Corklore needs a window of at least 80 columns by 25 rows.", "",
                                      "This window has 80 columns and 24 rows: please make it larger."}));
  EXPECT_EQ(notice_lines(24, 40),
            (std::vector<std::string>{"Corklore needs a window of at least 80", "columns by 25 rows.", "",
                                      "This window has 40 columns and 24 rows:", "please make it larger."}));
  // Even the narrowest width, 9, holds the longest word, the 8 letters of "Corklore", so no word
  // is cut and the text can be joined again with single spaces.
  for (int cols : {60, 33, 17, 9}) {
    SCOPED_TRACE(cols);
    std::string words;
    for (const std::string& line : notice_lines(20, cols)) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << line;
      EXPECT_FALSE(line.starts_with(" ") || line.ends_with(" ")) << line;
      // The empty separator line adds no space of its own; the line after it supplies the single
      // one between the sentences.
      words += (words.empty() || line.empty() ? "" : " ") + line;
    }
    // Nothing lost, no word split: the lines put back together are the two sentences.
    EXPECT_EQ(words, "Corklore needs a window of at least 80 columns by 25 rows. This window has " +
                         std::to_string(cols) + " columns and 20 rows: please make it larger.");
  }
  // A word longer than the window is cut, the rest kept.
  EXPECT_EQ(notice_lines(20, 5).front(), "Corkl");
}

}  // namespace
}  // namespace corklore::test
