#include "platform/terminal_console.h"

#include <gtest/gtest.h>

namespace corklore {
namespace {

TEST(TerminalSettings, EscDelayGivesTheEscapeTimeout) {
  struct Case {
    const char* escdelay;
    std::int64_t ms;
  };
  const Case table[] = {
      {nullptr, 50},  {"", 50},       {"25", 25},   {"0", 0},        {"1000", 1000},
      {"-5", 50},     {"abc", 50},    {"12ms", 50}, {" 30", 50},     {"999999", 10000},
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
  const Case table[] = {
      {"plain text", "cannot open B:CELLAR.WNA", "cannot open B:CELLAR.WNA"},
      {"escape sequence in a name", "cannot open \x1b]0;owned\x07\x1b[2J", "cannot open ?]0;owned??[2J"},
      {"carriage return and backspace", "a\rb\bc\x7f", "a?b?c?"},
      {"line feed and tab stay", "one\ntwo\tthree", "one\ntwo\tthree"},
      {"UTF-8 stays", "Ch\xc3\xa2teau \xe2\x95\x90", "Ch\xc3\xa2teau \xe2\x95\x90"},
      {"raw 8-bit CSI", "x\x9b" "31mx", "x?31mx"},
      {"C1 CSI as UTF-8", "x\xc2\x9b" "31mx", "x??31mx"},
      {"CP437 bytes that are no UTF-8", "Rh\x93ne", "Rh?ne"},
      {"character cut off at the end", "ab\xe2\x95", "ab??"},
  };
  for (const Case& c : table) EXPECT_EQ(safe_for_terminal(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corklore
