/*
 * Plays scripted keys into the form routines and compares the stored texts, bounds, last key and
 * screen with fixed expectations. A case builds a FormFixture, usually draws the inventory screen,
 * queues keys with script and calls the routine through run. A true result means that the routine
 * ended, a false one that it was still waiting for a key, which lets a test look at the screen in
 * the middle of an entry. In the scripts | stands for RETURN, ~ for ESC and ^ for CTRL-Q, matching
 * the expected keys R, E and Q.
 */
#include "forms/inventory_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/field_layout.h"
#include "testing/form_fixture.h"
#include "forms/vocabulary.h"

namespace corklore::test {
namespace {

using test::FormFixture;

using test::script;

using test::R;
using test::E;
using test::Q;
using test::blanks;

// One field entered on a drawn form; the whole script must be used and the routine must end.
struct EntryCase {
  const char* name;
  char mode;  // 'A' record mode, 'S' criteria mode
  int field;
  // Refused answers and the one that is finally taken stand in one string: 85|1985| types a year
  // that is turned down and then a good one.
  const char* keys;
  const char* value;  // the field's text afterwards
  Key last_key;
};

void run_entry_cases(const std::vector<EntryCase>& cases) {
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so no text, bound or last key can carry over from the one
    // before.
    FormFixture fx(static_cast<ModeLetter>(c.mode));
    draw_inventory_screen(fx.state);
    script(fx.console, c.keys);
    // A failed ASSERT leaves this helper at once, so the remaining cases of the table are not run
    // after a routine that hangs.
    ASSERT_TRUE(fx.run([&] { enter_field(fx.state, c.field); })) << "still waiting for a key";
    // Catches a routine that ends too early: if the vintage 85 were accepted, the keys of 1985
    // would still be queued here.
    EXPECT_EQ(fx.console.keys_left(), 0u) << "keys left over";
    EXPECT_EQ(fx.state.wine[c.field], c.value);
    EXPECT_EQ(fx.state.form.last_key, c.last_key);
    // A refused answer is expected to be silent; the question is simply asked again.
    EXPECT_EQ(fx.console.beeps(), 0);
  }
}

// Most rows pair a refused answer with a valid one, so both sides of a limit are seen, such as
// 1899 and 1900. The CTRL-Q rows show two behaviours: appellation, vintage and region keep the
// unchecked text and end, while a price of 0 with CTRL-Q is asked again and ends with RETURN.
TEST(InventoryRecordMode, FieldChecks) {
  run_entry_cases({
      {"appellation 1ER CRU is asked again", 'A', 1, "1ER CRU|BORDEAUX|", "BORDEAUX", R},
      {"appellation A", 'A', 1, "A|", "A", R},
      {"appellation AB", 'A', 1, "AB|", "AB", R},
      {"appellation A B", 'A', 1, "A B|", "A B", R},
      {"appellation typed in lower case", 'A', 1, "bordeaux|", "BORDEAUX", R},
      {"appellation empty is asked again", 'A', 1, "|A|", "A", R},
      {"appellation with a digit second", 'A', 1, "A1|AC|", "AC", R},
      {"appellation ended by ESC", 'A', 1, "MEDOC~", "MEDOC", E},
      {"appellation CTRL-Q keeps an unchecked text", 'A', 1, "1ER^", "1ER", Q},
      {"producer follows the appellation rule", 'A', 2, "1ER|DOMAINE OTT|", "DOMAINE OTT", R},
      {"vintage 85 is refused", 'A', 3, "85|1985|", "1985", R},
      {"vintage nv", 'A', 3, "nv|", "NV", R},
      {"vintage empty is refused", 'A', 3, "|1985|", "1985", R},
      {"vintage of value zero is refused", 'A', 3, "0000|ABCD|1985|", "1985", R},
      {"vintage CTRL-Q stores at once", 'A', 3, "85^", "85", Q},
      {"region starting with a number", 'A', 6, "1ST|NAPA|", "NAPA", R},
      {"region empty is refused", 'A', 6, "|NAPA|", "NAPA", R},
      {"region CTRL-Q stores at once", 'A', 6, "^", "", Q},
      {"vendor is free text", 'A', 7, "acme & co|", "ACME & CO", R},
      {"bin is free text", 'A', 12, "|", "", R},
      {"price 0 is refused", 'A', 9, "0|12.50|", "12.50", R},
      {"price in words is refused", 'A', 9, "ABC|7|", "7", R},
      {"price empty", 'A', 9, "|", "", R},
      {"price 0 with CTRL-Q is still checked", 'A', 9, "0^12|", "12", R},
      {"value 0 is refused", 'A', 10, "0|60|", "60", R},
      {"quantity is free text", 'A', 11, "six|", "SIX", R},
      {"occasion is free text", 'A', 13, "party|", "PARTY", R},
      {"year ready before 1900", 'A', 15, "1899|1900|", "1900", R},
      {"year ready empty", 'A', 15, "|", "", R},
      {"drink by before 1980", 'A', 17, "1979|1980|", "1980", R},
      {"breathe time 1:75", 'A', 16, "1:75|1:30|", "1:30", R},
      {"breathe time 0", 'A', 16, "0|", "0", R},
      {"breathe time in words", 'A', 16, "X|:45|", ":45", R},
      {"breathe time above 99 hours", 'A', 16, "130|2|", "2", R},
      {"rating 00 is refused", 'A', 18, "00|15|", "15", R},
      {"rating 0", 'A', 18, "0|", "0", R},
      {"rating in words", 'A', 18, "AB|7|", "7", R},
      {"rating empty", 'A', 18, "|", "", R},
      {"sweetness 7 is refused", 'A', 19, "7|5|", "5", R},
      {"sweetness 0 is refused", 'A', 19, "0|5|", "5", R},
      {"sweetness empty", 'A', 19, "|", "", R},
  });
}

// The number and its word live in different places: the field keeps 5 while the screen shows Dry.
// The refused 7 typed first must leave no trace in either.
TEST(InventoryRecordMode, SweetnessShowsItsWord) {
  FormFixture fx;
  draw_inventory_screen(fx.state);
  script(fx.console, "7|5|");
  ASSERT_TRUE(fx.run([&] { enter_field(fx.state, 19); }));
  EXPECT_EQ(fx.state.wine[19], "5");
  // The blank after the three letters is part of the check, so a remainder of the entry behind the
  // word would show up.
  EXPECT_EQ(fx.text(18, 28, 4), "Dry ");
  // The choice list fills rows 22 and 23, and the routine clears three rows from 21 when it ends.
  for (int row : {21, 22, 23}) EXPECT_EQ(fx.text(row, 1, 79), blanks(79)) << "row " << row;
}

TEST(InventoryRecordMode, SweetnessChoiceListWhileEntering) {
  FormFixture fx;
  draw_inventory_screen(fx.state);
  // With no keys queued the routine stops at its first question, so the list is read while it is
  // still on the screen.
  EXPECT_FALSE(fx.run([&] { enter_field(fx.state, 19); }));
  // The fourth item keeps its comma and blank, because the list goes on in the next row: 61
  // characters in all.
  EXPECT_EQ(fx.text(22, 12, 61), "(1)Very Sweet, (2)Sweet, (3)Slightly Sweet, (4)Slightly Dry, ");
  EXPECT_EQ(fx.text(23, 12, 20), "(5)Dry, (6)Very Dry ");
  // One asterisk stands for an entry one character long; the blank after it shows that the field
  // is no wider.
  EXPECT_EQ(fx.text(18, 28, 2), "* ");
}

TEST(InventoryRecordMode, PriceDollarSign) {
  struct Case {
    const char* keys;
    // Starts at column 27 because the dollar sign stands there, one column before the amount. In
    // the last case 0 is refused and the empty answer after it must take the sign away.
    const char* at_27;  // columns 27-33 afterwards
  } cases[] = {{"25.00|", "$25.00 "}, {"|", "       "}, {"0||", "       "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FormFixture fx;
    draw_inventory_screen(fx.state);
    script(fx.console, c.keys);
    ASSERT_TRUE(fx.run([&] { enter_field(fx.state, 9); }));
    EXPECT_EQ(fx.text(10, 27, 7), c.at_27);
  }
}

// Each case runs twice: once without keys, so that the help is caught on the screen, and once with
// a valid answer, after which the same row must be blank.
TEST(InventoryRecordMode, HelpLinesWhileEnteringAndClearedAfter) {
  struct Case {
    int field;
    int row;
    int col;
    const char* help;
    const char* keys;  // a valid answer
  } cases[] = {
      {1, 21, 30, "Appellation or Varietal", "A|"},
      {3, 21, 23, "Four digit year or NV for Non Vintage", "NV|"},
      {4, 21, 17, "(1)Red, (2)White, (3)Rose, (4)Sparkling, (5)Other", "1"},
      {5, 21, 9, "(1)France, (2)USA, (3)Australia, (4)Italy, (5)Spain, (6)Germany,", "1"},
      {5, 22, 9, "(7)Portugal, (8)Yugoslavia, (9)Romania, (0)Other", "1"},
      {13, 21, 9, "E.g., Meal, Aperitif, Dessert, Party, Picnic, Alone.  Friends who", "|"},
      {13, 23, 9, "accepted.  Search works for any portion of entry.", "|"},
      {18, 21, 19, "Recommended Scale:  Lowest = 0, Highest = 20.", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help);
    FormFixture fx;
    draw_inventory_screen(fx.state);
    EXPECT_FALSE(fx.run([&] { enter_field(fx.state, c.field); }));
    EXPECT_EQ(fx.text(c.row, c.col, static_cast<int>(std::string_view(c.help).size())), c.help);

    // A second fixture is used because the first one stopped in the middle of its entry.
    FormFixture done;
    draw_inventory_screen(done.state);
    script(done.console, c.keys);
    ASSERT_TRUE(done.run([&] { enter_field(done.state, c.field); }));
    EXPECT_EQ(done.text(c.row, 1, 79), blanks(79));
  }
}

// Type and country by one key; 4 and 5 (and a typed type) ask the colour in record mode.
struct ChoiceCase {
  const char* name;
  int field;
  // Type and country act on a single key, so there is no RETURN after it; only a typed name needs
  // one, as in 5RED|. In 4A|~92 the keys A, RETURN, ESC and 9 are all turned down by the colour
  // question before 2 answers it.
  const char* keys;
  const char* value;
  const char* colour;  // field 42 afterwards
};

TEST(InventoryRecordMode, TypeAndCountryChoices) {
  const ChoiceCase cases[] = {
      {"type 1", 4, "1", "RED", "1"},
      {"type 3", 4, "3", "ROSE", "3"},
      {"type 4 asks the colour until 1, 2 or 3", 4, "4A|~92", "SPARKLING", "2"},
      {"type 5 with the text RED still asks the colour", 4, "5RED|3", "RED", "3"},
      {"type 5 typed in lower case", 4, "5cava|1", "CAVA", "1"},
      {"type 5 empty asks the choice again", 4, "5|2", "WHITE", "2"},
      {"type 5 with a number asks the choice again", 4, "5123|1", "RED", "1"},
      {"type 0, 6, RETURN and ESC ask again", 4, "06|~1", "RED", "1"},
      {"country 0 with CHILE", 5, "0CHILE|", "CHILE", "9"},
      {"country 0 with 123 asks again", 5, "0123|1", "FRANCE", "9"},
      {"country 9", 5, "9", "ROMANIA", "9"},
      {"country RETURN and ESC ask again", 5, "|~2", "USA", "9"},
      {"country 0 empty asks again", 5, "0|3", "AUSTRALIA", "9"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormFixture fx;
    // No row of the table stores 9 as a colour, so finding it afterwards proves that the country
    // entry left field 42 alone.
    fx.state.wine[42] = "9";
    draw_inventory_screen(fx.state);
    script(fx.console, c.keys);
    ASSERT_TRUE(fx.run([&] { enter_field(fx.state, c.field); }));
    EXPECT_EQ(fx.console.keys_left(), 0u);
    EXPECT_EQ(fx.state.wine[c.field], c.value);
    EXPECT_EQ(fx.state.wine[42], c.colour);
    // The type is shown on row 4 from column 59, the country on row 5 from column 28.
    const int col = c.field == 4 ? 59 : 28;
    const int width = c.field == 4 ? 9 : 10;
    const std::string shown = fx.text(c.field == 4 ? 4 : 5, col, width);
    // Only the start is compared, because the strip read from the screen is wider than most of the
    // names.
    EXPECT_EQ(shown.substr(0, std::string_view(c.value).size()), c.value);
    // Covers the list of choices and, for types 4 and 5, the colour question that follows it on
    // row 22.
    for (int row : {21, 22, 23}) EXPECT_EQ(fx.text(row, 1, 79), blanks(79)) << "row " << row;
  }
}

TEST(InventoryRecordMode, TypeKey4WaitsAtTheColourQuestion) {
  FormFixture fx;
  draw_inventory_screen(fx.state);
  script(fx.console, "4A");
  // The key A is no colour, so the routine is still waiting; this is the only state in which the
  // question can be read.
  EXPECT_FALSE(fx.run([&] { enter_field(fx.state, 4); }));
  EXPECT_EQ(fx.text(22, 16, 44), "Color Spectrum - (1)Red, (2)White, (3)Rose: ");
  // The type is stored before the colour is asked, so it is already in place while the question is
  // open.
  EXPECT_EQ(fx.state.wine[4], "SPARKLING");
}

// CTRL-Q at the choice returns before anything is written. Both fields are given old values first,
// so a cleared text would be noticed as well as a wrong one.
TEST(InventoryRecordMode, TypeCtrlQEndsWithoutTheColourQuestion) {
  FormFixture fx;
  fx.state.wine[4] = "OLD";
  fx.state.wine[42] = "2";
  draw_inventory_screen(fx.state);
  script(fx.console, "^");
  ASSERT_TRUE(fx.run([&] { enter_field(fx.state, 4); }));
  EXPECT_EQ(fx.state.form.last_key, Q);
  EXPECT_EQ(fx.state.wine[4], "OLD");
  EXPECT_EQ(fx.state.wine[42], "2");
}

TEST(InventoryRecordMode, PurchaseDateDefaultsToToday) {
  struct Case {
    const char* keys;
    const char* value;
  } cases[] = {
      {"|", "03/07/86"},         // RETURN keeps today's date
      {" 120587|", "12/05/87"},  // any other key: a date of its own
      {" |", ""},                // ... which may be left blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FormFixture fx;
    draw_inventory_screen(fx.state);
    script(fx.console, c.keys);
    ASSERT_TRUE(fx.run([&] { enter_field(fx.state, 8); }));
    EXPECT_EQ(fx.state.wine[8], c.value);
    // The expected text is padded with blanks to eight columns, so the case without a date checks
    // that the offered date was wiped.
    EXPECT_EQ(fx.text(9, 28, 8), (std::string(c.value) + blanks(8)).substr(0, 8));
    // Includes row 24, because the date entry clears the key prompt as well as its own help rows.
    for (int row = 20; row <= 24; ++row) EXPECT_EQ(fx.text(row, 1, 79), blanks(79)) << row;
  }
}

// --- criteria mode ------------------------------------------------------------------------

TEST(InventoryCriteriaMode, FieldChecks) {
  // Set against the record-mode table, these rows show what a criterion relaxes: a producer 1ER, a
  // region 1ST and the year 1850 are taken at once, and empty answers mean no criterion. Type 4
  // ends after one key because no colour is asked. The appellation and the breathing time keep
  // their checks, so 1ER with CTRL-Q is refused and MEDOC with RETURN ends the entry.
  run_entry_cases({
      {"appellation 1ER is refused", 'S', 1, "1ER|MEDOC|", "MEDOC", R},
      {"appellation empty", 'S', 1, "|", "", R},
      {"appellation CTRL-Q is still checked", 'S', 1, "1ER^MEDOC|", "MEDOC", R},
      {"producer 1ER is accepted", 'S', 2, "1ER|", "1ER", R},
      {"producer empty", 'S', 2, "~", "", E},
      {"vintage CTRL-Q ends at once", 'S', 3, "19^", "19", Q},
      {"type RETURN gives no criterion", 'S', 4, "|", "", R},
      {"type ESC gives no criterion", 'S', 4, "~", "", E},
      {"type 5 may be left empty", 'S', 4, "5|", "", R},
      {"type 4 asks no colour", 'S', 4, "4", "SPARKLING", "4"},
      {"country RETURN gives no criterion", 'S', 5, "|", "", R},
      {"country 0 may be left empty", 'S', 5, "0|", "", R},
      {"country 0 with 123 asks again", 'S', 5, "0123|2", "USA", "2"},
      {"region takes any text", 'S', 6, "1ST|", "1ST", R},
      {"year ready takes any text", 'S', 15, "1850|", "1850", R},
      {"drink by takes any text", 'S', 17, "1970|", "1970", R},
      {"breathe time is still checked", 'S', 16, "X||", "", R},
  });
}

TEST(InventoryCriteriaMode, AppellationPrintsTheLongPrompt) {
  FormFixture fx(ModeLetter::Search);
  draw_inventory_screen(fx.state);
  // Calls enter_field directly, without enter_whole_form, so the prompt seen here can only come
  // from the appellation routine itself.
  EXPECT_FALSE(fx.run([&] { enter_field(fx.state, 1); }));
  EXPECT_EQ(fx.text(24, 19, 41), "Press <ESC> when done, <CTRL>Q to cancel.");
}

// A range criterion: its text, its bounds and what the form shows afterwards.
struct RangeCase {
  const char* name;
  int field;
  const char* keys;
  const char* value;
  // Member pointers let each row name its own pair of bounds, so one loop can preset and check
  // vintage, date, price and all the other ranges.
  double RangeBounds::*low;
  double RangeBounds::*high;
  double low_value, high_value;
  int shown_col;      // where `shown` starts on the field's row
  const char* shown;  // nullptr: no screen check
};

// Indexed by field number; the leading 0 fills the place of field 0. Fields 3 and 4 share row 4,
// for example. The rows are written out, so a field moved in the layout table fails here.
constexpr int kRowOf[] = {0, 2, 3, 4, 4, 5, 6, 8, 9, 10, 11, 12, 12, 14, 15, 16, 16, 17, 17, 18};

TEST(InventoryCriteriaMode, Ranges) {
  using B = RangeBounds;
  // A refused pair starts over with the first value: 1980, NV, 1975, 1980 drops the first 1980 and
  // gives the range 1975 to 1980. Reversed dates work the same way, so 040186 and 030186 are
  // forgotten and the next 030186 with an empty answer makes a single day. Dates are expected as
  // day numbers, 03/01/86 as 860301.
  const RangeCase cases[] = {
      {"vintage 1980 to 1985", 3, "1980|1985|", "1980 to 1985", &B::vintage_low, &B::vintage_high, 1980, 1985, 28,
       "1980 to 1985 "},
      {"vintage with an empty second year", 3, "1980||", "1980", &B::vintage_low, &B::vintage_high, 1980, 1980, 28,
       "1980            "},
      {"vintage with the same year twice", 3, "1980|1980|", "1980", &B::vintage_low, &B::vintage_high, 1980, 1980, 28,
       "1980            "},
      {"vintage with an earlier second year asks again", 3, "1980|1975|1980||", "1980", &B::vintage_low,
       &B::vintage_high, 1980, 1980, 28, "1980            "},
      {"vintage NV as second year asks again", 3, "1980|NV|1975|1980|", "1975 to 1980", &B::vintage_low,
       &B::vintage_high, 1975, 1980, 28, "1975 to 1980"},
      {"vintage NV", 3, "NV|", "NV", &B::vintage_low, &B::vintage_high, 0, 0, 28, "NV    "},
      {"vintage 85 is refused", 3, "85||", "", &B::vintage_low, &B::vintage_high, 0, 0, 0, nullptr},
      {"purchase date single", 8, "030186||", "03/01/86", &B::date_low, &B::date_high, 860301, 860301, 28,
       "03/01/86                    "},
      {"purchase dates in order", 8, "030186|040186|", "03/01/86 to 04/01/86", &B::date_low, &B::date_high, 860301,
       860401, 28, "03/01/86 to 04/01/86"},
      {"purchase dates reversed ask both again", 8, "040186|030186|030186||", "03/01/86", &B::date_low, &B::date_high,
       860301, 860301, 28, "03/01/86                    "},
      {"purchase dates across the century", 8, "120199|010105|", "12/01/99 to 01/01/05", &B::date_low, &B::date_high,
       991201, 1050101, 0, nullptr},
      {"purchase date twice the same", 8, "030186|030186|", "03/01/86", &B::date_low, &B::date_high, 860301, 860301, 0,
       nullptr},
      {"purchase date empty", 8, "|", "", &B::date_low, &B::date_high, 0, 0, 28, "        "},
      {"price 10 to 20", 9, "10|20|", "$10 to $20", &B::price_low, &B::price_high, 10, 20, 27, "$10      to $20 "},
      {"price 10 alone", 9, "10||", "$10", &B::price_low, &B::price_high, 10, 10, 27, "$10                  "},
      {"price 10 to 10", 9, "10|10|", "$10", &B::price_low, &B::price_high, 10, 10, 0, nullptr},
      {"price 10 to 5 asks again", 9, "10|5|10|20|", "$10 to $20", &B::price_low, &B::price_high, 10, 20, 27,
       "$10      to $20 "},
      {"price 0 alone keeps its text, area blanked", 9, "0||", "0", &B::price_low, &B::price_high, 0, 0, 27,
       "                           "},
      {"price empty", 9, "|", "", &B::price_low, &B::price_high, 0, 0, 27, "       "},
      {"price from a text of no value", 9, "X|5|", "$X to $5", &B::price_low, &B::price_high, 0, 5, 0, nullptr},
      {"value 20 to 10 asks again", 10, "20|10|5|8|", "$5 to $8", &B::value_low, &B::value_high, 5, 8, 27,
       "$5       to $8 "},
      {"value below 0 asks again", 10, "-5|10|5|10|", "$5 to $10", &B::value_low, &B::value_high, 5, 10, 27,
       "$5       to $10 "},
      {"quantity 0 alone: blanked, bounds 0 and 0", 11, "0||", "0", &B::quantity_low, &B::quantity_high, 0, 0, 28,
       "                 "},
      {"quantity 6 to 12", 11, "6|12|", "6 to 12", &B::quantity_low, &B::quantity_high, 6, 12, 28, "6       to  12   "},
      {"quantity 6 alone", 11, "6||", "6", &B::quantity_low, &B::quantity_high, 6, 6, 28, "6                "},
      {"quantity 12 to 6 asks again", 11, "12|6|6|12|", "6 to 12", &B::quantity_low, &B::quantity_high, 6, 12, 0,
       nullptr},
      {"rating 12 to 15", 18, "12|15|", "12 to 15", &B::rating_low, &B::rating_high, 12, 15, 56, "12to 15 "},
      {"rating 12 alone", 18, "12||", "12", &B::rating_low, &B::rating_high, 12, 12, 56, "12       "},
      {"rating 15 to 12 asks again", 18, "15|12|15||", "15", &B::rating_low, &B::rating_high, 15, 15, 0, nullptr},
      {"rating 00 is refused", 18, "00|12||", "12", &B::rating_low, &B::rating_high, 12, 12, 0, nullptr},
      {"sweetness 5 alone", 19, "5||", "Dry", &B::sweetness_low, &B::sweetness_high, 5, 5, 28, "Dry         "},
      {"sweetness 5 to 5", 19, "5|5|", "Dry", &B::sweetness_low, &B::sweetness_high, 5, 5, 28, "Dry         "},
      {"sweetness 4 to 6", 19, "4|6|", "Slightly Dry to Very Dry", &B::sweetness_low, &B::sweetness_high, 4, 6, 28,
       "Slightly Dry to Very Dry "},
      {"sweetness 4 to 2 asks again", 19, "4|2|2|4|", "Sweet to Slightly Dry", &B::sweetness_low, &B::sweetness_high, 2,
       4, 28, "Sweet to Slightly Dry "},
      {"sweetness 4 to 7 asks again", 19, "4|7|4||", "Slightly Dry", &B::sweetness_low, &B::sweetness_high, 4, 4, 0,
       nullptr},
      {"sweetness 7 first asks again", 19, "7|5||", "Dry", &B::sweetness_low, &B::sweetness_high, 5, 5, 0, nullptr},
      {"sweetness empty", 19, "|", "", &B::sweetness_low, &B::sweetness_high, 0, 0, 0, nullptr},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormFixture fx(ModeLetter::Search);
    draw_inventory_screen(fx.state);
    // Bounds from an earlier entry of the same field must not survive.
    fx.state.criteria.bounds.*c.low = 777;
    fx.state.criteria.bounds.*c.high = 888;
    script(fx.console, c.keys);
    ASSERT_TRUE(fx.run([&] { enter_field(fx.state, c.field); })) << "still waiting for a key";
    EXPECT_EQ(fx.console.keys_left(), 0u);
    // The text may differ from the numbers in the bounds: a price from X to 5 keeps $X to $5
    // although X counts as 0, and sweetness stores words while its bounds hold 4 and 6.
    EXPECT_EQ(fx.state.wine[c.field], c.value);
    EXPECT_DOUBLE_EQ(fx.state.criteria.bounds.*c.low, c.low_value);
    EXPECT_DOUBLE_EQ(fx.state.criteria.bounds.*c.high, c.high_value);
    if (c.shown) {
      // Many of the expected texts end in blanks on purpose: they prove that the joining word and
      // a dropped second value were wiped.
      EXPECT_EQ(fx.text(kRowOf[c.field], c.shown_col, static_cast<int>(std::string_view(c.shown).size())), c.shown);
    }
  }
}

// The script answers only the first value, so the routine stops at the second and its place can be
// measured. For the rating the entry starts at 56 and the second value 5 columns further on, at
// 61.
TEST(InventoryCriteriaMode, RangePromptsWhereTheSecondValueIsTyped) {
  struct Case {
    int field;
    const char* keys;
    int row, col;        // where the second value's asterisks start
    // For sweetness the distance depends on the word: Slightly Dry takes 12 columns and the
    // joining word 4, so the digit is typed at 28 + 16 = 44.
    const char* before;  // the text shown from the entry column up to them
  } cases[] = {
      {3, "1980|", 4, 36, "1980 to "}, {9, "10|", 10, 40, "10      to $"},     {11, "6|", 12, 40, "6       to  "},
      {18, "12|", 17, 61, "12to "},    {19, "4|", 18, 44, "Slightly Dry to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    FormFixture fx(ModeLetter::Search);
    draw_inventory_screen(fx.state);
    script(fx.console, c.keys);
    EXPECT_FALSE(fx.run([&] { enter_field(fx.state, c.field); }));
    EXPECT_EQ(fx.console.screen().cursor_row, c.row);
    EXPECT_EQ(fx.console.screen().cursor_col, c.col);
    const int start = field_layout(c.field).entry_col;
    EXPECT_EQ(fx.text(c.row, start, c.col - start), c.before);
    // The cursor position alone would not show that an entry is open; the asterisk there does.
    EXPECT_EQ(fx.text(c.row, c.col, 1), "*");
  }
}

TEST(InventoryCriteriaMode, SecondPurchaseDateAtColumn40) {
  FormFixture fx(ModeLetter::Search);
  draw_inventory_screen(fx.state);
  script(fx.console, "030186|");
  // The date has an entry routine with a mask of its own, so it is tested apart from the other
  // ranges. Eight characters, a blank and the joining word put the second mask at 28 + 12 = 40.
  EXPECT_FALSE(fx.run([&] { enter_field(fx.state, 8); }));
  EXPECT_EQ(fx.text(9, 28, 20), "03/01/86 to **/**/**");
  EXPECT_EQ(fx.console.screen().cursor_col, 40);
}

// --- whole-form entry ---------------------------------------------------------------------

TEST(WholeFormEntry, RecordModeEscOnTheFirstFiveFieldsGoesOn) {
  FormFixture fx(ModeLetter::Record);
  draw_inventory_screen(fx.state);
  // ESC ends both texts, and the keys run out when the vintage asks for its first one.
  script(fx.console, "MEDOC~CHATEAU X~");
  EXPECT_FALSE(fx.run([&] { enter_whole_form(fx.state); }));
  EXPECT_EQ(fx.state.form.field_number, 3) << "ESC on fields 1 and 2 moved on to the vintage";
  EXPECT_EQ(fx.state.wine[1], "MEDOC");
  EXPECT_EQ(fx.state.wine[2], "CHATEAU X");
  // The prompt was printed after field 2, so it does not offer ESC.
  EXPECT_EQ(fx.text(24, 30, 24), "Press <CTRL>Q to cancel.");
}

TEST(WholeFormEntry, RecordModeEscFromFieldSixOpensTheLineChangeLoop) {
  FormFixture fx(ModeLetter::Record);
  // An old value makes the skipped field visible: had the pass gone on to field 7, the vendor
  // would have been asked and its text replaced.
  fx.state.wine[7] = "OLD VENDOR";
  draw_inventory_screen(fx.state);
  // Type and country take the two single digits without RETURN. ESC after the region opens the
  // line-change loop, and the last RETURN answers its question and ends the pass.
  script(fx.console,
         "MEDOC|CHATEAU X|1982|1"
         "1"
         "napa~|");
  ASSERT_TRUE(fx.run([&] { enter_whole_form(fx.state); }));
  EXPECT_EQ(fx.console.keys_left(), 0u);
  EXPECT_EQ(fx.state.form.last_key, R);
  EXPECT_EQ(fx.state.wine[5], "FRANCE");
  EXPECT_EQ(fx.state.wine[6], "NAPA");
  EXPECT_EQ(fx.state.wine[7], "OLD VENDOR") << "the vendor was skipped";
}

TEST(WholeFormEntry, RowPromptsAfterEachField) {
  FormFixture fx(ModeLetter::Record);
  draw_inventory_screen(fx.state);
  // The two digits answer type and country, the region is typed, and the script ends with the
  // vendor waiting. The prompt then on row 24 was printed after field 6, the first one that offers
  // ESC in a record.
  script(fx.console, "MEDOC|CHATEAU X|1982|11NAPA|");
  EXPECT_FALSE(fx.run([&] { enter_whole_form(fx.state); }));
  EXPECT_EQ(fx.state.form.field_number, 7);
  EXPECT_EQ(fx.text(24, 19, 41), "Press <ESC> when done, <CTRL>Q to cancel.");
  EXPECT_EQ(fx.console.screen().at(24, 19).attr, Attr::of(15, 1)) << "entry colours";
}

TEST(WholeFormEntry, CtrlQCancelsAtOnce) {
  struct Case {
    char mode;
    int first, last;
    const char* keys;
    // The field number shows where the pass stopped. In the search case with eight RETURNs, fields
    // 1 to 8 are left empty, both prices are typed, and CTRL-Q after the second price stops at 9.
    int stopped_at;
  } cases[] = {
      {'A', 1, 19, "MEDOC|CH^", 2},  {'A', 1, 19, "MEDOC|CHATEAU X|1982|^", 4},
      {'S', 1, 19, "||^", 3},        {'S', 1, 19, "||||||||10|20^", 9},
      {'A', 20, 41, "|1:30|3^", 23}, {'A', 20, 41, "|1:30|^", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FormFixture fx(static_cast<ModeLetter>(c.mode));
    // The range in the state decides which form is walked through, so the cases from 20 to 41 run
    // the tasting fields with the same function.
    fx.state.form.first = c.first;
    fx.state.form.last = c.last;
    draw_inventory_screen(fx.state);
    script(fx.console, c.keys);
    ASSERT_TRUE(fx.run([&] { enter_whole_form(fx.state); }));
    EXPECT_EQ(fx.console.keys_left(), 0u);
    EXPECT_EQ(fx.state.form.last_key, Q);
    EXPECT_EQ(fx.state.form.field_number, c.stopped_at);
  }
}

TEST(WholeFormEntry, CriteriaModeEscOnAnyFieldGoesToTheLineChangeLoop) {
  // All of these are plain text fields, where letters can be typed and ended by ESC; the ranges
  // and single-key fields in between are passed over with RETURN.
  for (int field : {1, 2, 6, 7, 12, 13, 14}) {
    SCOPED_TRACE(field);
    FormFixture fx(ModeLetter::Search);
    draw_inventory_screen(fx.state);
    std::string keys;
    // One RETURN is enough for each earlier field, because an empty first answer also ends a range
    // without asking for its second value.
    for (int f = 1; f < field; ++f) keys += "|";
    keys += "MED~";
    script(fx.console, keys);
    EXPECT_FALSE(fx.run([&] { enter_whole_form(fx.state); }));
    EXPECT_EQ(fx.state.wine[field], "MED") << "what was typed is kept";
    EXPECT_EQ(fx.text(22, 19, 39), "Enter the number of the line to change,");
    EXPECT_EQ(fx.text(23, 19, 40), "<RETURN> when OK, or <CTRL>Q to cancel: ");
    // The 40 characters of the prompt start at column 19, so the answer is typed at 59.
    EXPECT_EQ(fx.console.screen().cursor_col, 59);
  }
}

// Depends on every criteria routine taking one RETURN as no criterion. If one of them asked twice,
// the script would run out before the loop had its answer.
TEST(WholeFormEntry, CriteriaModeThroughEveryFieldThenTheLoop) {
  FormFixture fx(ModeLetter::Search);
  draw_inventory_screen(fx.state);
  // Nineteen empty answers (the purchase date takes RETURN as its first key), then RETURN at
  // the line-change prompt.
  script(fx.console, std::string(20, '|'));
  ASSERT_TRUE(fx.run([&] { enter_whole_form(fx.state); }));
  EXPECT_EQ(fx.console.keys_left(), 0u);
  EXPECT_EQ(fx.state.form.last_key, R);
  for (int f = 1; f <= 19; ++f) EXPECT_EQ(fx.state.wine[f], "") << f;
}

// One pass fills several ranges, and a later field must not disturb the bounds of an earlier one.
// ESC on the value opens the loop, so the price just entered is kept and the fields after the
// value are not asked.
TEST(WholeFormEntry, CriteriaModeCollectsTextsAndBounds) {
  FormFixture fx(ModeLetter::Search);
  draw_inventory_screen(fx.state);
  script(fx.console,
         "B|"          // 1 appellation
         "|"           // 2
         "1980|1985|"  // 3 vintage range
         "1"           // 4 RED
         "|"           // 5
         "|||"         // 6, 7, 8 (date left blank)
         "10||"        // 9 price 10
         "~"           // ESC on value: the loop
         "|");         // done
  ASSERT_TRUE(fx.run([&] { enter_whole_form(fx.state); }));
  EXPECT_EQ(fx.state.wine[1], "B");
  EXPECT_EQ(fx.state.wine[3], "1980 to 1985");
  EXPECT_EQ(fx.state.wine[4], "RED");
  EXPECT_EQ(fx.state.wine[9], "$10");
  EXPECT_EQ(fx.state.criteria.bounds.vintage_low, 1980);
  EXPECT_EQ(fx.state.criteria.bounds.vintage_high, 1985);
  EXPECT_EQ(fx.state.criteria.bounds.price_low, 10);
  EXPECT_EQ(fx.state.criteria.bounds.price_high, 10);
}

// --- line-change loop ---------------------------------------------------------------------

TEST(LineChangeLoop, AnswersOutsideTheFormAskAgain) {
  struct Case {
    int first, last;
    // The answers lie on both sides of the range: 0 and 20 around 1 to 19, and 19 and 42 around 20
    // to 41. AB has no value, counts as 0 and is refused the same way.
    const char* answer;
  } cases[] = {
      {1, 19, "25|"}, {1, 19, "0|"},   {1, 19, "AB|"},  {1, 19, "20|"},
      {1, 19, "-1|"}, {20, 41, "19|"}, {20, 41, "42|"}, {20, 41, "1|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FormFixture fx(ModeLetter::Record);
    fx.state.form.first = c.first;
    fx.state.form.last = c.last;
    // No field has the number 0, so any field that was opened by mistake would change it.
    fx.state.form.field_number = 0;
    draw_inventory_screen(fx.state);
    script(fx.console, c.answer);
    EXPECT_FALSE(fx.run([&] { line_change_loop(fx.state); }));
    EXPECT_EQ(fx.state.form.field_number, 0) << "no field was entered";
    // The two asterisks show an empty answer again, so the refused number is gone and the question
    // has been printed anew.
    EXPECT_EQ(fx.text(23, 19, 42), "<RETURN> when OK, or <CTRL>Q to cancel: **");
    EXPECT_EQ(fx.console.screen().cursor_row, 23);
    EXPECT_EQ(fx.console.screen().cursor_col, 59);
  }
}

TEST(LineChangeLoop, AnswersInsideTheFormEnterThatField) {
  struct Case {
    int first, last;
    const char* answer;
    int field, row, col;
  } cases[] = {
      {1, 19, "7|", 7, 8, 28},     {1, 19, "1|", 1, 2, 28},     {1, 19, "19|", 19, 18, 28},
      {20, 41, "20|", 20, 22, 57}, {20, 41, "41|", 41, 19, 69},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FormFixture fx(ModeLetter::Record);
    fx.state.form.first = c.first;
    fx.state.form.last = c.last;
    draw_inventory_screen(fx.state);
    script(fx.console, c.answer);
    // The script holds only the line number, so the loop stops inside the chosen field, and the
    // cursor tells whether the right one was opened.
    EXPECT_FALSE(fx.run([&] { line_change_loop(fx.state); }));
    EXPECT_EQ(fx.state.form.field_number, c.field);
    EXPECT_EQ(fx.console.screen().cursor_row, c.row);
    EXPECT_EQ(fx.console.screen().cursor_col, c.col);
  }
}

TEST(LineChangeLoop, EndsOnEmptyAnswerOrCtrlQ) {
  struct Case {
    const char* keys;
    Key last;
    const char* vendor;
  } cases[] = {
      {"|", R, "OLD"},
      {"~", E, "OLD"},
      {"^", Q, "OLD"},
      {"7^", Q, "OLD"},         // CTRL-Q at the prompt, even after a number
      {"7|ACME|~", E, "ACME"},  // the vendor changed, then ESC at the prompt
      {"7|ACME^", Q, "ACME"},   // CTRL-Q inside the field ends the loop
      {"25|7|ACME||", R, "ACME"},
  };
  // In the last row 25 is refused, 7 opens the vendor, ACME is stored by the first RETURN, and the
  // second RETURN answers the question and ends the loop. The old vendor must survive every script
  // that never opens field 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FormFixture fx(ModeLetter::Record);
    fx.state.wine[7] = "OLD";
    draw_inventory_screen(fx.state);
    script(fx.console, c.keys);
    ASSERT_TRUE(fx.run([&] { line_change_loop(fx.state); }));
    EXPECT_EQ(fx.console.keys_left(), 0u);
    EXPECT_EQ(fx.state.form.last_key, c.last);
    EXPECT_EQ(fx.state.wine[7], c.vendor);
    // Each way out of the loop has its own clearing step, so the question must be gone whichever
    // key ended it.
    EXPECT_EQ(fx.text(22, 1, 79), blanks(79));
    EXPECT_EQ(fx.text(23, 1, 79), blanks(79));
  }
}

// --- drawing ------------------------------------------------------------------------------

TEST(TitleLine, ByModeLetter) {
  struct Case {
    char mode;
    int number;
    const char* title;
    // The column comes from the title's length except in modes A and P, where it is fixed at 11.
    int col;
    const char* text;
  } cases[] = {
      {'A', 12, "CELLAR", 11, "Wine #  12  in File CELLAR"},
      {'P', 12, "CELLAR", 11, "Wine #  12  in File CELLAR"},
      {'F', 12, "CELLAR", 28, "Wine  12  in File CELLAR"},                // (64 - 9) / 2 = 27.5
      {'F', 7, "CELLAR", 28, "Wine  7  in File CELLAR"},                  // (64 - 8) / 2 = 28
      {'F', 1234, "CELLAR", 27, "Wine  1234  in File CELLAR"},            // (64 - 11) / 2 = 26.5
      {'F', 12, "MY OWN CELLAR", 24, "Wine  12  in File MY OWN CELLAR"},  // 48 / 2
      {'S', 12, "CELLAR", 26, "Search for Wines in CELLAR"},              // (58 - 6) / 2
      {'X', 12, "CELLAR", 26, "Search for Wines in CELLAR"},
      {'I', 12, "WINES", 27, "Search for Wines in WINES"},  // (58 - 5) / 2 = 26.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.mode) + " " + c.title);
    FormFixture fx(static_cast<ModeLetter>(c.mode));
    // Number and title must be set before the screen is drawn, since drawing prints the title
    // line.
    fx.state.wine.number = c.number;
    fx.state.cellar.control.title = c.title;
    draw_inventory_screen(fx.state);
    const int n = static_cast<int>(std::string_view(c.text).size());
    EXPECT_EQ(fx.text(1, c.col, n), c.text);
    EXPECT_EQ(fx.console.screen().at(1, c.col).attr, Attr::of(4, 7));
    // The first and last characters stand for the whole title; the two positions just outside them
    // must still show the frame, so a title printed too long or in the wrong place fails.
    EXPECT_EQ(fx.console.screen().at(1, c.col + n - 1).attr, Attr::of(4, 7));
    EXPECT_EQ(fx.console.screen().at(1, c.col - 1).ch, 205) << "the frame line before it";
    EXPECT_EQ(fx.console.screen().at(1, c.col + n).ch, 205) << "and after it";
  }
}

TEST(ChoiceList, RowsAndItems) {
  struct Case {
    int field;
    // Only the last row needs a colour, because the words for field 22 depend on it; the others
    // pass an empty text.
    const char* colour;
    const char* row22;
    const char* row23;
  } cases[] = {
      {19, "", "(1)Very Sweet, (2)Sweet, (3)Slightly Sweet, (4)Slightly Dry, ", "(5)Dry, (6)Very Dry"},
      {32, "", "(1)Very Unbalanced, (2)Unbalanced, (3)Slightly Unbalan'd, ",
       "(4)Balanced, (5)Well balanced, (6)Perfectly Balanced"},
      {29, "", "(1)Very Soft, (2)Soft, (3)Slightly Firm, (4)Firm, ", "(5)Quite Firm, (6)Harsh, (7)Very Harsh"},
      {30, "", "(1)Flabby, (2)Light Acid, (3)Balanced, (4)Acid, ", "(5)Heavy Acid"},
      {22, "2", "(1)Yellow-Green, (2)Pale Yellow, (3)Yellow, (4)Yellow-Gold, ", "(5)Gold, (6)Golden Brown, (7)Brown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    FormFixture fx;
    // No form is drawn first, so whatever stands on rows 22 and 23 comes from the list alone.
    show_choice_list(fx.console, c.field, vocabulary_for(c.field, c.colour));
    const std::string r22 = c.row22, r23 = c.row23;
    // One column more than the text is read, so an item too many on the row would be found. Row 22
    // ends in a comma and a blank because the list continues below.
    EXPECT_EQ(fx.text(22, 12, static_cast<int>(r22.size()) + 1), r22 + " ");
    EXPECT_EQ(fx.text(23, 12, static_cast<int>(r23.size()) + 1), r23 + " ");
    // Nothing may stand before column 12, where both rows of the list begin.
    EXPECT_EQ(fx.text(22, 1, 11), blanks(11));
  }
}

TEST(InventoryScreen, PositionAtField) {
  FormFixture fx;
  // The returned number is the length of the field, 40 for field 14 and 4 for field 12, while the
  // cursor goes to the start of its entry.
  EXPECT_EQ(position_at_field(fx.console, 14), 40);
  EXPECT_EQ(fx.console.screen().cursor_row, 15);
  EXPECT_EQ(fx.console.screen().cursor_col, 28);
  EXPECT_EQ(position_at_field(fx.console, 12), 4);
  EXPECT_EQ(fx.console.screen().cursor_col, 60);
}

TEST(InventoryScreen, ValuesShowTheSweetnessWordAndDollarSigns) {
  struct Case {
    const char* price;
    const char* value;
    // Holds the stored number, not the word. An empty text, 0 and 7 are all expected to leave the
    // word's columns blank.
    const char* sweetness;
    const char* row10;  // columns 27-33
    const char* row11;
    const char* word;  // columns 28-37 of row 18
  } cases[] = {
      {"25.00", "60", "5", "$25.00 ", "$60    ", "Dry       "},
      {"", "", "", "       ", "       ", "          "},
      {"9", "", "0", "$9     ", "       ", "          "},
      {"", "100", "7", "       ", "$100   ", "          "},  // 7 names no word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row10);
    FormFixture fx(ModeLetter::FoundWine);
    fx.state.wine[9] = c.price;
    fx.state.wine[10] = c.value;
    fx.state.wine[19] = c.sweetness;
    draw_inventory_screen(fx.state);
    // Comes after the drawing, because the values and the dollar signs are printed onto the
    // labelled form.
    show_inventory_values(fx.state.console, fx.state.wine);
    EXPECT_EQ(fx.text(10, 27, 7), c.row10);
    EXPECT_EQ(fx.text(11, 27, 7), c.row11);
    EXPECT_EQ(fx.text(18, 28, 10), c.word);
  }
}

void expect_golden(const std::string& name, const Screen& screen) {
  const std::string expected = test::golden(name, screen);
  // An empty expected text is treated as a missing file and ends the helper here, so the message
  // names that file instead of reporting a difference over the whole screen.
  ASSERT_FALSE(expected.empty()) << "missing forms/testdata/" << name;
  EXPECT_EQ(test::golden_text(screen), expected);
}

TEST(InventoryScreen, GoldenWithAWineInColour) {
  FormFixture fx(ModeLetter::FoundWine);
  fx.state.wine = test::sample_wine();
  draw_inventory_screen(fx.state);
  // Changed only after the title was drawn, so the screen keeps the found-wine title.
  // show_inventory_values gets just the console and the wine and cannot depend on the mode.
  fx.state.form.mode = ModeLetter::Search;
  show_inventory_values(fx.state.console, fx.state.wine);
  expect_golden("inventory_colour.txt", fx.console.screen());
}

TEST(InventoryScreen, GoldenWithAWineInMonochrome) {
  FormFixture fx(ModeLetter::FoundWine);
  // Monochrome is chosen before anything is drawn, so that frame, title, labels and values all go
  // through the same setting.
  fx.console.colour_mode = false;
  fx.console.set_colors(7, 0);
  fx.state.wine = test::sample_wine();
  draw_inventory_screen(fx.state);
  fx.state.form.mode = ModeLetter::Search;
  show_inventory_values(fx.state.console, fx.state.wine);
  expect_golden("inventory_mono.txt", fx.console.screen());
}

}  // namespace
}  // namespace corklore::test
