/*
 * Feeds scripted keys to the tasting form's entry routines on a test console, then compares the
 * wine record, the last key and the screen text. TastingFixture loads a sample wine, draws the
 * form and runs the entry of one field. When the keys run out before the entry ends, the run
 * reports false and the screen stays as it was while waiting, which is how prompts and running
 * averages are examined. Later tests drive the whole form with one script, check the drawing
 * without any entry and compare full screens with stored text.
 */
#include "forms/tasting_form.h"

#include <gtest/gtest.h>

#include <string>

#include "forms/field_layout.h"
#include "testing/form_fixture.h"
#include "forms/inventory_form.h"
#include "base/cp437.h"

namespace corklore::test {
namespace {

using test::FormFixture;
using test::script;

using test::R;
using test::E;
using test::Q;
using test::blanks;
// A stretch of the frame's bottom line, n columns wide, in code page 437 bytes. Comparing row 20
// with it proves that a prompt or status drawn over the frame was replaced by the line again.
std::string double_lines(int n) { return std::string(n, static_cast<char>(cp437::kDoubleHorizontal)); }

// A tasting form on the screen, ready for entry in record mode.
struct TastingFixture : FormFixture {
  // The wine and the form range are set first, then the screen is drawn and the values go on top
  // of it. Control settings that affect the drawing must be in place before draw_tasting_screen
  // runs, so the tests that change them start from the plain FormFixture and draw by themselves.
  explicit TastingFixture(bool group = false) : FormFixture(ModeLetter::Record) {
    state.wine = test::sample_wine();
    state.form.group_tasting = group;
    state.form.first = 20;
    state.form.last = 41;
    draw_tasting_screen(state);
    show_tasting_values(state.console, state.wine);
  }
  // Queues the keys and runs one field's entry routine. True means the routine returned; false
  // means it was still waiting when the keys ran out. Tests that look at a prompt or a running
  // average therefore leave out the closing key and expect false.
  bool enter(int field, std::string_view keys) {
    script(console, keys);
    return run([&] { enter_field(state, field); });
  }
  // The 50 columns of row 20 that group entry overwrites with its count and average.
  std::string status_line() const { return text(20, 21, 50); }
};

// --- descriptors ---------------------------------------------------------------------------

struct DescriptorCase {
  const char* name;
  bool group;
  int field;
  // Stored before the entry, so it is what ESC and CTRL-Q have to leave in place.
  const char* old_value;
  // In these scripts "|" is RETURN, "~" is ESC and "^" is CTRL-Q; letters and digits stand for
  // themselves.
  const char* keys;
  const char* value;  // stored afterwards
  const char* shown;  // the field's 18 columns afterwards, trailing blanks trimmed
  Key last_key;
};

// Single entry ends at the first digit the field's list has, without RETURN. Group entry collects
// digits until RETURN or ESC and stores the average rounded to a whole number, halves upward: 2,
// 3, 2 gives 7 / 3 = 2.33 and stores 2, while 2, 3 gives 2.5 and stores 3. In "9514" the 9 is
// skipped because field 30 has five words, which leaves 10 / 3 = 3.33. In a group, ESC keeps the
// old value as long as nobody has entered anything; after that it stores the average.
TEST(TastingDescriptors, SingleAndGroupEntries) {
  const DescriptorCase cases[] = {
      {"balance 6", false, 32, "", "6", "6", "Perfectly Balanced", "6"},
      {"balance 1", false, 32, "", "1", "1", "Very Unbalanced", "1"},
      {"acidity ignores 6, letters and 0", false, 30, "", "6A05", "5", "Heavy Acid", "5"},
      {"clarity takes 7", false, 24, "", "7", "7", "Brilliant", "7"},
      {"single ESC keeps the old value", false, 28, "4", "~", "4", "Medium Full", E},
      {"single RETURN empties", false, 28, "4", "|", "", "", R},
      {"CTRL-Q changes nothing", false, 28, "4", "^", "4", "Medium Full", Q},
      {"group with no entries: RETURN empties", true, 28, "4", "|", "", "", R},
      {"group with no entries: ESC keeps", true, 28, "4", "~", "4", "Medium Full", E},
      {"group 2, 3, 2 stores 2", true, 28, "", "232|", "2", "Light", R},
      {"group 2 and 3 stores 3", true, 28, "", "23|", "3", "Medium", R},
      {"group ended by ESC stores the average", true, 28, "6", "23~", "3", "Medium", E},
      {"group ignores keys beyond the list", true, 30, "", "9514|", "3", "Balanced", R},
      {"group of one", true, 32, "", "6|", "6", "Perfectly Balanced", R},
  };
  for (const DescriptorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TastingFixture fx(c.group);
    fx.state.wine[c.field] = c.old_value;
    fx.state.wine[42] = "1";
    show_tasting_values(fx.state.console, fx.state.wine);
    ASSERT_TRUE(fx.enter(c.field, c.keys));
    // An entry that ended too early would leave keys unread, so this also proves that the refused
    // keys in a script were read and skipped.
    EXPECT_EQ(fx.console.keys_left(), 0u);
    EXPECT_EQ(fx.state.wine[c.field], c.value);
    EXPECT_EQ(fx.state.form.last_key, c.last_key);
    const FieldLayout& f = field_layout(c.field);
    std::string shown = fx.text(f.row, f.entry_col, 18);
    // For an all-blank field find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased and compares equal to "".
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(fx.status_line(), double_lines(50)) << "no status line left behind";
    EXPECT_EQ(fx.text(22, 1, 79), blanks(79));
    EXPECT_EQ(fx.text(23, 1, 79), blanks(79));
  }
}

// The scripts stop without RETURN to catch the status line between two tasters. It names the
// number of entries, the word of the last one and the average so far, with one decimal unless it
// is whole: 7 / 3 shows as 2.3, a single 4 as 4.
TEST(TastingDescriptors, GroupStatusLineOnRow20) {
  struct Case {
    int field;
    const char* keys;
    const char* status;
    const char* at_field;
  } cases[] = {
      {28, "232", "# 3  = Light   Average =  2.3 ", "Light"},
      {28, "23", "# 2  = Medium   Average =  2.5 ", "Medium"},
      {28, "4", "# 1  = Medium Full   Average =  4 ", "Medium Full"},
      {32, "1", "# 1  = Very Unbalanced   Average =  1 ", "Very Unbalanced"},
      {28, "66665", "# 5  = Full   Average =  5.8 ", "Heavy"},
  };
  for (bool colour : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.status);
      TastingFixture fx(true);
      fx.console.colour_mode = colour;
      EXPECT_FALSE(fx.enter(c.field, c.keys));
      const std::string status = c.status;
      EXPECT_EQ(fx.text(20, 21, static_cast<int>(status.size())), status);
      EXPECT_EQ(fx.console.screen().at(20, 21).attr, colour ? Attr::of(14, 1) : Attr::of(0, 7));
      // The rest of the 50-column segment is the frame's line again.
      const int rest = 50 - static_cast<int>(status.size());
      EXPECT_EQ(fx.text(20, 21 + static_cast<int>(status.size()), rest), double_lines(rest));
      const FieldLayout& f = field_layout(c.field);
      const std::string word = c.at_field;
      // The field shows the word of the rounded average, not of the last entry. After 6, 6, 6, 6,
      // 5 the average is 29 / 5 = 5.8, so the field reads Heavy (6) while the status line still
      // names Full (5).
      EXPECT_EQ(fx.text(f.row, f.entry_col, 18), word + blanks(18 - static_cast<int>(word.size())));
    }
  }
}

