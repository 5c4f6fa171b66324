// In a real terminal (tmux, 80x25) on a fresh copy of the DEMO wine file: a wine deleted, a
// tasting replaced with New Tasting, a producer changed (re-filed) in CRKMAIN; then
// `winefile history` lists the three with the fields before and after, `undelete` and
// `revert` give the wine and the tasting back byte for byte as they were stored, and
// `winefile check` finds nothing.

#include <gtest/gtest.h>

#include <string>

#include "testing/demo_journey.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

class HistoryInTmux : public DemoJourney {
 protected:
  Ran winefile(const std::string& arguments) {
    return run(sh_quote(kBinDir + "/winefile") + " " + arguments + " 2>&1");
  }
  std::string set() const { return sh_quote(drive() + "/DEMO"); }
  // Fields 1..19 and the tasting record of wine n as stored.
  std::string inventory(int n) const { return read_file(drive() + "/DEMO.W").substr((n - 1) * 274 + 33, 241); }
  std::string tasting(int n) const { return read_file(drive() + "/DEMO.WA").substr((n - 1) * 227, 227); }
};


TEST_F(HistoryInTmux, DeleteNewTastingAndRefileAreKeptAndGivenBack) {
  const std::string wine7 = inventory(7), tasting7 = tasting(7);
  const std::string tasting5 = tasting(5), inventory3 = inventory(3);
  {
    Pane pane(crkmain());
    enter_demo(pane, "122626");
    // Wine 7 deleted.
    show_wine(pane, 7);
    pane.type("d");
    ASSERT_TRUE(pane.shows(22, 21, "Type 'D' to Delete the wine,")) << pane.dump();
    pane.type("D");
    ASSERT_TRUE(pane.shows(22, 21, "CHOICES: (B)ack, (F)orward, (C)hange search,")) << pane.dump();
    pane.type("m");
    // Wine 5's tasting replaced by a new one: today's date, no breathing time.
    show_wine(pane, 5);
    pane.type("t");
    ASSERT_TRUE(pane.shows(23, 10, "(E)dit, (P)rint, (I)nventory, ")) << pane.dump();
    pane.type("e");
    ASSERT_TRUE(pane.shows(22, 21, "(E)dit, (N)ew Tasting, (G)roup Tasting")) << pane.dump();
    pane.type("n");
    ASSERT_TRUE(pane.shows(21, 21, "Press <RETURN> to continue")) << pane.dump();
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(22, 17, "Breathing time in hours and minutes (hh:mm).")) << pane.dump();
    pane.press("Escape");
    ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(23, 21, "Review the Inventory Form? (Y/N): ")) << pane.dump();
    pane.type("n");
    ASSERT_TRUE(pane.shows(22, 21, "Choices: (P)rint, Mar(K), (B)acK, (F)orward,")) << pane.dump();
    pane.type("m");
    // Wine 3's producer changed: it is filed again.
    show_wine(pane, 3);
    pane.type("e");
    ASSERT_TRUE(pane.shows(23, 19, "<RETURN> when OK, or <CTRL>Q to cancel:")) << pane.dump();
    pane.type("2");
    pane.press("Enter");
    ASSERT_TRUE(pane.shows(21, 31, "Producer or negociant")) << pane.dump();
    pane.type("ABBAYE DE SAINTE CROIX");
    pane.press("Enter");
    ASSERT_NO_FATAL_FAILURE(save_inventory_edit(pane));
    pane.type("m");
    ASSERT_NO_FATAL_FAILURE(end_from_main_menu(pane));
  }
  EXPECT_NE(tasting(5), tasting5);

  const Ran history = winefile("history " + set());
  ASSERT_EQ(history.status, 0) << history.output;
  EXPECT_TRUE(history.output.starts_with("DEMO: 3 changes, newest first")) << history.output;
  for (const std::string& line :
       {std::string("CRKMAIN save  re-file  wine 3  (today 12/26/26)"),
        std::string("    producer: \"CHATEAU BELLE-RIVE\" "), std::string("\u2192 \"ABBAYE DE SAINTE CROIX\""),
        std::string("#2  "), std::string("CRKMAIN save  tasting replaced  wine 5  (today 12/26/26)"),
        std::string("    tasting_date: \"10/10/98\" \u2192 \"12/26/26\""),
        std::string("CRKMAIN delete  delete  wine 7  (today 12/26/26)"), std::string("    deleted: ")})
    EXPECT_NE(history.output.find(line), std::string::npos) << line << "\n" << history.output;

  Ran r = winefile("undelete " + set() + " 7");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "DEMO: wine 7, deleted by #1, is back as wine 7\n");
  r = winefile("revert " + set() + " 5 --to 2");
  EXPECT_EQ(r.status, 0) << r.output;
  r = winefile("revert " + set() + " 3 --to 3");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("filed again in the indexes"), std::string::npos) << r.output;
  EXPECT_EQ(inventory(7), wine7);
  EXPECT_EQ(tasting(7), tasting7);
  EXPECT_EQ(tasting(5), tasting5);
  EXPECT_EQ(inventory(3), inventory3);

  const Ran check = winefile("check " + set());
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("DEMO: DEMO.WH, the history of changes: 6 entries,"), std::string::npos) << check.output;
}

}  // namespace
}  // namespace corklore::test
