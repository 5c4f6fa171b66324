/*
 * Reads the 19 inventory fields of a wine from the keyboard and draws the screen they sit on. Each
 * entry routine writes its text to state.wine[field], and in criteria mode the range fields also
 * fill a pair of bounds in state.criteria.bounds. The key left in state.form.last_key carries
 * control upwards: the whole-form pass and the line-change loop go on, open the loop or give up by
 * it. The current field number must be set before editing, because the letter rule is taken from
 * it. Both loops serve the tasting form too, since enter_field hands its fields on.
 */
#include "forms/inventory_form.h"

#include <cmath>
#include <string>
#include <string_view>

#include "forms/colour_question.h"
#include "forms/date_entry.h"
#include "forms/field_editor.h"
#include "forms/field_layout.h"
#include "forms/form_colours.h"
#include "forms/tasting_form.h"
#include "index/buckets.h"
#include "index/names.h"
#include "base/cp437.h"
#include "kit/screen_kit.h"
#include "base/number_text.h"

namespace corklore {

namespace {

bool record_mode(const FormCursor& form) { return form.mode == ModeLetter::Record; }

// Runs the field editor at (row, col) with the upper-case rule of the current field number;
// the editor's terminator becomes the last key.
FieldEntry edit_at(Console& console, FormCursor& form, int row, int col, int length) {
  // edit_field is given a row and a length but no column, so the cursor placed here decides where
  // the entry starts.
  console.locate(row, col);
  // The rule follows form.field_number, not the position: the second value of a range gets the
  // rule of its field, and the line-change prompt that of the field entered last.
  FieldEntry entry = edit_field(console, row, length, letter_rule_for_field(form.field_number));
  form.last_key = entry.terminator;
  return entry;
}

// Position and length come from the layout of the field passed in, but the letter rule still comes
// from form.field_number, so the two must name the same field.
FieldEntry edit_on_field(Console& console, FormCursor& form, int field) {
  const FieldLayout& f = field_layout(field);
  return edit_at(console, form, f.row, f.entry_col, f.length);
}

void help_centred(Console& console, std::string_view text) {
  console.locate(21, 1);
  centred_line(console, text);
}

// Counts from row 21, so 3 rows also take a list on rows 22 and 23 while the key prompt on row 24
// stays.
void clear_help(Console& console, int rows) {
  console.locate(21, 1);
  clear_rows(console, rows);
}

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// An appellation or producer starts with a capital, and a second character is a capital or
// a blank: the index buckets are built from those two.
bool letter_rule(const std::string& text) {
  if (text.empty() || !is_capital(text[0])) return false;
  return text.size() == 1 || is_capital(text[1]) || text[1] == ' ';
}

// The length refuses 85, and the value refuses 0000 and ABCD, which both count as 0.
bool four_digit_year(const std::string& text) { return text.size() == 4 && numeric_value(text) != 0; }

bool is_ctrl_q(const Key& key) { return key == keys::kCtrlQ; }

bool breathing_time_ok(const std::string& text) {
  // An empty text and a plain 0 pass first, because the last test takes only a positive number of
  // hours; 1:75, X and 130 fail it.
  return text.empty() || text == "0" || breathing_time_hours(text) > 0;
}

// Whole numbers only name a choice, a line or a word.
bool whole_in_range(double value, int low, int high) {
  // Callers cast the value to int afterwards, so 2.5 is refused here instead of being cut to 2. A
  // text without a value counts as 0 and fails when the low end is 1.
  return value == std::floor(value) && value >= low && value <= high;
}

constexpr std::string_view kLongPrompt = "Press <ESC> when done, <CTRL>Q to cancel.";
constexpr std::string_view kShortPrompt = "Press <CTRL>Q to cancel.";

// --- text fields with a help line and a check --------------------------------------------

struct TextRule {
  std::string_view help;                         // centred on row 21, empty for none
  bool (*accept)(const std::string&) = nullptr;  // nullptr: any text
  bool ctrl_q_at_once = false;                   // CTRL-Q ends without the check
};

// Repeats the editor until the check accepts the text, and stores it only then, so a refused text
// leaves the wine's field as it was. Unless the rule says otherwise, CTRL-Q is checked like
// RETURN: criteria keys 1ER, CTRL-Q, MEDOC, RETURN store MEDOC and end with RETURN as the last
// key.
void enter_text_field(AppState& state, int field, const TextRule& rule) {
  Console& console = state.console;
  std::string text;
  for (;;) {
    if (!rule.help.empty()) help_centred(console, rule.help);
    text = edit_on_field(state.console, state.form, field).text;
    // Must come before the check, or a half-typed text could not be abandoned. The text is still
    // stored below: 1ER ended by CTRL-Q leaves 1ER in the field.
    if (rule.ctrl_q_at_once && is_ctrl_q(state.form.last_key)) break;
    if (!rule.accept || rule.accept(text)) break;
  }
  state.wine[field] = text;
  if (!rule.help.empty()) clear_help(console, 1);
}

// In record mode the producer uses this check too. An empty text fails, so neither field can be
// left blank except by CTRL-Q.
bool appellation_ok(const std::string& t) { return letter_rule(t); }
bool appellation_criterion_ok(const std::string& t) { return t.empty() || letter_rule(t); }
// Refuses a text that reads as a number: 1ST has the value 1 and is asked again, NAPA has the
// value 0 and passes.
bool region_ok(const std::string& t) { return !t.empty() && numeric_value(t) == 0; }
// Both year checks set only a lower limit: 1899 fails here and 1900 passes. A typed word counts as
// 0 and fails as well.
bool year_ready_ok(const std::string& t) { return t.empty() || numeric_value(t) >= 1900; }
bool drink_by_ok(const std::string& t) { return t.empty() || numeric_value(t) >= 1980; }

void enter_appellation(AppState& state) {
  if (record_mode(state.form)) {
    enter_text_field(state, 1, {"Appellation or Varietal", appellation_ok, true});
  } else {
    // print_row24_prompt runs only after a field has been entered, so the first criteria field
    // puts up its own prompt, in colours set here because enter_field sets none.
    entry_colours(state.console);
    print_at(state.console, 24, 19, kLongPrompt);
    enter_text_field(state, 1, {"Appellation or Varietal", appellation_criterion_ok, false});
  }
}

// Record mode holds the producer to the appellation's letter rule, while as a criterion 1ER or an
// empty text is taken as it stands.
void enter_producer(AppState& state) {
  if (record_mode(state.form)) {
    enter_text_field(state, 2, {"Producer or negociant", appellation_ok, true});
  } else {
    enter_text_field(state, 2, {"Producer or negociant", nullptr, false});
  }
}

void enter_region(AppState& state) {
  const bool record = record_mode(state.form);
  // Outside record mode both the check and the early exit are off. Without a check the first
  // answer ends the loop anyway, so CTRL-Q still leaves at once.
  enter_text_field(state, 6, {"Subregion, Region, and/or State", record ? region_ok : nullptr, record});
}

// --- vintage -------------------------------------------------------------------------------

void enter_vintage(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(3);
  RangeBounds& b = state.criteria.bounds;
  const bool record = record_mode(state.form);
  // Cleared before the first question, so a range from an earlier call cannot survive an empty or
  // NV answer. Record mode leaves the criteria bounds alone.
  if (!record) b.vintage_low = b.vintage_high = 0;
  for (;;) {
    help_centred(console, "Four digit year or NV for Non Vintage");
    const std::string first = edit_on_field(state.console, state.form, 3).text;
    // Stored before the checks, so CTRL-Q keeps what was typed; a refused year is overwritten by
    // the next answer.
    state.wine[3] = first;
    if (is_ctrl_q(state.form.last_key)) break;
    if (record) {
      if (first == "NV" || four_digit_year(first)) break;
      continue;
    }
    if (first.empty() || first == "NV") break;  // no range: the bounds play no part
    if (!four_digit_year(first)) continue;

    const double low = numeric_value(first);
    // Both ends take the first year, so an empty second answer already describes one single year.
    // Only the last step of the loop raises the upper end.
    b.vintage_low = b.vintage_high = low;
    // Four digits and a blank fill offsets 0 to 4, the word and its blank 5 to 7, and the second
    // year starts at 8. With the entry column at 28 that is column 36.
    print_at(console, f.row, f.entry_col + 5, "to ");
    const std::string second = edit_at(state.console, state.form, f.row, f.entry_col + 8, 4).text;
    if (is_ctrl_q(state.form.last_key)) break;
    const double high = numeric_value(second);
    // An earlier year or NV wipes both and starts over with the first question: 1980 then 1975
    // asks for two new years. An empty second answer has the value 0 and goes on to the
    // single-year case.
    if (second == "NV" || (high != 0 && high < low)) {
      blank(console, f.row, f.entry_col, 15);
      continue;
    }
    if (high == 0 || high == low) {
      blank(console, f.row, f.entry_col + 5, 8);
      break;
    }
    b.vintage_high = high;
    state.wine[3] = first + " to " + second;
    break;
  }
  clear_help(console, 1);
}

// --- type and country: one key picks a name, the last choice takes a typed name ---------

// Outcome of one typed name after the "other" choice.
enum class TypedName { Accepted, CtrlQ, AskAgain };

// An empty name is accepted only as a criterion, and a text with a value, such as 123, is turned
// down without touching the wine. AskAgain sends the caller back to its list of choices, not
// straight back to the editor.
TypedName type_a_name(AppState& state, int field) {
  const std::string text = edit_on_field(state.console, state.form, field).text;
  if (is_ctrl_q(state.form.last_key)) {
    state.wine[field] = text;
    return TypedName::CtrlQ;
  }
  if ((text.empty() && !record_mode(state.form)) || (!text.empty() && numeric_value(text) == 0)) {
    state.wine[field] = text;
    return TypedName::Accepted;
  }
  return TypedName::AskAgain;
}

void enter_type(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(4);
  const bool record = record_mode(state.form);
  Key choice;
  for (;;) {
    help_centred(console, "(1)Red, (2)White, (3)Rose, (4)Sparkling, (5)Other");
    // A typed name that was turned down is still on the screen when the loop comes round, so the
    // field is blanked before a shorter name is printed there.
    blank(console, f.row, f.entry_col, f.length);
    console.locate(f.row, f.entry_col);
    choice = key_wait(console);
    // key_wait is not given the form, unlike edit_at, so the key has to be recorded here for the
    // callers that test for ESC and CTRL-Q.
    state.form.last_key = choice;
    if (is_ctrl_q(choice)) return;  // the caller abandons; no colour question
    // No criterion is wanted. In record mode these two keys match none of the branches, so the
    // question is asked again.
    if (!record && (choice == keys::kReturn || choice == keys::kEscape)) {
      state.wine[4].clear();
      break;
    }
    if (choice.size() == 1 && choice[0] >= '1' && choice[0] <= '4') {
      // The digit is the index into the names, so key 1 gives RED from index 1 and key 4 gives
      // SPARKLING from index 4.
      state.wine[4] = std::string(kTypeNames[choice[0] - '0']);
      print_at(console, f.row, f.entry_col, state.wine[4]);
      break;
    }
    if (choice == "5") {
      const TypedName typed = type_a_name(state, 4);
      if (typed == TypedName::CtrlQ) return;
      if (typed == TypedName::Accepted) break;
    }
  }
  clear_help(console, 1);
  // Tests the choice and not last_key, which after a typed name holds the key that ended the
  // editor. RETURN or ESC as the choice falls outside 1 to 5 and leaves field 42 unchanged.
  if (choice.size() == 1 && choice[0] >= '1' && choice[0] <= '5') {
    state.wine[42] = choice;
    // A sparkling or other wine could be of any colour: ask which list its Color uses.
    if (record && choice[0] > '3') colour_question(state.console, state.wine);
  }
}

// Works like enter_type, but the ten keys put the typed name on 0, because the names fill 1 to 9,
// and no other field of the wine is changed. CTRL-Q at the choice leaves the old country in place.
void enter_country(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(5);
  const bool record = record_mode(state.form);
  for (;;) {
    print_at(console, 21, 9, "(1)France, (2)USA, (3)Australia, (4)Italy, (5)Spain, (6)Germany,");
    print_at(console, 22, 9, "(7)Portugal, (8)Yugoslavia, (9)Romania, (0)Other");
    blank(console, f.row, f.entry_col, f.length);
    console.locate(f.row, f.entry_col);
    const Key choice = key_wait(console);
    state.form.last_key = choice;
    if (is_ctrl_q(choice)) return;
    if (!record && (choice == keys::kReturn || choice == keys::kEscape)) {
      state.wine[5].clear();
      break;
    }
    if (choice.size() == 1 && choice[0] >= '1' && choice[0] <= '9') {
      state.wine[5] = std::string(kCountryNames[choice[0] - '0']);
      print_at(console, f.row, f.entry_col, state.wine[5]);
      break;
    }
    if (choice == "0") {
      const TypedName typed = type_a_name(state, 5);
      if (typed == TypedName::CtrlQ) return;
      if (typed == TypedName::Accepted) break;
    }
  }
  clear_help(console, 3);
}

// --- purchase date -------------------------------------------------------------------------

void enter_purchase_date(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(8);
  console.locate(24, 1);
  clear_rows(console, 1);  // the date entry answers neither ESC nor CTRL-Q: no prompt for them
  if (record_mode(state.form)) {
    blank(console, f.row, f.entry_col, f.length);
    print_at(console, f.row, f.entry_col, state.today);
    // Today's date is already on the screen as an offer. The answer may be that date, another one
    // or an empty text, and the empty one wipes the offered date again.
    const std::string date = confirm_date(console, state.today, f.row, f.entry_col);
    state.wine[8] = date;
    if (date.empty()) blank(console, f.row, f.entry_col, f.length);
  } else {
    RangeBounds& b = state.criteria.bounds;
    b.date_low = b.date_high = 0;
    for (;;) {
      const std::string first = enter_date(console, f.row, f.entry_col);
      state.wine[8] = first;
      if (first.empty()) {
        blank(console, f.row, f.entry_col, f.length);
        break;
      }
      // The day number keeps dates in order across the century: 12/01/99 gives 991201 and 01/01/05
      // gives 1050101, so the later date is also the larger number.
      b.date_low = day_number(first);
      print_at(console, f.row, f.entry_col + 9, "to ");
      const std::string second = enter_date(console, f.row, f.entry_col + 12);
      // An empty second date becomes 0, which the next test turns into a range of one single day.
      b.date_high = second.empty() ? 0 : day_number(second);
      if (b.date_high == 0 || b.date_high == b.date_low) {
        b.date_high = b.date_low;
        blank(console, f.row, f.entry_col + 8, 12);
        break;
      }
      if (b.date_high < b.date_low) {
        blank(console, f.row, f.entry_col, 27);
        // Both bounds go back to 0 before the dates are asked again, so an empty first date on the
        // next pass leaves no range behind.
        b.date_low = b.date_high = 0;
        continue;
      }
      state.wine[8] = first + " to " + second;
      break;
    }
  }
  // The date routines return only a text, so without this line last_key would still hold a key
  // from before the date, and an old ESC could send enter_whole_form to the loop.
  state.form.last_key = keys::kReturn;
  clear_help(console, 3);
}

// --- price, value, quantity ----------------------------------------------------------------

void enter_amount(AppState& state, int field) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(field);
  // The sign sits one column left of the entry, outside the edited text, so it must be printed and
  // wiped separately.
  const int dollar_col = f.entry_col - 1;
  if (record_mode(state.form)) {
    for (;;) {
      print_at(console, f.row, dollar_col, "$");
      const std::string text = edit_on_field(state.console, state.form, field).text;
      if (text.empty()) {
        blank(console, f.row, dollar_col, 1);
        state.wine[field].clear();
        return;
      }
      // Zero and words are asked again. CTRL-Q has no exit of its own here: 0 ended by CTRL-Q is
      // refused, and 12 with RETURN after it is stored.
      if (numeric_value(text) > 0) {
        state.wine[field] = text;
        return;
      }
    }
  }