// Field 42 holds the colour code that selects the word list of field 22; an empty or unlisted code
// falls back to the red list.
TEST(TastingDescriptors, ColourListFollowsTheColourCode) {
  struct Case {
    const char* colour;
    const char* word;
  } cases[] = {{"", "Purple"}, {"1", "Purple"}, {"7", "Purple"}, {"2", "Yellow-Green"}, {"3", "Red-Pink"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    TastingFixture fx;
    fx.state.wine[42] = c.colour;
    // With no key queued the entry stops at its prompt, which leaves the numbered list on row 22
    // to be read. The second run below starts the entry afresh and picks word 1, so list and field
    // must agree.
    EXPECT_FALSE(fx.enter(22, ""));
    EXPECT_EQ(fx.text(22, 12, 3 + static_cast<int>(std::string_view(c.word).size())), std::string("(1)") + c.word);
    script(fx.console, "1");
    ASSERT_TRUE(fx.run([&] { enter_field(fx.state, 22); }));
    EXPECT_EQ(fx.text(4, 22, static_cast<int>(std::string_view(c.word).size())), c.word);
  }
}

// Tasting sweetness (27) goes into inventory sweetness (19) whenever field 27 holds a value at the
// end of the entry, even an unchanged one: ESC and CTRL-Q keep the 4 and still replace the old 3.
// RETURN empties field 27 but leaves the 3 in field 19.
TEST(TastingDescriptors, SweetnessCopiedToTheInventory) {
  struct Case {
    const char* keys;
    const char* tasting;
    const char* inventory;
  } cases[] = {
      {"5", "5", "5"}, {"2", "2", "2"}, {"|", "", "3"}, {"~", "4", "4"}, {"^", "4", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TastingFixture fx;
    fx.state.wine[27] = "4";
    fx.state.wine[19] = "3";
    ASSERT_TRUE(fx.enter(27, c.keys));
    EXPECT_EQ(fx.state.wine[27], c.tasting);
    EXPECT_EQ(fx.state.wine[19], c.inventory);
  }
}

// Fields 19 and 27 share one word list, so the copied digit can be shown on the other form without
// conversion.
TEST(TastingDescriptors, SweetnessFiveShowsDryOnTheInventoryForm) {
  TastingFixture fx;
  fx.state.wine[19] = "";
  ASSERT_TRUE(fx.enter(27, "5"));
  fx.state.form.mode = ModeLetter::FoundWine;
  draw_inventory_screen(fx.state);
  show_inventory_values(fx.state.console, fx.state.wine);
  EXPECT_EQ(fx.text(18, 28, 4), "Dry ");
}

// --- aftertaste ----------------------------------------------------------------------------

TEST(TastingAftertaste, SingleAndGroup) {
  struct Case {
    const char* name;
    bool group;
    const char* keys;
    const char* value;
    const char* shown;  // columns 56-60 of row 12
  } cases[] = {
      {"single", false, "45|", "45", " 45  "},
      {"single 0", false, "0|", "0", " 0   "},
      {"single refuses 00 and words", false, "00|X|30|", "30", " 30  "},
      {"single empty", false, "|", "", "     "},
      {"single ESC with empty text empties", false, "~", "", "     "},
      {"group 10 and 15 stores 13", true, "10|15||", "13", " 13  "},
      {"group of one", true, "7||", "7", " 7   "},
      {"group 0 counts as 0 seconds", true, "0|9||", "5", " 5   "},
      {"group no entries, RETURN empties", true, "|", "", "     "},
      {"group no entries, ESC restores", true, "~", "20", " 20  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TastingFixture fx(c.group);
    fx.state.wine[34] = "20";
    ASSERT_TRUE(fx.enter(34, c.keys));
    EXPECT_EQ(fx.console.keys_left(), 0u);
    EXPECT_EQ(fx.state.wine[34], c.value);
    EXPECT_EQ(fx.text(12, 56, 5), c.shown);
    EXPECT_EQ(fx.status_line(), double_lines(50));
    EXPECT_EQ(fx.text(22, 1, 79), blanks(79));
  }
}

// The average of 12.5 appears as 13 here, unlike the descriptors and scores, whose status line
// keeps one decimal.
TEST(TastingAftertaste, GroupStatusShowsWholeSeconds) {
  TastingFixture fx(true);
  EXPECT_FALSE(fx.enter(34, "10|15|"));
  EXPECT_EQ(fx.text(20, 21, 26), "# 2  = 15   Average =  13 ");
  EXPECT_EQ(fx.text(12, 57, 3), "***") << "fresh asterisks for the next taster";
  EXPECT_EQ(fx.text(22, 28, 26), "Amount of time in seconds.");
}

// The old value is three digits wide, so leftovers would show beside the new 6. Columns 56 to 71
// must be blank around it, while the frame at column 78 must survive the clearing.
TEST(TastingAftertaste, GroupEndClearsTwelveColumnsAfterTheAverage) {
  TastingFixture fx(true);
  fx.state.wine[34] = "120";
  show_tasting_values(fx.state.console, fx.state.wine);
  ASSERT_TRUE(fx.enter(34, "5|6||"));
  EXPECT_EQ(fx.state.wine[34], "6");  // 5.5 rounds up
  EXPECT_EQ(fx.text(12, 56, 16), " 6 " + blanks(13));
  EXPECT_EQ(fx.text(12, 78, 1), "\xba") << "the frame stays";
}

// --- scores and the rating -----------------------------------------------------------------

TEST(TastingScores, WithinTheirMaxima) {
  struct Case {
    const char* name;
    int field;
    const char* keys;
    const char* value;
    Key last_key;
  } cases[] = {
      {"appearance 5 is above its maximum 4", 38, "54", "4", "4"},
      {"a letter is ignored", 39, "A3", "3", "3"},
      {"0 is accepted", 40, "0", "0", "0"},
      {"taste takes 6", 40, "76", "6", "6"},
      {"overall quality refuses 6", 41, "65", "5", "5"},
      {"RETURN empties", 38, "|", "", R},
      {"ESC keeps", 38, "~", "3", E},
      {"CTRL-Q keeps", 38, "^", "3", Q},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TastingFixture fx;
    fx.state.wine[38] = "3";
    ASSERT_TRUE(fx.enter(c.field, c.keys));
    EXPECT_EQ(fx.console.keys_left(), 0u);
    EXPECT_EQ(fx.state.wine[c.field], c.value);
    EXPECT_EQ(fx.state.form.last_key, c.last_key);
  }
}

TEST(TastingScores, MaximaFromTheControlFile) {
  TastingFixture fx;
  // Scores count from index 1, so the 2 belongs to field 38 and the next value to field 39. With
  // that limit "342" refuses 3 and 4 before taking 2.
  fx.state.cellar.control.score_max = {0, 2, 9, 9, 9};
  ASSERT_TRUE(fx.enter(38, "342"));
  EXPECT_EQ(fx.state.wine[38], "2");
  ASSERT_TRUE(fx.enter(39, "9"));
  EXPECT_EQ(fx.state.wine[39], "9");
}

// Cursor and function keys must neither end the entry nor be taken for a digit.
TEST(TastingScores, ExtendedKeysAreIgnored) {
  TastingFixture fx;
  fx.console.key(keys::kUp).key(keys::function_key(2)).key("3");
  ASSERT_TRUE(fx.run([&] { enter_field(fx.state, 38); }));
  EXPECT_EQ(fx.state.wine[38], "3");
}

// Every score entry recomputes the total, so the preset 99 is gone after the first one. The empty
// field 41 counts as 0 and the rating ends at 3 + 4 + 5 = 12.
TEST(TastingScores, TotalBecomesTheRatingAtRow17Column22) {
  TastingFixture fx;
  for (int f = 38; f <= 41; ++f) fx.state.wine[f] = "";
  fx.state.wine[18] = "99";
  ASSERT_TRUE(fx.enter(38, "3"));
  EXPECT_EQ(fx.state.wine[18], "3");
  ASSERT_TRUE(fx.enter(39, "4"));
  ASSERT_TRUE(fx.enter(40, "5"));
  ASSERT_TRUE(fx.enter(41, "|"));
  EXPECT_EQ(fx.state.wine[18], "12");
  EXPECT_EQ(fx.text(17, 22, 3), "12 ");
  EXPECT_EQ(fx.console.screen().at(17, 22).attr, Attr::of(15, 1));
}

// A score entry writes and shows "0" for an empty total, whereas show_tasting_values leaves the
// place blank.
TEST(TastingScores, AllEmptyGivesRatingZero) {
  TastingFixture fx;
  for (int f = 38; f <= 41; ++f) fx.state.wine[f] = "";
  ASSERT_TRUE(fx.enter(38, "|"));
  EXPECT_EQ(fx.state.wine[18], "0");
  EXPECT_EQ(fx.text(17, 22, 2), "0 ");
}

TEST(TastingScores, GroupAverageAndStatus) {
  TastingFixture fx(true);
  EXPECT_FALSE(fx.enter(38, "34"));
  EXPECT_EQ(fx.text(20, 21, 26), "# 2  = 4   Average =  3.5 ");
  EXPECT_EQ(fx.text(18, 30, 3), " 4 ") << "R as a number from one column before the field";
  EXPECT_EQ(fx.text(22, 21, 31), "Suggested scores in parentheses");

  TastingFixture done(true);
  ASSERT_TRUE(done.enter(38, "343|"));
  EXPECT_EQ(done.state.wine[38], "3");  // 10 / 3 = 3.3
  EXPECT_EQ(done.text(18, 30, 3), " 3 ");
  EXPECT_EQ(done.status_line(), double_lines(50));
  EXPECT_EQ(done.state.wine[18], "16");  // 3 + 4 + 5 + 4 of the sample wine
  EXPECT_EQ(done.text(22, 1, 79), blanks(79));
}

// RETURN without entries empties the score, and ESC leaves the sample wine's 3 in the record and
// on the screen.
TEST(TastingScores, GroupWithNoEntries) {
  struct Case {
    const char* keys;
    const char* value;
  } cases[] = {{"|", ""}, {"~", "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TastingFixture fx(true);
    ASSERT_TRUE(fx.enter(38, c.keys));
    EXPECT_EQ(fx.state.wine[38], c.value);
    EXPECT_EQ(fx.text(18, 31, 1), std::string(c.value).empty() ? " " : c.value);
  }
}

// Empty and blank scores add 0, so a partly scored wine still has a total.
TEST(ScoreTotal, SumOfTheFourScores) {
  struct Case {
    const char* s1;
    const char* s2;
    const char* s3;
    const char* s4;
    int total;
    const char* text;
  } cases[] = {
      {"3", "4", "5", "", 12, "12"},
      {"", "", "", "", 0, "0"},
      {"4", "5", "6", "5", 20, "20"},
      {"0", "0", "1", " ", 1, "1"},
  };
  for (const Case& c : cases) {
    WineRecord w;
    w[38] = c.s1;
    w[39] = c.s2;
    w[40] = c.s3;
    w[41] = c.s4;
    EXPECT_EQ(score_total(w), c.total);
    EXPECT_EQ(score_total_text(w), c.text);
  }
}

// --- date, breathing time, comments --------------------------------------------------------

TEST(TastingDate, TodayByDefault) {
  struct Case {
    const char* keys;
    const char* value;
  } cases[] = {{"|", "03/07/86"}, {"x052088|", "05/20/88"}, {"x|", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TastingFixture fx;
    ASSERT_TRUE(fx.enter(20, c.keys));
    EXPECT_EQ(fx.state.wine[20], c.value);
    // Padding to eight columns makes the empty date compare with blanks, which proves that the old
    // date was wiped.
    EXPECT_EQ(fx.text(2, 16, 9), " " + (std::string(c.value) + blanks(8)).substr(0, 8));
    // The date prompts drew over the frame's bottom line; it is whole again.
    EXPECT_EQ(fx.text(20, 1, 78), "\xc8" + double_lines(76) + "\xbc");
    EXPECT_EQ(fx.console.screen().at(20, 40).attr, Attr::of(15, 1));
    for (int row = 21; row <= 24; ++row) EXPECT_EQ(fx.text(row, 1, 79), blanks(79)) << row;
  }
}

TEST(TastingBreatheTime, CheckedAndHelped) {
  TastingFixture waiting;
  EXPECT_FALSE(waiting.enter(21, ""));
  EXPECT_EQ(waiting.text(22, 17, 44), "Breathing time in hours and minutes (hh:mm).");
  EXPECT_EQ(waiting.text(23, 17, 46), "Use the actual breathing time for the tasting.");

  // A refused text keeps the entry open for another try: "1:75" has too many minutes and "abc" is
  // no time. Accepted texts are stored as typed, so "0" and ":45" are not expanded to hh:mm.
  struct Case {
    const char* keys;
    const char* value;
  } cases[] = {{"1:75|1:30|", "1:30"}, {"|", ""}, {"0|", "0"}, {"abc|:45|", ":45"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TastingFixture fx;
    ASSERT_TRUE(fx.enter(21, c.keys));
    EXPECT_EQ(fx.state.wine[21], c.value);
    EXPECT_EQ(fx.text(22, 1, 79), blanks(79));
    EXPECT_EQ(fx.text(23, 1, 79), blanks(79));
  }
}

// Double quotes are dropped from the stored text and from the screen. Fields 35 to 37 sit on rows
// 14 to 16, hence field - 21.
TEST(TastingComments, KeepLowerCaseOnRows14To16) {
  for (int field : {35, 36, 37}) {
    SCOPED_TRACE(field);
    TastingFixture fx;
    ASSERT_TRUE(fx.enter(field, "Soft \"tannins\"|"));
    EXPECT_EQ(fx.state.wine[field], "Soft tannins");
    EXPECT_EQ(fx.text(field - 21, 11, 13), "Soft tannins ");
  }
}

// --- the whole tasting entry ---------------------------------------------------------------

TEST(WholeTastingEntry, EscOnTheFirstScoreKeepsItAndOpensTheLoop) {
  TastingFixture fx;
  // Date kept, no breathing time, twelve descriptors, no aftertaste, three empty comments,
  // then ESC on Appearance and RETURN at the line-change prompt.
  script(fx.console,
         "||"
         "311111111111"
         "|"
         "|||"
         "~"
         "|");
  ASSERT_TRUE(fx.run([&] { enter_whole_form(fx.state); }));
  EXPECT_EQ(fx.console.keys_left(), 0u);
  EXPECT_EQ(fx.state.form.last_key, R);
  EXPECT_EQ(fx.state.wine[22], "3");
  EXPECT_EQ(fx.state.wine[33], "1");
  EXPECT_EQ(fx.state.wine[38], "3") << "ESC kept the old score";
  EXPECT_EQ(fx.state.wine[39], "4") << "not reached";
  EXPECT_EQ(fx.state.wine[18], "16") << "the total written for the first score";
  EXPECT_EQ(fx.state.wine[19], "1") << "tasting sweetness copied";
}

// Descriptors and scores take one digit per taster and a closing RETURN, aftertaste takes a RETURN
// per taster and one more to end, and date, breathing time and comments are entered once for the
// group. The empty last score leaves 3 + 4 + 5 = 12 as the rating.
TEST(WholeTastingEntry, GroupTastingThroughTheScores) {
  TastingFixture fx(true);
  script(fx.console,
         "||"  // date, breathing time
         "12|"
         "|"
         "|"
         "|"
         "|"
         "|"  // Color averaged (1, 2 -> 1.5 -> 2), others emptied
         "232|"
         "|"
         "|"
         "|"
         "|"
         "|"        // Body 2
         "10|15||"  // aftertaste 13
         "|||"      // comments
         "3|"
         "4|"
         "5|"
         "|"    // scores
         "|");  // line-change prompt
  ASSERT_TRUE(fx.run([&] { enter_whole_form(fx.state); }));
  EXPECT_EQ(fx.console.keys_left(), 0u);
  EXPECT_EQ(fx.state.wine[22], "2");
  EXPECT_EQ(fx.state.wine[28], "2");
  EXPECT_EQ(fx.state.wine[34], "13");
  EXPECT_EQ(fx.state.wine[18], "12");
  EXPECT_EQ(fx.text(17, 22, 3), "12 ");
}

// --- drawing -------------------------------------------------------------------------------

TEST(TastingScreen, RatingLabelCarriesTheTotalMaximum) {
  struct Case {
    int max;
    const char* label;
  } cases[] = {{20, " Rating (0 - 20 ):    "}, {100, " Rating (0 - 100 ):    "}, {9, " Rating (0 - 9 ):    "}};
  for (const Case& c : cases) {
    FormFixture fx;
    fx.state.cellar.control.total_max = c.max;
    draw_tasting_screen(fx.state);
    const std::string label = c.label;
    EXPECT_EQ(fx.text(17, 3, static_cast<int>(label.size())), label);
    EXPECT_EQ(fx.console.screen().at(17, 3).attr, Attr::of(4, 7));
  }
}

TEST(TastingScreen, ScoreLabelsFromTheControlFile) {
  FormFixture fx;
  // Index 0 is unused here; 1 to 4 are the labels of fields 38 to 41, and the form puts the field
  // number in front.
  fx.state.cellar.control.score_label = {"", "Colour (0 - 3):", "Nose (0 - 6):", "Palate (0 - 6):", "Overall (0 - 5):"};
  draw_tasting_screen(fx.state);
  EXPECT_EQ(fx.text(18, 6, 20), " 38. Colour (0 - 3):");
  EXPECT_EQ(fx.text(19, 39, 21), " 41. Overall (0 - 5):");
}

// Emptying the scores and the date must leave blanks, not a "0" or an empty date pattern.
TEST(TastingScreen, NothingShownForAZeroTotal) {
  FormFixture fx;
  fx.state.wine = test::sample_wine();
  for (int f = 38; f <= 41; ++f) fx.state.wine[f] = "";
  fx.state.wine[20] = "";
  draw_tasting_screen(fx.state);
  show_tasting_values(fx.state.console, fx.state.wine);
  EXPECT_EQ(fx.text(17, 21, 4), "    ");
  EXPECT_EQ(fx.text(2, 17, 8), blanks(8));
}

// An empty result stands for a missing golden file. ASSERT_FALSE needs a function returning void
// and leaves just this helper, so the comparison is skipped but the calling test goes on.
void expect_golden(const std::string& name, const Screen& screen) {
  const std::string expected = test::golden(name, screen);
  ASSERT_FALSE(expected.empty()) << "missing forms/testdata/" << name;
  EXPECT_EQ(test::golden_text(screen), expected);
}

TEST(TastingScreen, GoldenWithAWineInColour) {
  FormFixture fx(ModeLetter::Search);
  fx.state.wine = test::sample_wine();
  draw_tasting_screen(fx.state);
  show_tasting_values(fx.state.console, fx.state.wine);
  expect_golden("tasting_colour.txt", fx.console.screen());
}

// Repeats the drawing without colour and with a white wine, which covers the monochrome attributes
// and the second colour list in one screen.
TEST(TastingScreen, GoldenWithAWineInMonochrome) {
  FormFixture fx(ModeLetter::Search);
  fx.console.colour_mode = false;
  fx.state.wine = test::sample_wine();
  fx.state.wine[42] = "2";  // white: the Color word comes from the white list
  draw_tasting_screen(fx.state);
  show_tasting_values(fx.state.console, fx.state.wine);
  expect_golden("tasting_mono.txt", fx.console.screen());
}

}  // namespace
}  // namespace corklore::test
