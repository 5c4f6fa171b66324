// The index and bin listing in a real terminal: CRKMAIN in tmux (80x25) on a fresh copy of the
// DEMO wine file. The producer listing, Forward through every page and around to the first,
// a page on paper, Select a wine, edit it from the record view, and the listing again with
// the change; the set passes `winefile check` afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/temp_dir.h"
#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "Producer order.  (S)elect record, (P)rint, (F)orward, (M)enu: ";
const std::string kFirstLine = "100  VINO NOBILE DI MONTEPULCIAN  AVIGNONESI ROSSI       2017 1    $31.00  D24";
const std::string kLastLine = "133  PROKUPAC                     ZUPA KRUSEVAC          1988 12   $4.75   D1";

class ListingJourney : public DemoJourney {};

// Waits until row 2 no longer shows `before` (the next page has been drawn); its new text.
std::string next_first_row(Pane& pane, const std::string& before) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string now = pane.row(2);
  while (now == before && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    now = pane.row(2);
  }
  return now;
}

TEST_F(ListingJourney, ProducerPagesAroundTheOrderThenSelectEditAndListAgain) {
  Pane pane(crkmain());
  open_demo(pane);
  pane.type("3");
  ASSERT_TRUE(pane.shows(3, 31, "INDEX and BIN LISTING")) << pane.dump();
  ASSERT_TRUE(pane.shows(20, 25, "Select a number from 1 to 6: ")) << pane.dump();
  pane.type("2");

  // 150 wines: seven pages of 20 and one of 10, then the first page again.
  ASSERT_TRUE(pane.shows(23, 5, kPrompt)) << pane.dump();
  EXPECT_TRUE(pane.shows(1, 1, "NO.  APPELLATION or VARIETAL      PRODUCER               VNT. QUA. PRICE   BIN "))
      << pane.dump();
  ASSERT_TRUE(pane.shows(2, 1, kFirstLine)) << pane.dump();
  std::string first_row = pane.row(2);
  for (int page = 2; page <= 8; ++page) {
    pane.type("f");
    first_row = next_first_row(pane, first_row);
    ASSERT_TRUE(pane.shows(23, 5, kPrompt)) << "page " << page << "\n" << pane.dump();
    if (page < 8) {
      EXPECT_NE(pane.at(21, 1, 79), std::string(79, ' ')) << "page " << page << " is full\n" << pane.dump();
    }
  }
  ASSERT_TRUE(pane.shows(11, 1, kLastLine)) << pane.dump();
  EXPECT_EQ(pane.at(12, 1, 79), std::string(79, ' '));

  // The last page on paper, then around to the first page.
  pane.type("p");
  ASSERT_TRUE(pane.shows(23, 5, kPrompt)) << pane.dump();
  pane.type("f");
  ASSERT_TRUE(pane.shows(2, 1, kFirstLine)) << pane.dump();
  EXPECT_FALSE(pane.bell());

  // Select wine 100 and change its quantity from 1 to 4.
  pane.type("s");
  ASSERT_TRUE(pane.shows(23, 21, "Wine number: ***")) << pane.dump();
  pane.type("100");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows(24, 10, "(B)ack, (F)orward, (C)hange search, (M)ain menu: ")) << pane.dump();
  EXPECT_NE(pane.row(1).find("Wine  100  in File DEMO CELLAR"), std::string::npos) << pane.dump();
  pane.type("e");
  ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
  pane.type("11");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows_anywhere("Number of bottles.")) << pane.dump();
  pane.type("4");
  pane.press("Enter");
  ASSERT_NO_FATAL_FAILURE(save_inventory_edit(pane));

  // From the record view, the main menu; the listing shows the wine as saved.
  pane.type("m");
  ASSERT_TRUE(pane.shows(19, 25, "Select a number from 1 to 7:")) << pane.dump();
  pane.type("3");
  ASSERT_TRUE(pane.shows(20, 25, "Select a number from 1 to 6: ")) << pane.dump();
  pane.type("2");
  ASSERT_TRUE(pane.shows(23, 5, kPrompt)) << pane.dump();
  EXPECT_TRUE(pane.shows(2, 1, "100  VINO NOBILE DI MONTEPULCIAN  AVIGNONESI ROSSI       2017 4    $31.00  D24"))
      << pane.dump();

  pane.type("m");
  ASSERT_TRUE(pane.shows(20, 25, "Select a number from 1 to 6: ")) << pane.dump();
  pane.type("6");
  ASSERT_TRUE(pane.shows(10, 35, "DON'T FORGET")) << pane.dump();
  pane.type("n");
  ASSERT_TRUE(pane.shows_anywhere("ENDED 0")) << pane.dump();

  const std::string printed = read_file(paper());
  EXPECT_NE(printed.find(" 133 PROKUPAC"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("VINO NOBILE"), std::string::npos) << "only the last page was printed";

  const Ran check = check_demo();
  EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
}  // namespace corklore::test