  // One body fills the bounds of two fields: 9 selects the price, and any other number the value.
  double& low = field == 9 ? state.criteria.bounds.price_low : state.criteria.bounds.value_low;
  double& high = field == 9 ? state.criteria.bounds.price_high : state.criteria.bounds.value_high;
  for (;;) {
    // Reset on every pass, so amounts from a refused pair do not stay behind when the next first
    // answer is empty.
    low = high = 0;
    print_at(console, f.row, dollar_col, "$");
    const std::string first = edit_on_field(state.console, state.form, field).text;
    state.wine[field] = first;
    if (first.empty()) {
      blank(console, f.row, dollar_col, 1);
      return;
    }
    low = numeric_value(first);
    print_at(console, f.row, f.entry_col + 7, " to $");
    const std::string second = edit_at(state.console, state.form, f.row, f.entry_col + 12, f.length).text;
    high = numeric_value(second);
    // Has to come before the single-amount case, which would also match 0 and 0 and store $0. Here
    // the text stays as typed, the bounds stay 0 and the area is blanked.
    if (low == 0 && high == 0) {
      blank(console, f.row, dollar_col, 27);
      return;
    }
    // A missing second amount means one amount: 10 and an empty answer give bounds 10 and 10 and
    // the text $10.
    if (high == 0 || high == low) {
      high = low;
      blank(console, f.row, f.entry_col + 8, 12);
      state.wine[field] = "$" + first;
      return;
    }
    if (low > high) {
      blank(console, f.row, field == 9 ? f.entry_col : f.entry_col + 12, 27);
      continue;
    }
    // Only the value field refuses a negative lower end: -5 to 10 asks for both amounts again.
    if (field == 10 && low < 0) {
      blank(console, f.row, f.entry_col + 12, 27);
      continue;
    }
    state.wine[field] = "$" + first + " to $" + second;
    return;
  }
}

// A record takes any text, even SIX. A criterion is read as a range in the manner of enter_amount,
// without the dollar signs, and every way out of the loop passes the line that clears the help.
void enter_quantity(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(11);
  if (record_mode(state.form)) {
    enter_text_field(state, 11, {"Number of bottles.", nullptr, false});
    return;
  }
  double& low = state.criteria.bounds.quantity_low;
  double& high = state.criteria.bounds.quantity_high;
  for (;;) {
    low = high = 0;
    help_centred(console, "Number of bottles.");
    const std::string first = edit_on_field(state.console, state.form, 11).text;
    state.wine[11] = first;
    if (first.empty()) break;
    low = numeric_value(first);
    print_at(console, f.row, f.entry_col + 5, "   to  ");
    const std::string second = edit_at(state.console, state.form, f.row, f.entry_col + 12, f.length).text;
    high = numeric_value(second);
    // Nothing to search for: the bounds stay 0 and the area is blanked, although the typed 0
    // remains in the wine's field.
    if (low == 0 && high == 0) {
      blank(console, f.row, f.entry_col, 17);
      break;
    }
    if (high == 0 || high == low) {
      high = low;
      blank(console, f.row, f.entry_col + 8, 9);
      break;
    }
    if (high < low) {
      blank(console, f.row, f.entry_col, 17);
      continue;
    }
    state.wine[11] = first + " to " + second;
    break;
  }
  clear_help(console, 1);
}

// --- rating --------------------------------------------------------------------------------

// Empty, "0", or 1 to 99 ("00" and words are refused).
bool rating_ok(const std::string& text) {
  // Zero is matched as text, because by value 0, 00 and AB could not be told apart.
  if (text.empty() || text == "0") return true;
  const double v = numeric_value(text);
  return v >= 1 && v <= 99;
}

void enter_rating(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(18);
  const bool record = record_mode(state.form);
  RangeBounds& b = state.criteria.bounds;
  for (;;) {
    if (!record) b.rating_low = b.rating_high = 0;
    help_centred(console, "Recommended Scale:  Lowest = 0, Highest = 20.");
    blank(console, f.row, f.entry_col, 10);
    const std::string first = edit_on_field(state.console, state.form, 18).text;
    if (!rating_ok(first)) continue;
    state.wine[18] = first;
    if (record || first.empty()) break;

    const double low = numeric_value(first);
    print_at(console, f.row, f.entry_col + 2, "to ");
    const std::string second = edit_at(state.console, state.form, f.row, f.entry_col + 5, f.length).text;
    // Only an empty second rating means a single one. A typed 0 after 12 is lower than 12, so both
    // ratings are asked again.
    const double high = second.empty() ? low : numeric_value(second);
    if (high < low) continue;
    // The bounds are written only after both ratings have passed, so a refused pair leaves the
    // zeros set at the top of the loop.
    b.rating_low = low;
    b.rating_high = high;
    if (high == low) {
      blank(console, f.row, f.entry_col + 2, 5);
    } else {
      state.wine[18] = first + " to " + second;
    }
    break;
  }
  clear_help(console, 1);
}

// --- sweetness -----------------------------------------------------------------------------

void enter_sweetness(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(19);
  const Vocabulary words = vocabulary_for(19);
  const bool record = record_mode(state.form);
  RangeBounds& b = state.criteria.bounds;
  for (;;) {
    if (!record) b.sweetness_low = b.sweetness_high = 0;
    show_choice_list(console, 19, words);
    blank(console, f.row, f.entry_col, 30);
    const std::string first = edit_on_field(state.console, state.form, 19).text;
    if (first.empty()) {
      state.wine[19].clear();
      break;
    }
    const double low = numeric_value(first);
    // The list has six words, so 0, 7 and fractions go back to the question; past this point the
    // number can serve as a word index.
    if (!whole_in_range(low, 1, words.count())) continue;
    const std::string first_word(words.word(static_cast<int>(low)));
    print_at(console, f.row, f.entry_col, first_word);
    if (record) {
      // A record keeps the number, 5 for Dry, and show_inventory_values looks the word up again. A
      // criterion stores the words and puts the numbers in the bounds.
      state.wine[19] = first;
      break;
    }

    // The second entry moves with the length of the first word: Slightly Dry has 12 letters, so
    // from column 28 the joining word starts at 40 and the digit at 44.
    const int to_col = f.entry_col + static_cast<int>(first_word.size());
    print_at(console, f.row, to_col, " to ");
    const std::string second = edit_at(state.console, state.form, f.row, to_col + 4, 1).text;
    const double high = numeric_value(second);
    if (high == 0 || high == low) {
      // The " to " goes, and with it the digit typed after it.
      blank(console, f.row, to_col, 5);
      b.sweetness_low = b.sweetness_high = low;
      state.wine[19] = first_word;
      break;
    }
    if (high < low || !whole_in_range(high, 1, words.count())) {
      blank(console, f.row, f.entry_col, 35);
      continue;
    }
    const std::string second_word(words.word(static_cast<int>(high)));
    print_at(console, f.row, to_col + 4, second_word);
    b.sweetness_low = low;
    b.sweetness_high = high;
    state.wine[19] = first_word + " to " + second_word;
    break;
  }
  clear_help(console, 3);
}

// --- the inventory fields one by one -------------------------------------------------------

void enter_inventory_field(AppState& state, int field) {
  const bool record = record_mode(state.form);
  switch (field) {
    case 1: return enter_appellation(state);
    case 2: return enter_producer(state);
    case 3: return enter_vintage(state);
    case 4: return enter_type(state);
    case 5: return enter_country(state);
    case 6: return enter_region(state);
    case 7:
    // An empty rule has no help line and no check, so the first answer is stored, whatever it is
    // and whichever key ended it.
    case 12: return enter_text_field(state, field, {});
    case 8: return enter_purchase_date(state);
    case 9:
    case 10: return enter_amount(state, field);
    case 11: return enter_quantity(state);
    case 13: {
      Console& console = state.console;
      // A rule holds one centred line only, so this three-row help is printed before the entry and
      // cleared after it.
      print_at(console, 21, 9, "E.g., Meal, Aperitif, Dessert, Party, Picnic, Alone.  Friends who");
      print_at(console, 22, 9, "like this wine or to whom you have served it.  Multiple entries");
      print_at(console, 23, 9, "accepted.  Search works for any portion of entry.");
      enter_text_field(state, 13, {});
      clear_help(console, 3);
      return;
    }
    case 14: return enter_text_field(state, 14, {"Multiple entries accepted.  Search works for any portion of entry."});
    case 15: return enter_text_field(state, 15, {"Four digit year.", record ? year_ready_ok : nullptr});
    // Checked in both modes, unlike the two years beside it, whose checks are dropped for
    // criteria.
    case 16: return enter_text_field(state, 16, {"Breathing time in hours and minutes (hh:mm).", breathing_time_ok});
    case 17: return enter_text_field(state, 17, {"Four digit year.", record ? drink_by_ok : nullptr});
    case 18: return enter_rating(state);
    case 19: return enter_sweetness(state);
    default: return;
  }
}

void enter_field_in_colours(AppState& state, int field) {
  state.form.field_number = field;
  entry_colours(state.console);
  enter_field(state, field);
  normal_colours(state.console);
}

// Runs after a field, so its text stands while the next one is entered. ESC is left out for fields
// 1 to 5 of a record, where enter_whole_form does not act on it.
void print_row24_prompt(Console& console, const FormCursor& form, int field) {
  entry_colours(console);
  if (record_mode(form) && field <= 5) {
    print_at(console, 24, 30, kShortPrompt);
  } else {
    print_at(console, 24, 19, kLongPrompt);
  }
  normal_colours(console);
}

}  // namespace

