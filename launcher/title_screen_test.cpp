/*
 * Records everything the title screen shows and checks both the finished picture and the order in
 * which it grew. The fixture runs show_title_screen once before each test on a console that copies
 * the screen at every present and notes every pause. The tests then pick frames by index: frame 0
 * is the cleared screen, each drawing step adds one, and the last two are the title lines and the
 * loading line.
 */
#include "launcher/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"
#include "testing/test_console.h"
#include "kit/deliverable_texts.h"

namespace corklore::test {
namespace {

// Keeps a copy of the screen each time it is shown, and the pauses in between.
class RecordingConsole : public TestConsole {
 public:
  void present() override {
    TestConsole::present();
    frames.push_back(screen());
  }
  // Notes the pause without waiting, so the tests do not take as long as the real title. The frame
  // count stored with it tells which frame was on show: a count of n means frames[n - 1].
  void pause(std::chrono::milliseconds how_long) override { pauses.push_back({frames.size(), how_long}); }

  struct Pause {
    std::size_t after_frames;
    std::chrono::milliseconds length;
  };
  std::vector<Screen> frames;
  std::vector<Pause> pauses;
};

// Columns of row `row` that hold `code`, as a text of 80 marks: '#' where it is, '.' elsewhere.
std::string marks(const Screen& s, int row, unsigned char code) {
  std::string out;
  // Screen columns count from 1 and string positions from 0, so column 39 is found at index 38 of
  // the result.
  for (int col = 1; col <= 80; ++col) out += s.at(row, col).ch == code ? '#' : '.';
  return out;
}

std::string run_of(int from, int to) {  // '#' in columns from..to, '.' elsewhere
  std::string out(80, '.');
  for (int col = from; col <= to; ++col) out[col - 1] = '#';
  return out;
}

class TitleScreen : public ::testing::Test {
 protected:
  // The console and the timing are members and already built when SetUp runs, so each test starts
  // from a complete recording of its own.
  void SetUp() override { show_title_screen(console, timing); }
  const Screen& final_screen() const { return console.frames.back(); }
  RecordingConsole console;
  // The three lengths differ from each other and from the defaults, so a swapped or ignored
  // setting shows up in the recorded pauses.
  TitleScreenTiming timing{std::chrono::milliseconds(3), std::chrono::milliseconds(1500),
                           std::chrono::milliseconds(400)};
};

TEST_F(TitleScreen, FrameCoversRows1To23AndColumns4To75) {
  const Screen& s = final_screen();
  // 3 blanks, a corner, 70 lines, a corner and 5 blanks make up the 80 columns.
  EXPECT_EQ(
      s.row_utf8(1), "   ╔" + std::string() + [] {
        std::string line;
        for (int i = 0; i < 70; ++i) line += "═";
        return line;
      }() + "╗     ");
  for (int row = 2; row <= 22; ++row) {
    EXPECT_EQ(s.at(row, 4).ch, cp437::kDoubleVertical) << row;
    EXPECT_EQ(s.at(row, 75).ch, cp437::kDoubleVertical) << row;
    EXPECT_EQ(s.at(row, 3).ch, ' ') << row;
    EXPECT_EQ(s.at(row, 76).ch, ' ') << row;
  }
  EXPECT_EQ(s.at(23, 4).ch, cp437::kDoubleBottomLeft);
  EXPECT_EQ(s.at(23, 75).ch, cp437::kDoubleBottomRight);
  EXPECT_EQ(marks(s, 23, cp437::kDoubleHorizontal), run_of(5, 74));
  EXPECT_EQ(s.row_text(24), std::string(80, ' '));
  EXPECT_FALSE(s.cursor_visible);
}

TEST_F(TitleScreen, TopLineGrowsOutwardFromTheMiddle) {
  // The first frame is the cleared screen; then one frame per pair of characters.
  ASSERT_GT(console.frames.size(), 36u);
  // Frame i holds the line from column 40 - i to 39 + i: 39 to 40 in frame 1, 38 to 41 in frame 2,
  // and the full 5 to 74 in frame 35.
  EXPECT_EQ(marks(console.frames[1], 1, cp437::kDoubleHorizontal), run_of(39, 40));
  EXPECT_EQ(marks(console.frames[2], 1, cp437::kDoubleHorizontal), run_of(38, 41));
  EXPECT_EQ(marks(console.frames[35], 1, cp437::kDoubleHorizontal), run_of(5, 74));
  EXPECT_EQ(console.frames[35].at(1, 4).ch, ' ');  // corners come after the line
  EXPECT_EQ(console.frames[35].at(2, 4).ch, ' ');  // and the sides after the corners
}

TEST_F(TitleScreen, SidesGoDownThenBottomLineClosesInFromBothEnds) {
  // Find the frame where the bottom corners appear: every side row is drawn by then.
  std::size_t corners = 0;
  // Searching for the first frame with the corner avoids fixing its index, which depends on how
  // many steps come before it.
  for (std::size_t i = 0; i < console.frames.size(); ++i) {
    if (console.frames[i].at(23, 4).ch == cp437::kDoubleBottomLeft) {
      corners = i;
      break;
    }
  }
  // Zero would mean that the corner was never found; the index must also be large enough for the
  // two frames looked at before it.
  ASSERT_GT(corners, 0u);
  EXPECT_EQ(console.frames[corners - 1].at(22, 75).ch, cp437::kDoubleVertical);
  // Each side row has a frame of its own, so two frames before the corners only row 21 has been
  // reached.
  EXPECT_EQ(console.frames[corners - 2].at(22, 4).ch, ' ');  // row 22 is the last side row drawn
  EXPECT_EQ(marks(console.frames[corners], 23, cp437::kDoubleHorizontal), std::string(80, '.'));
  std::string first_pair(80, '.');
  first_pair[4] = first_pair[73] = '#';  // columns 5 and 74
  EXPECT_EQ(marks(console.frames[corners + 1], 23, cp437::kDoubleHorizontal), first_pair);
  EXPECT_EQ(marks(console.frames[corners + 35], 23, cp437::kDoubleHorizontal), run_of(5, 74));
  // After 34 pairs columns 5 to 38 and 41 to 74 are filled; index 38 is column 39, which the 35th
  // pair fills together with column 40.
  EXPECT_EQ(marks(console.frames[corners + 34], 23, cp437::kDoubleHorizontal)[38], '.');  // 39 comes last
}

TEST_F(TitleScreen, TitleLinesAreCentredInTheirColours) {
  const Screen& s = final_screen();
  struct Line {
    int row;
    std::string text;
    int foreground;
    bool blink;
  } lines[] = {
      {5, std::string(deliverable::kLauncherPublisher), 15, false},
      {7, "Corklore", 15, false},
      {12, "Version 2.11", 7, false},
      {16, std::string(deliverable::kLauncherNotice), 7, false},
      {17, std::string(deliverable::kRightsHolder), 7, false},
      {18, std::string(deliverable::kRightsHolderCity), 7, false},
      {19, std::string(deliverable::kLauncherReservedRights), 7, false},
      {21, "Loading Program", 15, true},
  };
  for (const Line& line : lines) {
    int n = static_cast<int>(line.text.size());
    // Integer division drops the half and n % 2 puts it back as a whole column: 15 characters give
    // 32 + 1 + 1 = 34, the same as rounding 33.5 up.
    int col = (80 - n) / 2 + 1 + (n % 2);  // halves round up
    EXPECT_EQ(s.text(line.row, col, n), line.text) << line.row;
    // A blank just before the text shows that it does not begin further to the left.
    EXPECT_EQ(s.at(line.row, col - 1).ch, ' ') << line.row;
    Attr a = s.at(line.row, col).attr;
    EXPECT_EQ(a.foreground(), line.foreground) << line.row;
    EXPECT_EQ(a.background(), 0) << line.row;
    EXPECT_EQ(a.blink(), line.blink) << line.row;
  }
  EXPECT_EQ(s.text(7, 37, 8), "Corklore");
  EXPECT_EQ(s.text(12, 35, 12), "Version 2.11");
  // The loading line was printed in blinking white, so 7 on 0 here proves that the colours were
  // set back afterwards.
  EXPECT_EQ(console.attr(), Attr::of(7, 0));
}

TEST_F(TitleScreen, LoadingAppearsOnlyAfterTheReadingPauseAndStaysAMoment) {
  ASSERT_GE(console.pauses.size(), 2u);
  // The last two pauses are the reading one and the loading one; the pauses before them belong to
  // the drawing steps.
  const auto& reading = console.pauses[console.pauses.size() - 2];
  EXPECT_EQ(reading.length, timing.reading);
  // Exactly one frame is still to come when the reading pause begins, the one that adds the
  // loading line.
  EXPECT_EQ(reading.after_frames, console.frames.size() - 1);  // then the last frame
  EXPECT_EQ(console.pauses.back().length, timing.loading);
  EXPECT_EQ(console.pauses.back().after_frames, console.frames.size());
  const Screen& before = console.frames[reading.after_frames - 1];
  EXPECT_EQ(before.text(7, 37, 8), "Corklore");
  // 15 characters centred start at column 34, and that stretch of row 21 must be empty while the
  // title is being read.
  EXPECT_EQ(before.text(21, 34, 15), std::string(15, ' '));
  EXPECT_EQ(final_screen().text(21, 34, 15), "Loading Program");
}

}  // namespace
}  // namespace corklore::test
