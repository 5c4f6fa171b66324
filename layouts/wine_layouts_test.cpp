/*
 * Prints sample wines through the layouts into a recording printer and compares the result with
 * whole expected pages. The fixture supplies one fully filled wine, and a test changes just the
 * fields, labels or line ending it is about before printing. Two large expected pages are cut and
 * joined to give the pages of the other layouts, so their line positions matter. Further tests
 * follow the page line counter and the page check from group to group, and the last ones cover the
 * bin line and its headings on paper and screen.
 */
#include "layouts/wine_layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/field_layout.h"
#include "layouts/bin_line.h"
#include "layouts/paper_writer.h"
#include "platform/disk.h"
#include "testing/named_case.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"

namespace corklore::test {
namespace {

// The value of a field as a loaded wine holds it: fields 7-41 at their stored width.
std::string stored(int field, const std::string& text) {
  std::string value = text;
  // An empty field stays empty instead of becoming blanks, because the money fields print their
  // "$" for any value that is not empty. Text longer than the stored length would be cut here.
  if (field >= 7 && !text.empty()) value.resize(static_cast<std::size_t>(field_layout(field).length), ' ');
  return value;
}

// Wine 7: a red Medoc with every field filled, its tasting scored 16.
WineRecord medoc() {
  WineRecord wine;
  wine.number = 7;
  wine.status = 1;
  // The position in this list is the field number, so the first entry is a filler for the unused
  // field 0. Fields 38 to 41 hold 3, 4, 5 and 4, which make the total of 16; field 42 holds the
  // colour code.
  const std::vector<std::string> values = {"",
                                           "BORDEAUX",
                                           "CHATEAU ANDRON",
                                           "1985",
                                           "RED",
                                           "FRANCE",
                                           "MEDOC",
                                           "WINE HOUSE",
                                           "03/15/90",
                                           "12.50",
                                           "20.00",
                                           "6",
                                           "A1",
                                           "BIRTHDAY",
                                           "LAMB",
                                           "1995",
                                           "1:30",
                                           "2005",
                                           "17",
                                           "5",
                                           "04/01/96",
                                           "1:00",
                                           "3",
                                           "4",
                                           "6",
                                           "5",
                                           "3",
                                           "5",
                                           "4",
                                           "3",
                                           "3",
                                           "5",
                                           "5",
                                           "5",
                                           "45",
                                           "Deep and long.",
                                           "Cedar, blackcurrant.",
                                           "Keep five more years.",
                                           "3",
                                           "4",
                                           "5",
                                           "4",
                                           "1"};
  // Starts at 1 to pass over the filler. The list must reach index 42, since the subscript has no
  // range check.
  for (int f = 1; f <= 42; ++f) wine[f] = stored(f, values[static_cast<std::size_t>(f)]);
  return wine;
}

// Works on its own copy of the lines, so the shared expected pages passed in keep their trailing
// blanks.
std::vector<std::string> without_trailing_blanks(std::vector<std::string> lines) {
  for (std::string& line : lines)
    while (!line.empty() && line.back() == ' ') line.pop_back();
  return lines;
}

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() : disk_(make_real_disk()), state_(console_, *disk_, printer_) {
    // The score labels as a new wine file has them.
    state_.cellar.control.score_label = {
        "", "Appearance (0 - 4):", "Bouquet (0 - 5):", "Taste (0 - 6):", "Overall Quality (0 - 5):"};
    // GoogleTest builds a new fixture for each test, so changes a test makes to the wine or the
    // labels do not reach the next one.
    state_.wine = medoc();
  }

  // The printed lines of one layout, trailing blanks removed (they show nothing on paper).
  std::vector<std::string> page(int layout) {
    // The recording goes on growing, so a second call within one test returns the earlier lines
    // too unless the printer is reset in between.
    print_layout(state_, layout);
    return without_trailing_blanks(printer_.lines());
  }

