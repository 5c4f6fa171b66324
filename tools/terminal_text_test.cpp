#include "tools/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corklore::test {
namespace {

TEST(EscapedForTerminal, ControlsAndStrayBytesBecomeGlyphsAndPrintableTextStays) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"plain words, tab\tand line\n", "plain words, tab\tand line\n"},
      {"Ch\xC3\xA2teau \xE2\x82\xAC \xF0\x9F\x8D\xB7", "Ch\xC3\xA2teau \xE2\x82\xAC \xF0\x9F\x8D\xB7"},  // UTF-8 kept
      {"\x1B[5mBlink\x07\x07", "\xE2\x86\x90[5mBlink\xE2\x80\xA2\xE2\x80\xA2"},                          // ESC, BEL
      {"\r\x7F", "\xE2\x99\xAA\xE2\x8C\x82"},                                                            // CR, DEL
      {"\x9B[31m", "\xC2\xA2[31m"},                  // a lone CSI byte: CP437's cent sign
      {"\xC2\x9B[31m", "\xE2\x94\xAC\xC2\xA2[31m"},  // CSI as UTF-8 is a control all the same
      {"\xC0\xAF", "\xE2\x94\x94\xC2\xBB"},          // an overlong '/' is no UTF-8
      {"\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},  // nor is a surrogate
      {"cut \xE2\x82", "cut \xCE\x93\xC3\xA9"},      // nor a sequence cut short
  };
  for (const Case& c : cases) EXPECT_EQ(escaped_for_terminal(c.text), c.shown) << c.text;
}

TEST(TerminalSafeBuffer, EscapesWhatIsWrittenInPiecesAndSendsAnUnendedLineAtTheEnd) {
  std::ostringstream target;
  {
    TerminalSafeBuffer buffer(target);
    std::ostream out(&buffer);
    out << "one \x1B"
        << "[2J\n"
        << "\xE2"
        << "\x82\xAC"
        << " and no line feed";
  }
  EXPECT_EQ(target.str(), "one \xE2\x86\x90[2J\n\xE2\x82\xAC and no line feed");
}

}  // namespace
}  // namespace corklore::test
