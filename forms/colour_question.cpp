/*
 * Puts the prompt up again after each unwanted key, so the code stored in the wine is one of the
 * digits 1, 2 and 3.
 */
#include "forms/colour_question.h"

#include "kit/screen_kit.h"

namespace corklore {

char ask_colour_code(Console& console) {
  for (;;) {
    console.locate(22, 16);
    console.print("Color Spectrum - (1)Red, (2)White, (3)Rose: ");
    Key key = key_wait(console);
    if (key == "1" || key == "2" || key == "3") {
      console.locate(22, 1);
      clear_rows(console, 1);
      return key[0];
    }
  }
}

void colour_question(Console& console, WineRecord& wine) { wine[42] = std::string(1, ask_colour_code(console)); }

}  // namespace corklore
