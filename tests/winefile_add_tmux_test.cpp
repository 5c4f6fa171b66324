// winefile add in a real terminal: with no options it asks for each field, says at once why an
// answer is refused, and prints the new wine's number; with its input not a terminal it asks
// nothing.

#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "testing/tmux_pane.h"

namespace corklore::test {
namespace {

const std::string kWinefile = std::string(CORKLORE_BIN_DIR) + "/winefile";

TEST(WinefileAddInTmux, AsksFieldByFieldAndAddsTheWine) {
  if (run("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string set = dir.path() + "/CELLAR";
  ASSERT_EQ(run(kWinefile + " create " + sh_quote(set) + " --title CELLAR").status, 0);

  Pane pane(kWinefile + " add " + sh_quote(set) + "; echo STATUS $?; sleep 60");
  ASSERT_TRUE(pane.shows_anywhere("Appellation:")) << pane.dump();
  pane.type("1er cru");
  pane.press("Enter");
  ASSERT_TRUE(pane.shows_anywhere("\"1er cru\" must begin with a letter A-Z")) << pane.dump();
  // The remaining inventory fields, Return for those left empty; the type tells the colour.
  const char* answers[] = {"pauillac", "chateau x", "1990", "red", "1", "medoc", "", "2019-03-15", "$30", "",
                           "6",        "",          "",     "",    "",  "",      "", "",           "dry"};
  const char* labels[] = {"Producer:",      "Vintage:",    "Type:",         "Country:",  "Region:", "Vendor:",
                          "Purchase Date:", "Price:",      "Value:",        "Quantity:", "Bin #:",  "Occasion:",
                          "Food:",          "Year Ready:", "Breathe Time:", "Drink by:", "Rating:", "Sweetness:"};
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    if (answers[i][0]) pane.type(answers[i]);
    pane.press("Enter");
    if (i < std::size(labels)) { ASSERT_TRUE(pane.shows_anywhere(labels[i])) << pane.dump(); }
  }
  ASSERT_TRUE(pane.shows_anywhere("STATUS 0")) << pane.dump();
  EXPECT_TRUE(pane.shows_anywhere("CELLAR: added wine 1")) << pane.dump();
  const Ran exported = run(kWinefile + " export " + sh_quote(set));
  EXPECT_NE(exported.output.find("\r\n1,PAUILLAC,CHATEAU X,1990,RED,FRANCE,MEDOC,,03/15/19,30,,6,"), std::string::npos)
      << exported.output;

  // Not a terminal: nothing is asked.
  const Ran piped = run("echo PAUILLAC | " + kWinefile + " add " + sh_quote(set));
  EXPECT_EQ(piped.status, 2);
  EXPECT_NE(piped.output.find("or a terminal to ask for them"), std::string::npos) << piped.output;
}

}  // namespace
}  // namespace corklore::test