  // The console, disk and printer are declared before the state because members are built in
  // declaration order and the state's constructor takes all three.
  TestConsole console_;
  std::unique_ptr<Disk> disk_;
  RecordingPrinter printer_;
  AppState state_;
};

// Indexes 0-1 are the heading, 2-11 the inventory, 12 the empty separator and 13-30 the tasting.
// The tests below slice the page at these positions, so a line added or removed here shifts their
// offsets as well.
const std::vector<std::string> kInventoryAndTasting = {
    "    BORDEAUX  CHATEAU ANDRON 1985  #7",
    "",
    "    A RED from MEDOC, FRANCE",
    "    Vendor:        WINE HOUSE",
    "    Purchase Date: 03/15/90       Price:        $12.50",
    "    Value:        $20.00          Quantity:      6",
    "    Bin #:         A1",
    "    Occasion:      BIRTHDAY",
    "    Food:          LAMB",
    "    Year Ready:    1995           Breathe Time:  1:30",
    "    Drink by:      2005           Rating:        17",
    "    Sweetness:     Dry",
    "",
    "    Tasting Date: 04/01/96             Breathe Time (hh:mm): 1:00",
    "    Appearance",
    "      Color:     Red                   Intensity:   Medium-Deep",
    "      Clarity:   Very Bright",
    "    Bouquet",
    "      Aroma:     Very Pleasant         Intensity:   Moderate",
    "    Taste",
    "      Sweetness: Dry                   Body:        Medium Full",
    "      Softness:  Slightly Firm         Acidity:     Balanced",
    "      Flavor:    Full                  Balance:     Well balanced",
    "      Finish:    Smooth                Aftertaste:  45",
    "    Comments",
    "      Deep and long.",
    "      Cedar, blackcurrant.",
    "      Keep five more years.",
    "    Rating (0 - 20): 16",
    "      Appearance (0 - 4): 3            Bouquet (0 - 5):         4",
    "      Taste (0 - 6):      5            Overall Quality (0 - 5): 4",
};

TEST_F(LayoutTest, InventoryAndTastingWithTheWineNumber) {
  state_.print.print_wine_number = true;
  EXPECT_EQ(page(3), kInventoryAndTasting);
  // 2 heading lines, 10 of inventory, 1 separator and 18 of tasting.
  EXPECT_EQ(state_.print.page_lines, 31);
}

TEST_F(LayoutTest, InventoryAloneAndTastingAloneAreTheirSectionsUnderTheHeading) {
  // The first 12 lines are the heading and the inventory, ending just before the separator at
  // index 12.
  std::vector<std::string> inventory(kInventoryAndTasting.begin(), kInventoryAndTasting.begin() + 12);
  std::vector<std::string> tasting(kInventoryAndTasting.begin(), kInventoryAndTasting.begin() + 2);
  // Skips the inventory and the separator: the 2 heading lines and the 18 from index 13 on give
  // the 20 lines of layout 2.
  tasting.insert(tasting.end(), kInventoryAndTasting.begin() + 13, kInventoryAndTasting.end());
  tasting[0] = inventory[0] = "    BORDEAUX  CHATEAU ANDRON 1985";

  EXPECT_EQ(page(1), inventory);
  // Assigning a new recorder into the same object keeps the state's link to it and drops the lines
  // of layout 1. The counter needs its own reset, because a layout adds to it and does not start
  // it again.
  printer_ = RecordingPrinter{};
  state_.print.page_lines = 0;
  EXPECT_EQ(page(2), tasting);
  EXPECT_EQ(state_.print.page_lines, 20);
}

TEST_F(LayoutTest, EmptyPriceAndValuePrintTheirLabelsOnly) {
  // Set directly, without the padding helper: a price made of blanks would count as a value and
  // bring the "$" back.
  state_.wine[9] = "";
  state_.wine[10] = "";
  const std::vector<std::string> lines = page(1);
  EXPECT_EQ(lines[4], "    Purchase Date: 03/15/90       Price:");
  // With no value written, the line is padded straight from "Value:" to the right-hand label at
  // column 35.
  EXPECT_EQ(lines[5], "    Value:                        Quantity:      6");
}

TEST_F(LayoutTest, ATastingScoredZeroShowsNoTotal) {
  // Appearance gets a real "0" and the other three scores stay empty, so the total is 0 while one
  // score still has something to print.
  for (int f = 38; f <= 41; ++f) state_.wine[f] = f == 38 ? "0" : "";
  const std::vector<std::string> lines = page(2);
  // The rating line is index 28 of the full page; without the 10 inventory lines and the separator
  // it is index 17.
  EXPECT_EQ(lines[17], "    Rating (0 - 20):");
  // Reads the raw recording, because the page helper would have removed the blank being checked.
  EXPECT_EQ(printer_.lines()[17], "    Rating (0 - 20): ");  // the label's own blank, nothing after
  EXPECT_EQ(lines[18], "      Appearance (0 - 4): 0            Bouquet (0 - 5):");
}

TEST_F(LayoutTest, EmptyOrZeroDescriptorsPrintNoWord) {
  state_.wine[22] = "";
  state_.wine[23] = "0";
  state_.wine[19] = "";
  // The second label still stands at its own column, since moving to a column pads the line even
  // when the value before it was empty.
  EXPECT_EQ(page(3)[15], "      Color:                           Intensity:");
  // Looks at the same printed page again and does not print a second one. The sweetness word comes
  // from field 19 of the inventory, outside the tasting section.
  EXPECT_EQ(without_trailing_blanks(printer_.lines())[11], "    Sweetness:");
}

// Score labels longer than their room: the value's column is already passed, so the line is
// sent and the value stands at its column on the next line. The page counter counts the 22
// lines printed, not the layout's usual 20.
TEST_F(LayoutTest, LongScoreLabelsContinueOnANewLineAtTheValueColumn) {
  // This label has 32 characters and starts at column 7, so it ends at column 38, past the value
  // column 27.
  state_.cellar.control.score_label[1] = "Appearance in the glass (0 - 4):";
  // 41 characters from column 40 end at column 80, past the value column 65. This is the second
  // break, and together they turn the layout's 20 lines into 22.
  state_.cellar.control.score_label[2] = "Bouquet, nose and aroma together (0 - 5):";
  const std::vector<std::string> lines = page(2);
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[18], "      Appearance in the glass (0 - 4):");
  EXPECT_EQ(lines[19], "                          3            Bouquet, nose and aroma together (0 - 5):");
  EXPECT_EQ(lines[20], "                                                                4");
  // Labels 3 and 4 are unchanged, so the second score line still fits on one line and shows where
  // the values normally stand.
  EXPECT_EQ(lines[21], "      Taste (0 - 6):      5            Overall Quality (0 - 5): 4");
  EXPECT_EQ(state_.print.page_lines, 22);
}

