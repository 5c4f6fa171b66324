// Accented letters typed in a real terminal: CRKMAIN in tmux (80x25) on a fresh copy of the
// DEMO wine file. A producer typed as Château d'Orelle shows and is stored as CHATEAU D'ORELLE,
// files among the other CHATEAU wines in the producer listing, and the set passes
// `winefile check`; a search typed with an accent finds the wine stored without it, and a
// character no field can hold is refused with a beep.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

using test::Pane;
using test::Ran;
using test::run;
using test::sh_quote;

class LettersJourney : public DemoJourney {};

const std::string kListingPrompt = "Producer order.  (S)elect record, (P)rint, (F)orward, (M)enu: ";
constexpr int kProducerRow = 3, kProducerColumn = 28, kProducerWidth = 31;

// The producer column (35, 22 wide) of every line of the producer listing, page by page,
// until the first page comes round again.
std::vector<std::string> listed_producers(Pane& pane) {
  std::vector<std::string> producers;
  std::string first_page;
  for (int page = 1; page <= 10; ++page) {
    EXPECT_TRUE(pane.shows(23, 5, kListingPrompt)) << pane.dump();
    std::string rows;
    for (int row = 2; row <= 21; ++row) rows += pane.row(row) + "\n";
    if (page == 1) first_page = rows;
    else if (rows == first_page) break;
    for (int row = 2; row <= 21; ++row) {
      std::string producer = pane.at(row, 35, 22);
      while (!producer.empty() && producer.back() == ' ') producer.pop_back();
      if (!producer.empty()) producers.push_back(producer);
    }
    const std::string top = pane.row(2);
    pane.type("f");
    for (int wait = 0; wait < 250 && pane.row(2) == top; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return producers;
}

TEST_F(LettersJourney, AnAccentedProducerIsStoredAndFiledInPlainCapitalsAndFoundWithItsAccent) {
  Pane pane(crkmain());
  open_demo(pane);

  // Wine 3 (CHATEAU BELLE-RIVE) gets the producer Château d'Orelle; the screen shows the
  // letters as they will be stored while they are typed.
  ASSERT_NO_FATAL_FAILURE(show_wine(pane, 3));
  pane.type("e");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.type("2");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(21, 31, "Producer or negociant")) << pane.dump();
  pane.type("Château d");
  EXPECT_TRUE(pane.shows(kProducerRow, kProducerColumn, "CHATEAU D" + std::string(kProducerWidth - 9, '*')))
      << pane.dump();
  pane.type("'Orelle");
  EXPECT_TRUE(pane.shows(kProducerRow, kProducerColumn, "CHATEAU D'ORELLE" + std::string(kProducerWidth - 16, '*')))
      << pane.dump();
  pane.press("Enter");
  ASSERT_NO_FATAL_FAILURE(save_inventory_edit(pane));
  EXPECT_EQ(pane.at(kProducerRow, kProducerColumn, 16), "CHATEAU D'ORELLE");

  // In the producer listing it stands after CHATEAU D'AQUERIAC and before CHATEAU DES
  // JACQUES-ROY, as a name in plain capitals sorts.
  pane.type("m");
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  pane.type("3");
  ASSERT_TRUE(pane.shows(20, 25, "Select a number from 1 to 6: ")) << pane.dump();
  pane.type("2");
  const std::vector<std::string> producers = listed_producers(pane);
  ASSERT_EQ(producers.size(), 150u) << pane.dump();
  const auto at = std::find(producers.begin(), producers.end(), "CHATEAU D'ORELLE");
  ASSERT_NE(at, producers.end());
  ASSERT_TRUE(at != producers.begin() && at + 1 != producers.end());
  EXPECT_EQ(*(at - 1), "CHATEAU D'AQUERIAC");
  EXPECT_EQ(*(at + 1), "CHATEAU DES JACQUES-RO");
  EXPECT_TRUE(std::is_sorted(producers.begin(), producers.end())) << "the listing is in producer order";
  pane.type("m");
  ASSERT_TRUE(pane.shows(20, 25, "Select a number from 1 to 6: ")) << pane.dump();
  pane.type("5");
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();

  // A search typed with the accent finds the producer stored without it.
  pane.type("1");
  ASSERT_TRUE(pane.shows(23, 21, "or <CTRL> Q to cancel: ***")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(24, 19, "Press <ESC> when done, <CTRL>Q to cancel.")) << pane.dump();
  pane.press("Escape");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.type("2");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(21, 31, "Producer or negociant")) << pane.dump();
  // A character no field can hold is refused with a beep, and nothing is typed.
  EXPECT_FALSE(pane.bell());
  pane.type("€");
  EXPECT_TRUE(pane.rings()) << pane.dump();
  EXPECT_TRUE(pane.shows(kProducerRow, kProducerColumn, std::string(kProducerWidth, '*'))) << pane.dump();
  pane.type("bodegas muñ");
  EXPECT_TRUE(pane.shows(kProducerRow, kProducerColumn, "BODEGAS MUN" + std::string(kProducerWidth - 11, '*')))
      << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(24, 10, kFullChoice)) << pane.dump();
  EXPECT_EQ(pane.at(kProducerRow, kProducerColumn, 13), "BODEGAS MUNOZ");

  pane.type("m");
  ASSERT_NO_FATAL_FAILURE(end_from_main_menu(pane));

  const Ran check = check_demo();
  EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
}  // namespace corklore::test
