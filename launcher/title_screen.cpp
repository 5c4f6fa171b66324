/*
 * Draws the launcher's opening screen as a timed sequence on a cleared 80-column screen: the frame
 * piece by piece, then the title lines together, then the loading line. Characters are placed
 * first and become visible at the next present, so whatever is placed between two presents appears
 * at once. The pause lengths come from the caller's TitleScreenTiming, and the colours are set
 * directly, whatever the console's colour mode.
 */
#include "launcher/title_screen.h"

#include <string_view>

#include "base/cp437.h"
#include "kit/deliverable_texts.h"
#include "kit/screen_kit.h"

namespace corklore {

namespace {

constexpr int kLeft = 4, kRight = 75, kTop = 1, kBottom = 23;
// 35 on each side fill columns 5 to 74, exactly the space between the corners at kLeft and kRight;
// changing one of these constants means changing the others.
constexpr int kHalfWidth = 35;  // top and bottom lines: 35 characters each side of the middle

constexpr int kBrightWhite = 15, kWhite = 7, kBlinkingBrightWhite = 31, kBlack = 0;

void put_at(Console& console, int row, int col, unsigned char code) {
  console.locate(row, col);
  console.put_char(code);
}

void centred_at(Console& console, int row, std::string_view text, int foreground) {
  console.set_colors(foreground, kBlack);
  console.locate(row, centred_column(static_cast<int>(text.size())));
  console.print(text);
}

// Presenting comes before the pause, so the wait is spent looking at the piece just drawn.
void step(Console& console, const TitleScreenTiming& timing) {
  console.present();
  console.pause(timing.per_step);
}

// Takes 35 steps for the top line, 1 for its corners, 21 for the sides, 1 for the lower corners
// and 35 for the bottom line: 93 in all, or 744 ms at the default 8 ms.
void draw_frame(Console& console, const TitleScreenTiming& timing) {
  // The top line from the middle outward: columns 40 and 39 first, 74 and 5 last.
  for (int i = 1; i <= kHalfWidth; ++i) {
    put_at(console, kTop, 39 + i, cp437::kDoubleHorizontal);
    put_at(console, kTop, 40 - i, cp437::kDoubleHorizontal);
    step(console, timing);
  }
  put_at(console, kTop, kRight, cp437::kDoubleTopRight);
  put_at(console, kTop, kLeft, cp437::kDoubleTopLeft);
  step(console, timing);
  for (int row = kTop + 1; row <= kBottom - 1; ++row) {
    put_at(console, row, kLeft, cp437::kDoubleVertical);
    put_at(console, row, kRight, cp437::kDoubleVertical);
    step(console, timing);
  }
  put_at(console, kBottom, kLeft, cp437::kDoubleBottomLeft);
  put_at(console, kBottom, kRight, cp437::kDoubleBottomRight);
  step(console, timing);
  // The bottom line from both ends toward the middle: columns 5 and 74 first, 39 and 40 last.
  for (int i = 1; i <= kHalfWidth; ++i) {
    put_at(console, kBottom, kLeft + i, cp437::kDoubleHorizontal);
    put_at(console, kBottom, kRight - i, cp437::kDoubleHorizontal);
    step(console, timing);
  }
}

}  // namespace

void show_title_screen(Console& console, const TitleScreenTiming& timing) {
  console.set_colors(kWhite, kBlack);
  console.show_cursor(false);
  console.clear_screen();
  step(console, timing);

  draw_frame(console, timing);

  centred_at(console, 5, deliverable::kLauncherPublisher, kBrightWhite);
  centred_at(console, 7, "Corklore", kBrightWhite);
  centred_at(console, 12, "Version 2.11", kWhite);
  centred_at(console, 16, deliverable::kLauncherNotice, kWhite);
  centred_at(console, 17, deliverable::kRightsHolder, kWhite);
  centred_at(console, 18, deliverable::kRightsHolderCity, kWhite);
  centred_at(console, 19, deliverable::kLauncherReservedRights, kWhite);
  console.present();
  console.pause(timing.reading);

  centred_at(console, 21, "Loading Program", kBlinkingBrightWhite);
  // Affects only what is printed later; the loading line already placed keeps its blinking white.
  console.set_colors(kWhite, kBlack);
  console.present();
  console.pause(timing.loading);
}

}  // namespace corklore