// The 37 lines are 2 of heading, 24 for the twelve two-line choice blocks of fields 22 to 33, and
// 11 single lines. A block's first line ends in ", " because the separator after choice 3 is
// written before the line is broken for choice 4.
const std::vector<std::string> kBlankTastingOfAWhite = {
    "    PINOT GRIS  DOMAINE ZIND 2001",
    "",
    "    Tasting Date:                 Breathing Time:",
    "    Appearance",
    "      Color:      (1)Yellow-Green, (2)Pale Yellow, (3)Yellow, ",
    "                  (4)Yellow-Gold, (5)Gold, (6)Golden Brown, (7)Brown",
    "      Intensity:  (1)Pale, (2)Medium-Pale, (3)Medium, ",
    "                  (4)Medium-Deep, (5)Deep, (6)Opaque",
    "      Clarity:    (1)Cloudy, (2)Hazy, (3)Dull, ",
    "                  (4)Clear, (5)Bright, (6)Very Bright, (7)Brilliant",
    "    Bouquet",
    "      Aroma:      (1)Very Unpleasant, (2)Unpleasant, (3)Neutral, ",
    "                  (4)Pleasant, (5)Very Pleasant, (6)Exceptional",
    "      Intensity:  (1)Nonexistent, (2)Light, (3)Moderate, ",
    "                  (4)Pronounced, (5)Very Pronounced, (6)Extreme",
    "    Taste",
    "      Sweetness:  (1)Very Sweet, (2)Sweet, (3)Slightly Sweet, ",
    "                  (4)Slightly Dry, (5)Dry, (6)Very Dry",
    "      Body:       (1)Extra Light, (2)Light, (3)Medium, ",
    "                  (4)Medium Full, (5)Full, (6)Heavy",
    "      Softness:   (1)Very Soft, (2)Soft, (3)Slightly Firm, ",
    "                  (4)Firm, (5)Quite Firm, (6)Harsh, (7)Very Harsh",
    "      Acidity:    (1)Flabby, (2)Light Acid, (3)Balanced, ",
    "                  (4)Acid, (5)Heavy Acid",
    "      Flavor:     (1)Unpleasant, (2)None, (3)Light, ",
    "                  (4)Moderate, (5)Full, (6)Very Full",
    "      Balance:    (1)Very Unbalanced, (2)Unbalanced, (3)Slightly Unbalan'd, ",
    "                  (4)Balanced, (5)Well balanced, (6)Perfectly Balanced",
    "      Finish:     (1)Very Rough, (2)Rough, (3)Slightly Rough, ",
    "                  (4)Mild, (5)Smooth, (6)Very Smooth",
    "    Aftertaste:",
    "    Rating                    Comments:",
    "      Appearance (0 - 4):",
    "      Bouquet (0 - 5):",
    "      Taste (0 - 6):",
    "      Overall Quality (0 - 5):",
    "        Total (0 - 20):",
};

