/*
 * Types a string of keys at a fixture console, runs the question, then checks the stored code, the
 * keys left over and the screen.
 */
#include "forms/colour_question.h"

#include <gtest/gtest.h>

#include "testing/form_fixture.h"

namespace corklore::test {
namespace {

using test::FormFixture;

// In the fourth case A, RETURN, escape and 0 are passed over before 2 answers; its literal is
// split so that \x1b does not take in the digits after it.
TEST(ColourQuestion, AsksUntilOneTwoOrThree) {
  struct Case {
    const char* keys;
    const char* code;
  } cases[] = {{"1", "1"},
               {"2", "2"},
               {"3", "3"},
               {"A\r\x1b"
                "02",
                "2"},
               {"49 3", "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FormFixture fx;
    fx.console.type(c.keys);
    ASSERT_TRUE(fx.run([&] { colour_question(fx.state.console, fx.state.wine); }));
    EXPECT_EQ(fx.state.wine[42], c.code);
    EXPECT_EQ(fx.console.keys_left(), 0u);
    EXPECT_EQ(fx.row(22), std::string(80, ' ')) << "row 22 is cleared";
  }
}

TEST(ColourQuestion, QuestionAtRow22Column16) {
  FormFixture fx;
  fx.console.type("x");
  EXPECT_FALSE(fx.run([&] { colour_question(fx.state.console, fx.state.wine); }));
  EXPECT_EQ(fx.text(22, 16, 44), "Color Spectrum - (1)Red, (2)White, (3)Rose: ");
  // The 44 characters printed from column 16 leave the cursor at 16 + 44 = 60.
  EXPECT_EQ(fx.console.screen().cursor_col, 60);
  EXPECT_EQ(fx.console.beeps(), 0);
}

}  // namespace
}  // namespace corklore::test