void draw_title_line(AppState& state) {
  Console& console = state.console;
  const std::string title(state.cellar.control.shown_title());
  const std::string number = number_as_text(state.wine.number);
  set_style(console, Style::Title);
  switch (state.form.mode) {
    case ModeLetter::Record:
    case ModeLetter::Print: print_at(console, 1, 11, "Wine # " + number + " in File " + title); break;
    case ModeLetter::FoundWine: {
      // The number's length counts its leading blank, not its trailing one.
      const int length = static_cast<int>(number.size()) - 1 + static_cast<int>(title.size());
      // Dividing by 2.0 keeps the half for rounding: number 12 in CELLAR has the length 3 + 6 = 9,
      // and (64 - 9) / 2 = 27.5 becomes column 28.
      print_at(console, 1, round_half_up((64 - length) / 2.0), "Wine " + number + " in File " + title);
      break;
    }
    default:
      print_at(console, 1, round_half_up((58 - static_cast<double>(title.size())) / 2.0),
               "Search for Wines in " + title);
      break;
  }
  set_style(console, Style::Normal);
}

void draw_inventory_screen(AppState& state) {
  Console& console = state.console;
  // The frame goes first because the title is then written into its top line, leaving the line
  // visible on both sides.
  frame(console, 1, 5, 19);
  for (int row : {7, 13}) {
    console.locate(row, 5);
    console.put_char(cp437::kTeeRight);
    console.put_repeated(cp437::kSingleHorizontal, 68);
    console.put_char(cp437::kTeeLeft);
  }
  draw_title_line(state);
  inventory_label_colours(console);
  for (int field = kInventoryForm.first; field <= kInventoryForm.last; ++field) {
    const FieldLayout& f = field_layout(field);
    const char digits[2] = {static_cast<char>('0' + field / 10), static_cast<char>('0' + field % 10)};
    // The two characters have no terminating zero, so each view carries its own length; field 7
    // skips the leading 0 and prints one digit.
    print_at(console, f.row, f.label_col, field < 10 ? std::string_view(digits + 1, 1) : std::string_view(digits, 2));
    console.print(". ");
    console.print(f.label);
  }
  console.show_cursor(true);
  normal_colours(console);
}

