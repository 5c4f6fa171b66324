// Printing in a real terminal: CRKMAIN in tmux (80x25) on a fresh copy of the DEMO wine file,
// its printer a file. Wine 2 printed from the record view in layouts 3 and 6, the file read
// back as the paper; then the printer setup changed to a printer without automatic line
// feed, the control file read back, and one more line printed through the new line ending.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/temp_dir.h"
#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

class PrinterJourney : public DemoJourney {};

const std::string kPrintPrompt = "Tasting with Inventory, (6)Bin Listing, (7)End Print: ";

const std::string kWineTwoOnPaper =
    "    PAUILLAC  CHATEAU LA TOUR BLANCHE 1990\n"
    "\n"
    "    A RED from BORDEAUX, FRANCE\n"
    "    Vendor:        AUCTION, SPRING SALE\n"
    "    Purchase Date: 09/26/92       Price:        $72.00\n"
    "    Value:        $189.71         Quantity:      2\n"
    "    Bin #:         F14\n"
    "    Occasion:\n"
    "    Food:          DUCK CONFIT\n"
    "    Year Ready:    2003           Breathe Time:  2\n"
    "    Drink by:      2013           Rating:        13\n"
    "    Sweetness:     Dry\n"
    "\n"
    "    Tasting Date: 12/19/01             Breathe Time (hh:mm): 2:00\n"
    "    Appearance\n"
    "      Color:     Red-Brown             Intensity:   Medium\n"
    "      Clarity:   Very Bright\n"
    "    Bouquet\n"
    "      Aroma:     Pleasant              Intensity:   Moderate\n"
    "    Taste\n"
    "      Sweetness: Dry                   Body:        Heavy\n"
    "      Softness:  Firm                  Acidity:     Acid\n"
    "      Flavor:    Full                  Balance:     Well balanced\n"
    "      Finish:    Very Smooth           Aftertaste:  60\n"
    "    Comments\n"
    "      Brick rim, cigar box and dried plum on the nose.\n"
    "      Fully mature; drink up.\n"
    "      Group tasting, 7 tasters; descriptors and scores averaged.\n"
    "    Rating (0 - 20): 13\n"
    "      Appearance (0 - 4): 3            Bouquet (0 - 5):         4\n"
    "      Taste (0 - 6):      3            Overall Quality (0 - 5): 3\n"
    "\n"
    "\n";
const std::string kWineTwoBinLine = "2    PAUILLAC                     CHATEAU LA TOUR BLANCH 1990 2    $72.00  F14\n";

void print_wine(Pane& pane, int wine, const std::string& layouts) {
  ASSERT_NO_FATAL_FAILURE(show_wine(pane, wine));
  pane.type("p");
  ASSERT_TRUE(pane.shows(21, 32, "Printer must be on!")) << pane.dump();
  for (char layout : layouts) {
    ASSERT_TRUE(pane.shows(24, 15, kPrintPrompt)) << pane.dump();
    pane.type(std::string(1, layout));
  }
  ASSERT_TRUE(pane.shows(24, 10, kFullChoice)) << pane.dump();
  EXPECT_EQ(pane.at(21, 1, 79), std::string(79, ' '));
  pane.type("m");
}

TEST_F(PrinterJourney, RecordViewPrintToAFileThenNoAutoLineFeed) {
  Pane pane(crkmain());
  open_demo(pane);

  print_wine(pane, 2, "367");
  const std::string first_session = kWineTwoOnPaper + kWineTwoBinLine + "\n\n\n\n";
  EXPECT_EQ(read_file(paper()), first_session);

  // The printer setup: a printer without automatic line feed.
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  pane.type("6");
  ASSERT_TRUE(pane.shows(8, 27, "Printer has auto line feed.")) << pane.dump();
  ASSERT_TRUE(pane.shows(14, 26, "Change printer setup? (Y/N): ")) << pane.dump();
  pane.type("y");
  ASSERT_TRUE(pane.shows(8, 23, "Do you have a printer? (Y/N): ")) << pane.dump();
  pane.type("y");
  ASSERT_TRUE(pane.shows(12, 18, "Does printer have auto linefeed? (Y/N): ")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  const std::string control = read_file(drive() + "/DEMO.WNA");
  EXPECT_EQ(control.substr(0, control.find('\n') + 1), "DEMO CELLAR,Y,N\r\n");
  pane.type("6");
  ASSERT_TRUE(pane.shows(8, 22, "Printer does not have auto line feed.")) << pane.dump();
  pane.type("n");

  // The same paper through the new line ending.
  print_wine(pane, 2, "67");
  EXPECT_EQ(read_file(paper()), first_session + kWineTwoBinLine + "\n\n\n\n");

  ASSERT_NO_FATAL_FAILURE(end_from_main_menu(pane));
}

}  // namespace
}  // namespace corklore::test
