#pragma once
// Where a screen goes next. Screens return a destination; the shell's loop dispatches, so a
// run of any length keeps a flat call stack.

namespace corklore {

enum class Destination {
  MainMenu,
  ExitScreen,
  StartSearch,       // the number prompt of a new search
  ShowWineByNumber,  // Next::wine holds the number
  PrinterMenu,
  Listing,
  Supplementary,
  Instructions,
  PrinterSetup,
  Restart,  // start-up again from the colour question
  Quit,     // end the program
};

struct Next {
  Destination where = Destination::MainMenu;
  int wine = 0;
};

}  // namespace corklore