// Prints over what is there and blanks nothing first, so it belongs after draw_inventory_screen;
// on a used form the end of a longer old text would remain. Sweetness is looked up as a word, and
// an empty text, 0 or 7 shows nothing.
void show_inventory_values(Console& console, const WineRecord& wine) {
  console.show_cursor(false);
  entry_colours(console);
  for (int field = 1; field <= 18; ++field) {
    const FieldLayout& f = field_layout(field);
    print_at(console, f.row, f.entry_col, wine[field]);
  }
  const FieldLayout& sweetness = field_layout(19);
  print_at(console, sweetness.row, sweetness.entry_col, vocabulary_for(19).word_of(wine[19]));
  if (!wine[9].empty()) print_at(console, 10, 27, "$");
  if (!wine[10].empty()) print_at(console, 11, 27, "$");
  console.show_cursor(true);
  normal_colours(console);
}

int position_at_field(Console& console, int field) {
  const FieldLayout& f = field_layout(field);
  console.locate(f.row, f.entry_col);
  return f.length;
}

Key enter_field(AppState& state, int field) {
  // Set before either form's routine runs, because edit_at takes the letter rule from it.
  state.form.field_number = field;
  if (kTastingForm.holds(field)) return enter_tasting_field(state, field);
  enter_inventory_field(state, field);
  return state.form.last_key;
}