TEST_F(LayoutTest, BlankTastingOfAWhiteWine) {
  state_.wine[1] = "PINOT GRIS";
  state_.wine[2] = "DOMAINE ZIND";
  state_.wine[3] = "2001";
  // Picks the white Color list, so the first block starts with "(1)Yellow-Green" where the
  // fixture's code 1 would give "(1)Purple".
  state_.wine[42] = "2";
  // Choice blocks end their first line in ", ": compare those lines whole.
  print_layout(state_, 4);
  const std::vector<std::string> lines = printer_.lines();
  // Stops the test on a wrong line count, so the loop below cannot index past the shorter of the
  // two lists.
  ASSERT_EQ(lines.size(), kBlankTastingOfAWhite.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string expected = kBlankTastingOfAWhite[i];
    std::string got = lines[i];
    // The expected text itself decides how strict the comparison is: a line written with a closing
    // ", " must match to the last blank, the rest may carry extra trailing blanks.
    if (expected.ends_with(", ")) {
      EXPECT_EQ(got, expected) << "line " << i + 1;
    } else {
      while (!got.empty() && got.back() == ' ') got.pop_back();
      EXPECT_EQ(got, expected) << "line " << i + 1;
    }
  }
  EXPECT_EQ(state_.print.page_lines, 37);
}

TEST_F(LayoutTest, BlankTastingWithInventoryIsTheInventoryThenTheBlankForm) {
  // The inventory still prints "A RED", since that word is field 4 while the choice list follows
  // field 42. The two are independent.
  state_.wine[42] = "2";
  // 13 lines this time, so the separator is included. The blank form then joins without its own 2
  // heading lines: 13 + 35 = 48.
  std::vector<std::string> expected(kInventoryAndTasting.begin(), kInventoryAndTasting.begin() + 13);
  expected[0] = "    BORDEAUX  CHATEAU ANDRON 1985";
  // The page helper trims what was printed, so the expected ", " endings have to be trimmed as
  // well.
  const std::vector<std::string> blank = without_trailing_blanks(kBlankTastingOfAWhite);
  expected.insert(expected.end(), blank.begin() + 2, blank.end());
  EXPECT_EQ(page(5), expected);
  EXPECT_EQ(state_.print.page_lines, 48);
}

// The blank form alone (from the printer menu) has no wine: two empty lines, then the form
// with the Color list of the colour code asked for; anything but white or rose gives red.
struct ColourCase : NamedCase {
  // The code goes into field 42. The two lines hold just the choices, without the 18 characters
  // that stand before them on paper; the tests add the label or the blanks themselves.
  std::string code, first_line, second_line;
};

// Takes the parameter through the interface class because the fixture already derives from the
// GoogleTest base; TestWithParam would bring that base in a second time.
class BlankFormColourTest : public LayoutTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(BlankFormColourTest, ColorBlockFollowsTheColourCode) {
  // Clears the Medoc first and sets the code afterwards, so the form is printed with nothing but
  // field 42 filled.
  state_.wine = WineRecord{};
  state_.wine[42] = GetParam().code;
  print_layout(state_, kBlankFormLayout);
  const std::vector<std::string> form = printer_.lines();
  ASSERT_EQ(form.size(), 37u);
  EXPECT_EQ(form[0], "");
  // The two empty lines take the place of the heading, which puts the form on the same rows as in
  // layout 4 and gives the same 37 lines.
  EXPECT_EQ(form[1], "");
  EXPECT_EQ(form[2], "    Tasting Date:                 Breathing Time:");
  EXPECT_EQ(form[4], "      Color:      " + GetParam().first_line);
  EXPECT_EQ(form[5], "                  " + GetParam().second_line);
  EXPECT_EQ(state_.print.page_lines, 37);
}

