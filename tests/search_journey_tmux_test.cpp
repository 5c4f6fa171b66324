// A wine search in a real terminal: CRKMAIN in tmux (80x25) on a fresh copy of the DEMO wine
// file. Search by producer, browse, record a group tasting, save, and find the wine again
// with its tasting; the set passes `winefile check` afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"
#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

using test::Pane;
using test::Ran;
using test::run;
using test::sh_quote;

class SearchJourney : public DemoJourney {};

// The producer criterion typed on the search form: Return at the number prompt, ESC on the
// first field, line 2, the producer, Return to end the line changes.
void search_by_producer(Pane& pane, const std::string& producer) {
  ASSERT_TRUE(pane.shows(23, 21, "or <CTRL> Q to cancel: ***")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(24, 19, "Press <ESC> when done, <CTRL>Q to cancel.")) << pane.dump();
  pane.press("Escape");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.type("2");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(21, 31, "Producer or negociant")) << pane.dump();
  pane.type(producer);
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.press("Enter");
}


TEST_F(SearchJourney, SearchBrowseGroupTastingSaveAndFindAgain) {
  Pane pane(crkmain());
  open_demo(pane);
  pane.type("1");

  // Two wines of this producer, in vintage order; the next producer of its bucket ends it.
  search_by_producer(pane, "CHATEAU LA TOUR BLANCHE");
  ASSERT_TRUE(pane.shows(24, 10, kFullChoice)) << pane.dump();
  EXPECT_EQ(pane.at(1, 26, 28), "Wine  1  in File DEMO CELLAR");
  EXPECT_EQ(pane.at(4, 28, 4), "1982");
  pane.type("f");
  ASSERT_TRUE(pane.shows(4, 28, "1990")) << pane.dump();
  pane.type("f");
  ASSERT_TRUE(pane.shows(22, 21, "Wine not found. CHOICES: (B)ack,")) << pane.dump();
  pane.type("b");
  ASSERT_TRUE(pane.shows(4, 28, "1990")) << pane.dump();
  pane.type("b");
  ASSERT_TRUE(pane.shows(4, 28, "1982")) << pane.dump();

  // The 1982 has no tasting yet: a group tasting of its Body by two tasters, 4 and 5.
  pane.type("t");
  ASSERT_TRUE(pane.shows(23, 10, "(E)dit, (P)rint, (I)nventory, ")) << pane.dump();
  pane.type("e");
  ASSERT_TRUE(pane.shows(22, 21, "(E)dit, (N)ew Tasting, (G)roup Tasting")) << pane.dump();
  pane.type("g");
  ASSERT_TRUE(pane.shows(21, 21, "Press <RETURN> to continue")) << pane.dump();
  pane.press("Enter");  // the tasting date as given (none today)
  ASSERT_TRUE(pane.shows(22, 17, "Breathing time in hours and minutes (hh:mm).")) << pane.dump();
  pane.press("Escape");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.type("28");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(22, 12, "(1)Extra Light")) << pane.dump();
  pane.type("4");
  ASSERT_TRUE(pane.shows(20, 21, "# 1  = Medium Full")) << pane.dump();
  pane.type("5");
  ASSERT_TRUE(pane.shows(20, 21, "# 2  = Full   Average =  4.5 ")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(9, 57, "Full")) << pane.dump();
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(23, 21, "Review the Inventory Form? (Y/N): ")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows(22, 21, "Choices: (P)rint, Mar(K), (B)acK, (F)orward,")) << pane.dump();
  EXPECT_EQ(pane.at(1, 26, 28), "Wine  1  in File DEMO CELLAR");

  // A new search finds it again, its tasting on disk.
  pane.type("c");
  search_by_producer(pane, "CHATEAU LA TOUR BLANCHE");
  ASSERT_TRUE(pane.shows(24, 10, kFullChoice)) << pane.dump();
  EXPECT_EQ(pane.at(4, 28, 4), "1982");
  pane.type("t");
  ASSERT_TRUE(pane.shows(23, 10, "(E)dit, (P)rint, (I)nventory, ")) << pane.dump();
  EXPECT_EQ(pane.at(9, 57, 4), "Full");

  pane.type("m");
  ASSERT_NO_FATAL_FAILURE(end_from_main_menu(pane));

  const Ran check = check_demo();
  EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
}  // namespace corklore::test