Key enter_whole_form(AppState& state) {
  const bool record = record_mode(state.form);
  for (int field = state.form.first; field <= state.form.last; ++field) {
    enter_field_in_colours(state, field);
    // The field's text is already stored when ESC is tested, so nothing typed is lost. In fields 1
    // to 5 of a record ESC falls through and works like RETURN.
    if (state.form.last_key == keys::kEscape && (!record || field > 5)) return line_change_loop(state);
    if (is_ctrl_q(state.form.last_key)) return state.form.last_key;
    print_row24_prompt(state.console, state.form, field);
  }
  return line_change_loop(state);
}

Key line_change_loop(AppState& state) {
  Console& console = state.console;
  for (;;) {
    console.locate(21, 1);
    // Four rows from 21 also take the key prompt on row 24 and any help that a cancelled field
    // left behind.
    clear_rows(console, 4);
    print_at(console, 22, 19, "Enter the number of the line to change,");
    print_at(console, 23, 19, "<RETURN> when OK, or <CTRL>Q to cancel: ");
    // The answer starts where the prompt ended: 40 characters from column 19 put it at column 59.
    const FieldEntry answer = edit_at(state.console, state.form, 23, console.col(), 2);
    // CTRL-Q counts even after a number, so 7 with CTRL-Q does not open field 7.
    if (is_ctrl_q(answer.terminator) || answer.text.empty()) {
      console.locate(22, 1);
      clear_rows(console, 2);
      return state.form.last_key;
    }
    const double line = numeric_value(answer.text);
    if (!whole_in_range(line, state.form.first, state.form.last)) continue;
    console.locate(22, 1);
    clear_rows(console, 2);
    enter_field_in_colours(state, static_cast<int>(line));
    // Only CTRL-Q inside the field ends the loop; ESC there, like RETURN, leads back to the line
    // question.
    if (is_ctrl_q(state.form.last_key)) {
      console.locate(22, 1);
      clear_rows(console, 2);
      return state.form.last_key;
    }
  }
}

void show_choice_list(Console& console, int field, const Vocabulary& words) {
  // With three items on the first row for field 32 the other three go to row 23; elsewhere the
  // break comes after the fourth.
  const int first_row_items = field == 32 ? 3 : 4;
  console.locate(22, 12);
  for (int n = 1; n <= words.count(); ++n) {
    if (n == first_row_items + 1) console.locate(23, 12);
    // The remainder keeps the shown key to one digit, so a tenth word would appear under 0.
    std::string item = "(" + std::to_string(n % 10) + ")" + std::string(words.word(n));
    if (n < words.count()) item += ", ";
    console.print(item);
  }
}

}  // namespace corklore