INSTANTIATE_TEST_SUITE_P(Colours, BlankFormColourTest,
                         ::testing::Values(ColourCase{"Red", "1", "(1)Purple, (2)Purple-Red, (3)Red, ",
                                                      "(4)Red-Brown, (5)Brown, (6)Amber-Brown"},
                                           ColourCase{"White", "2", "(1)Yellow-Green, (2)Pale Yellow, (3)Yellow, ",
                                                      "(4)Yellow-Gold, (5)Gold, (6)Golden Brown, (7)Brown"},
                                           ColourCase{"Rose", "3", "(1)Red-Pink, (2)Pink, (3)Orange-Pink, ",
                                                      "(4)Orange, (5)Orange-Brown, (6)Brown"},
                                           ColourCase{"NoCodeIsRed", "", "(1)Purple, (2)Purple-Red, (3)Red, ",
                                                      "(4)Red-Brown, (5)Brown, (6)Amber-Brown"}),
                         [](const auto& info) { return info.param.name; });

// A tasting's Color word comes from the list of the wine's colour code, as on the blank form.
TEST_P(BlankFormColourTest, TastingColorWordFollowsTheColourCode) {
  state_.wine[42] = GetParam().code;
  // Choice 4 is the first one on the block's second line, so its word can be read from the
  // parameter without a further list.
  state_.wine[22] = "4";
  // Takes the text between "(4)" and the first comma. For red the comma is at index 12, so 9
  // characters from index 3 give "Red-Brown".
  const std::string fourth = GetParam().second_line.substr(3, GetParam().second_line.find(',') - 3);
  const std::string expected = "      Color:     " + fourth;
  // Keeps the 39 columns before the Intensity label at column 40, then trims the padding. The
  // Color line is index 4 here: 2 heading lines, the date line and the section title come before
  // it.
  EXPECT_EQ(without_trailing_blanks({page(2)[4].substr(0, 39)})[0], expected);
}

// The page check runs after every group, once the group is counted; returning false stops the
// layout after that group.
struct GroupCase {
  int layout;
  // Running totals, not group sizes: 2, 3, 6 stands for groups of 2, 1 and 3 lines.
  std::vector<int> counts;  // the page line counter at each page check
  // GoogleTest finds this by argument-dependent lookup and names the layout in its messages;
  // without it the struct would be shown as raw bytes.
  friend void PrintTo(const GroupCase& c, std::ostream* os) { *os << "layout " << c.layout; }
};

class GroupTest : public LayoutTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTest, PageCheckAfterEveryGroup) {
  std::vector<int> seen;
  // A start other than 0 would expose a layout that sets the counter instead of adding to it.
  state_.print.page_lines = 100;  // the layout adds to what the page already holds
  const bool whole = print_layout(state_, GetParam().layout, [&](int room) {
    EXPECT_EQ(room, 0);  // no group is longer than its count with the standard labels
    // Read inside the check, so the value also proves that a group is counted before its check
    // runs.
    seen.push_back(state_.print.page_lines - 100);
    return true;
  });
  EXPECT_TRUE(whole);
  EXPECT_EQ(seen, GetParam().counts);
  // The last running total, the line count table and the number of lines really printed must
  // agree. A line added to a layout therefore needs a change in the table and in the counts below.
  EXPECT_EQ(seen.back(), layout_line_count(GetParam().layout));
  EXPECT_EQ(static_cast<int>(printer_.lines().size()), layout_line_count(GetParam().layout));
}

// Layout 8 has the counts of layout 4 because its two empty lines form a group as large as the
// heading. In layout 5 the counts after 13 are those of layout 4 after its heading, raised by 11:
// 4 becomes 15 and 37 becomes 48.
INSTANTIATE_TEST_SUITE_P(Layouts, GroupTest,
                         ::testing::Values(GroupCase{1, {2, 3, 6, 9, 12}}, GroupCase{2, {2, 3, 6, 8, 13, 17, 20}},
                                           GroupCase{3, {2, 3, 6, 9, 12, 13, 14, 17, 19, 24, 28, 31}},
                                           GroupCase{4, {2,  4,  6,  8,  10, 11, 13, 15, 16, 18, 20, 22,
                                                         24, 26, 28, 30, 31, 32, 33, 34, 35, 36, 37}},
                                           GroupCase{5, {2,  3,  6,  9,  12, 13, 15, 17, 19, 21, 22, 24, 26, 27,
                                                         29, 31, 33, 35, 37, 39, 41, 42, 43, 44, 45, 46, 47, 48}},
                                           GroupCase{6, {1}},
                                           GroupCase{8, {2,  4,  6,  8,  10, 11, 13, 15, 16, 18, 20, 22,
                                                         24, 26, 28, 30, 31, 32, 33, 34, 35, 36, 37}}),
                         [](const auto& info) { return "Layout" + std::to_string(info.param.layout); });

