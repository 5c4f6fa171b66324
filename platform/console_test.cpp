#include "platform/console.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "testing/test_console.h"

namespace corklore::test {
namespace {

TEST(Console, PrintWrapsAtColumn80AndNeverScrolls) {
  TestConsole c;
  c.locate(25, 79);
  c.print("abcd");
  EXPECT_EQ(c.screen().at(25, 79).ch, 'a');
  EXPECT_EQ(c.screen().at(25, 80).ch, 'b');
  EXPECT_EQ(c.screen().row_text(1)[0], ' ');  // nothing scrolled into view
}

TEST(Console, ScriptEndsTheRun) {
  TestConsole c{"a"};
  EXPECT_EQ(c.wait_key(), "a");
  EXPECT_FALSE(c.poll_key().has_value());
  EXPECT_THROW(c.wait_key(), KeyScriptEnded);
}

TEST(Console, PollSeesOnlyKeysPressedWhileBusy) {
  TestConsole c;
  c.key("x").while_busy(keys::kCtrlQ);
  EXPECT_FALSE(c.poll_key().has_value());
  EXPECT_EQ(c.wait_key(), "x");
  EXPECT_EQ(c.poll_key(), keys::kCtrlQ);
}

TEST(Cp437, ControlCodesShowAsGlyphsAndRoundTrip) {
  for (int code = 1; code < 256; ++code) {
    std::string one(1, static_cast<char>(code));
    std::string utf8 = cp437::to_utf8(one);
    for (unsigned char b : utf8) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "code " << code;
    bool ok = false;
    EXPECT_EQ(cp437::from_utf8(utf8, &ok), one) << "code " << code;
    EXPECT_TRUE(ok);
  }
  EXPECT_EQ(cp437::to_utf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(cp437::from_utf8("Côte-Rôtie é"), "C\x93te-R\x93tie \x82");
  bool ok = true;
  EXPECT_EQ(cp437::from_utf8("a€b", &ok), "ab");
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace corklore::test