TEST_F(LayoutTest, APageCheckThatStopsEndsTheLayoutAfterItsGroup) {
  int checks = 0;
  // Answers true at the first two checks and false at the third. The third group is already on
  // paper by then, so its lines are part of the 2 + 1 + 3 = 6.
  EXPECT_FALSE(print_layout(state_, 3, [&](int) { return ++checks < 3; }));
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(printer_.lines().size(), 6u);  // heading, the type line, the three vendor lines
  EXPECT_EQ(state_.print.page_lines, 6);
}

// Score labels too long for their columns: the column rule breaks the score lines, the group
// asks for its whole length as room before it prints, and the counter counts every line.
TEST_F(LayoutTest, AGroupLongerThanItsCountAsksForItsRoomFirst) {
  // These labels have 28 characters. From column 7 one ends at 34, past the value column 27, and
  // from column 40 one ends at 67, past 65. Both score lines thus break twice and take 3 lines,
  // which with the rating line makes a group of 7 where 3 is usual.
  for (int k = 1; k <= 4; ++k)
    state_.cellar.control.score_label[k] = "Score number " + std::to_string(k) + " of the panel:";
  std::vector<std::pair<int, int>> checks;  // room asked, counter at the call
  EXPECT_TRUE(print_layout(state_, 2, [&](int room) {
    checks.emplace_back(room, state_.print.page_lines);
    return true;
  }));
  // The pair {7, 17} is the request for room, made while the counter still stands at 17; {0, 24}
  // is the ordinary check after the 7 lines were printed. The groups before it keep their fixed
  // length and get one call.
  const std::vector<std::pair<int, int>> expected = {{0, 2},  {0, 3},  {0, 6},  {0, 8},
                                                     {0, 13}, {0, 17}, {7, 17}, {0, 24}};
  EXPECT_EQ(checks, expected);
  EXPECT_EQ(printer_.lines().size(), 24u);
  EXPECT_EQ(state_.print.page_lines, 24);

  // Refused room: nothing of the group is printed.
  printer_.end_job();
  // Ending the job and dropping the recorded jobs leaves the recording empty, so the count of 17
  // below covers the second run alone.
  printer_.jobs.clear();
  state_.print.page_lines = 0;
  // Agrees to the ordinary checks and refuses the request for 7 lines. The group was held back
  // until the answer, so the page ends after the comments.
  EXPECT_FALSE(print_layout(state_, 2, [&](int room) { return room == 0; }));
  EXPECT_EQ(printer_.lines().size(), 17u);
  EXPECT_EQ(state_.print.page_lines, 17);
}

TEST_F(LayoutTest, OnlyLayoutsOneToSixAndEightExist) {
  // 7 is the menu's number for ending the print, not a layout; 0 and 9 lie just outside the range.
  for (int layout : {0, 7, 9}) {
    EXPECT_THROW(print_layout(state_, layout), std::invalid_argument) << layout;
    EXPECT_EQ(layout_line_count(layout), 0);
  }
  // The number is rejected before any group is built, so no heading reaches the printer.
  EXPECT_TRUE(printer_.bytes().empty());
}

// One whole page byte for byte: each line, then the printer line ending (a line feed when the
// printer has no automatic line feed), then the carriage return; the stored widths' blanks
// stay on the line.
struct EndingCase : NamedCase {
  std::string ending;
};

class PageBytesTest : public LayoutTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(PageBytesTest, InventoryPageByteForByte) {
  state_.cellar.printer_line_ending = GetParam().ending;
  // Compares the raw bytes instead of using the page helper, which would strip the blanks this
  // test is about.
  print_layout(state_, 1);
  const std::string end = GetParam().ending + "\r";
  // Fields 1 to 6 stand without padding, while later values bring their stored width along, as in
  // "12.50 " with its sixth character. The heading's second line is the line ending alone.
  const std::string expected = "    BORDEAUX  CHATEAU ANDRON 1985" + end +  //
                               end +                                        //
                               "    A RED from MEDOC, FRANCE" + end + "    Vendor:        WINE HOUSE                 " +
                               end + "    Purchase Date: 03/15/90       Price:        $12.50 " + end +
                               "    Value:        $20.00          Quantity:      6   " + end +
                               "    Bin #:         A1  " + end + "    Occasion:      BIRTHDAY                  " + end +
                               "    Food:          LAMB                                    " + end +
                               "    Year Ready:    1995           Breathe Time:  1:30" + end +
                               "    Drink by:      2005           Rating:        17" + end + "    Sweetness:     Dry" +
                               end;
  EXPECT_EQ(printer_.bytes(), expected);
}

// GoogleTest builds the test names from these strings, so they must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(LineFeedFlag, PageBytesTest,
                         ::testing::Values(EndingCase{"AutoLineFeedY", ""}, EndingCase{"NoAutoLineFeedN", "\n"}),
                         [](const auto& info) { return info.param.name; });

// Wine 7 priced 12.50 with no bin: the number and four blanks, the "$" and the price filled
// to 6, the separating blank, 75 characters.
TEST_F(LayoutTest, BinLineOfWineSevenWithAnEmptyBin) {
  // The bin is appended as stored, without padding, so an empty one leaves the line at 75
  // characters instead of 79.
  state_.wine[12] = "";
  const std::string line = bin_line(state_.wine);
  EXPECT_EQ(line, "7    BORDEAUX                     CHATEAU ANDRON         1985 6    $12.50  ");
  EXPECT_EQ(line.size(), 75u);
  // Trimming takes off two blanks, the one that fills the price to 6 and the one before the bin:
  // 75 - 2 = 73.
  EXPECT_EQ(page(6), std::vector<std::string>{line.substr(0, 73)});
}

TEST_F(LayoutTest, BinLineCutsLongFieldsAndShowsTheDollarWithoutAPrice) {
  // Five digits in a field of four: the last digit is dropped and the line shows 1234, which keeps
  // the columns after it in place.
  state_.wine.number = 12345;
  // The cut after 27 characters falls on the blank behind "RESERVE", so with the two separating
  // blanks three stand before the producer.
  state_.wine[1] = "CABERNET SAUVIGNON RESERVE SELECTION";
  state_.wine[2] = "DOMAINE DE LA GRANDE COLLINE";
  state_.wine[9] = "";
  state_.wine[12] = "A1  ";
  const std::string line = bin_line(state_.wine);
  EXPECT_EQ(line, "1234 CABERNET SAUVIGNON RESERVE   DOMAINE DE LA GRANDE C 1985 6    $       A1  ");
  EXPECT_EQ(line.size(), 79u);
  // Index 66 is column 67, so the "$" stands at column 68 even though the price after it is six
  // blanks.
  EXPECT_EQ(line.substr(66, 2), " $");
}

TEST_F(LayoutTest, BinHeadingsOnPaperAreOneLineAndAnEmptyOne) {
  PaperWriter paper(state_);
  print_bin_headings(paper);
  // Compared without trimming, because the last heading is "BIN " with its blank and the line is
  // 79 characters long.
  EXPECT_EQ(printer_.lines(),
            (std::vector<std::string>{"NO.  APPELLATION or VARIETAL      PRODUCER               VNT. QUA. PRICE   BIN ",
                                      ""}));
}

TEST_F(LayoutTest, BinHeadingsOnTheScreenInTheInverseTitleStyle) {
  console_.colour_mode = true;
  // Starts in the middle of a row to show that the headings keep the cursor's row but begin at
  // column 1.
  console_.locate(3, 40);
  show_bin_headings(console_);
  const Screen& screen = console_.screen();
  // One blank more than on paper, as a screen row is read at its full 80 columns.
  EXPECT_EQ(screen.row_text(3), "NO.  APPELLATION or VARIETAL      PRODUCER               VNT. QUA. PRICE   BIN  ");
  EXPECT_EQ(screen.at(3, 1).attr, Attr::of(4, 7));
  EXPECT_EQ(screen.at(3, 76).attr, Attr::of(4, 7));
  EXPECT_EQ(console_.row(), 4);
  EXPECT_EQ(console_.col(), 1);
  EXPECT_FALSE(screen.cursor_visible);
  // The style is back to Normal, so what the caller prints next does not take on the title
  // colours.
  EXPECT_EQ(console_.attr(), Attr::of(15, 1));
}

}  // namespace
}  // namespace corklore::test
