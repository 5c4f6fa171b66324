/*
 * Draws the tasting screen, fills it from a wine record, and reads new entries one field at a
 * time. enter_tasting_field records the current field number, passes control to the routine for
 * that field's kind of input, and returns the key that ended it. Results go straight into the
 * string slots of state.wine, with descriptors and scores held as digits and turned into words
 * only for display. In a group tasting, descriptor, score and aftertaste fields keep taking
 * entries and store their rounded average when input ends. Each score entry also refreshes the
 * total in slot 18 and on the rating line.
 */
#include "forms/tasting_form.h"

#include <cmath>
#include <string>
#include <string_view>

#include "forms/date_entry.h"
#include "forms/field_editor.h"
#include "forms/field_layout.h"
#include "forms/form_colours.h"
#include "forms/inventory_form.h"
#include "forms/vocabulary.h"
#include "base/cp437.h"
#include "kit/screen_kit.h"
#include "base/number_text.h"

namespace corklore {

namespace {

// Position and length come from the field argument, but the letter rule comes from
// form.field_number, so that must already hold the same field; enter_tasting_field sets it before
// any routine gets here. The ending key is kept in form.last_key for callers that must tell Escape
// or Ctrl-Q from an ordinary finish.
FieldEntry edit_on_field(Console& console, FormCursor& form, int field) {
  const FieldLayout& f = field_layout(field);
  console.locate(f.row, f.entry_col);
  FieldEntry entry = edit_field(console, f.row, f.length, letter_rule_for_field(form.field_number));
  form.last_key = entry.terminator;
  return entry;
}

// The frame's bottom line, which the date prompts draw over.
void redraw_bottom_line(Console& console) {
  normal_colours(console);
  console.locate(20, 1);
  console.put_char(cp437::kDoubleBottomLeft);
  for (int i = 0; i < 76; ++i) console.put_char(cp437::kDoubleHorizontal);
  console.put_char(cp437::kDoubleBottomRight);
  entry_colours(console);
}

// The group status line lives on row 20 over the frame's bottom line; erasing it puts the
// line back.
void erase_status_line(Console& console) {
  normal_colours(console);
  separator_line(console);
  entry_colours(console);
}

// Clears the row before printing, since a shorter text would otherwise leave the tail of the
// previous status behind. Entry colours are selected again on return, ready for the next input.
void show_status(Console& console, int count, std::string_view entry, double average) {
  erase_status_line(console);
  status_colours(console);
  print_at(console, 20, 21,
           "#" + number_as_text(count) + " = " + std::string(entry) + "   Average = " + number_as_text(average));
  entry_colours(console);
}

// Entries of one field in a group tasting: count, sum and the averages.
struct GroupEntries {
  int count = 0;
  double sum = 0;

  void add(double value) {
    ++count;
    sum += value;
  }
  // One decimal, truncated.
  double average() const { return std::floor(sum * 10 / count) / 10; }
  // Halves round up: 3.5 gives 4 and 3.4 gives 3. Cutting to one decimal beforehand cannot change
  // the result, as it never carries a value across a half.
  int rounded() const { return static_cast<int>(std::floor(average() + 0.5)); }
};

// A digit key's value, or -1 for every other key.
int digit_of(const Key& key) {
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return key[0] - '0';
  return -1;
}

// --- date and breathing time ---------------------------------------------------------------

void enter_tasting_date(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(20);
  console.locate(24, 1);
  clear_rows(console, 1);
  blank(console, f.row, f.entry_col - 1, 9);
  print_at(console, f.row, f.entry_col, state.today);
  const std::string date = confirm_date(console, state.today, f.row, f.entry_col);
  state.wine[20] = date;
  // An empty date is stored as it is, so today's date, shown as the proposal, has to be wiped from
  // the field again.
  if (date.empty()) blank(console, f.row, f.entry_col - 1, 9);
  clear_rows_from(console, 21, 3);
  redraw_bottom_line(console);
  // The date prompt does not go through edit_on_field, so last_key would still hold the key from
  // an earlier field; Return is reported whichever way the prompt ended.
  state.form.last_key = keys::kReturn;
}

void enter_tasting_breathe_time(AppState& state) {
  Console& console = state.console;
  print_at(console, 22, 17, "Breathing time in hours and minutes (hh:mm).");
  print_at(console, 23, 17, "Use the actual breathing time for the tasting.");
  std::string text;
  do {
    // Asks again until the text is empty, exactly "0", or a time above zero. "0" is accepted by
    // name because it would fail the test for a positive time.
    text = edit_on_field(state.console, state.form, 21).text;
  } while (!(text.empty() || text == "0" || breathing_time_hours(text) > 0));
  state.wine[21] = text;
  clear_rows_from(console, 22, 2);
}

// --- descriptors and scores ----------------------------------------------------------------

// What a one-key pick of the field does on screen: the word (descriptors) or the digit.
class OneKeyField {
 public:
  OneKeyField(AppState& state, int field) : state_(state), field_(field), f_(field_layout(field)) {}
  virtual ~OneKeyField() = default;

  void run() {
    Console& console = state_.console;
    GroupEntries group;
    std::string& value = state_.wine[field_];
    for (;;) {
      console.locate(f_.row, f_.entry_col);
      const Key key = key_wait(console);
      state_.form.last_key = key;
      // Leaves before anything is stored, so group entries collected so far are dropped and the
      // slot keeps its old value.
      if (key == keys::kCtrlQ) return;
      const bool return_key = key == keys::kReturn;
      if (return_key || key == keys::kEscape) {
        if (return_key) clear_shown();
        // With group entries present, Return and Escape both store the average. Without them,
        // Return empties the slot, while Escape keeps it and, in a group tasting, shows it again.
        if (group.count > 0) {
          value = number_digits(group.rounded());
          show_average(group.rounded());
          erase_status_line(console);
        } else if (return_key) {
          value.clear();
        } else if (state_.form.group_tasting) {
          show_value(value);
        }
        return;
      }
      const int v = digit_of(key);
      // Keys that are not digits arrive as -1, which both subclasses reject, so they are ignored
      // and the loop waits for another key.
      if (!valid(v)) continue;
      if (state_.form.group_tasting) {
        before_group_entry();
        group.add(v);
        show_status(console, group.count, entry_text(v, key), group.average());
        // Only the screen follows the running average; the slot is not written until the group
        // ends.
        show_average(group.rounded());
        continue;
      }
      before_single_entry();
      value = key;
      show_value(value);
      return;
    }
  }

 protected:
  virtual bool valid(int digit) const = 0;
  virtual void clear_shown() = 0;
  virtual void before_group_entry() = 0;
  virtual void before_single_entry() = 0;
  virtual std::string entry_text(int digit, const Key& key) const = 0;
  virtual void show_average(int rounded) = 0;
  virtual void show_value(const std::string& value) = 0;

  AppState& state_;
  const int field_;
  const FieldLayout& f_;
};

// Digits count from 1 and select a word from the vocabulary for this field and slot 42. Since
// every entry lies between 1 and the word count, so does the rounded average, which makes it a
// valid word number too.
class DescriptorField : public OneKeyField {
 public:
  DescriptorField(AppState& state, int field)
      : OneKeyField(state, field), words_(vocabulary_for(field, state.wine[42])) {}

 protected:
  bool valid(int digit) const override { return digit >= 1 && digit <= words_.count(); }
  // Words differ in length, so the whole 18 columns are blanked before another word is printed.
  void clear_shown() override { blank(state_.console, f_.row, f_.entry_col, 18); }
  void before_group_entry() override { clear_shown(); }
  void before_single_entry() override { clear_shown(); }
  std::string entry_text(int digit, const Key&) const override { return std::string(words_.word(digit)); }
  void show_average(int rounded) override { print_at(state_.console, f_.row, f_.entry_col, words_.word(rounded)); }
  void show_value(const std::string& value) override {
    print_at(state_.console, f_.row, f_.entry_col, words_.word_of(value));
  }

 private:
  Vocabulary words_;
};

class ScoreField : public OneKeyField {
 public:
  // Fields 38 to 41 map to score_max entries 1 to 4. A score is a single key press, so 9 is the
  // highest that can be entered even under a larger maximum.
  ScoreField(AppState& state, int field)
      : OneKeyField(state, field), max_(state.cellar.control.score_max[field - 37]) {}

 protected:
  bool valid(int digit) const override { return digit >= 0 && digit <= max_; }
  void clear_shown() override { print_at(state_.console, f_.row, f_.entry_col, " "); }
  void before_group_entry() override {}
  void before_single_entry() override {}
  std::string entry_text(int, const Key& key) const override { return key; }
  // The number's sign blank goes one column before the field, so the digit lands on it.
  void show_average(int rounded) override {
    print_at(state_.console, f_.row, f_.entry_col - 1, number_as_text(rounded));
  }
  void show_value(const std::string& value) override { print_at(state_.console, f_.row, f_.entry_col, value); }

 private:
  int max_;
};

void enter_descriptor(AppState& state, int field) {
  Console& console = state.console;
  // The list is built from the same field and slot 42 as DescriptorField's words, so the digits
  // shown match the ones accepted.
  show_choice_list(console, field, vocabulary_for(field, state.wine[42]));
  DescriptorField(state, field).run();
  clear_rows_from(console, 22, 2);
  // Slot 19 follows field 27 only when that holds a value; clearing field 27 leaves slot 19 as it
  // was.
  if (field == 27 && !state.wine[27].empty()) state.wine[19] = state.wine[27];
}

void enter_score(AppState& state, int field) {
  Console& console = state.console;
  print_at(console, 22, 21, "Suggested scores in parentheses");
  ScoreField(state, field).run();
  state.wine[18] = score_total_text(state.wine);
  // The trailing blank wipes the second digit when the total drops from, say, 10 to 9.
  print_at(console, 17, 22, state.wine[18] + " ");
  clear_rows_from(console, 22, 1);
}

// --- aftertaste ----------------------------------------------------------------------------

void enter_aftertaste(AppState& state) {
  Console& console = state.console;
  const FieldLayout& f = field_layout(34);
  // This has to be a copy: value refers to the slot itself, which each pass of the loop overwrites
  // with the typed text.
  const std::string old_value = state.wine[34];
  std::string& value = state.wine[34];
  int count = 0;
  double sum = 0;
  int average = 0;
  console.locate(22, 1);
  centred_line(console, "Amount of time in seconds.");
  for (;;) {
    const std::string text = edit_on_field(state.console, state.form, 34).text;
    value = text;
    if (text.empty()) {
      // Empty text ends a group. The average replaces the empty string just stored, and the
      // padding covers what remains in the field.
      if (count > 0) {
        print_at(console, f.row, f.entry_col - 1, number_as_text(average) + std::string(12, ' '));
        value = number_digits(average);
        erase_status_line(console);
      } else if (state.form.group_tasting && state.form.last_key == keys::kEscape) {
        value = old_value;
        print_at(console, f.row, f.entry_col, value);
      }
      break;
    }
    if (state.form.last_key == keys::kCtrlQ) break;
    const double seconds = numeric_value(text);
    // A typed "0" counts as an entry, while other text without a positive value is asked for
    // again.
    if (text != "0" && !(seconds > 0)) continue;
    if (!state.form.group_tasting) break;
    ++count;
    sum += seconds;
    // Rounded to whole seconds with halves up: 10 and 15 give 12.5, stored as 13. Unlike the
    // descriptor and score averages, no decimal is shown in the status line.
    average = static_cast<int>(std::floor(sum / count + 0.5));
    show_status(console, count, text, average);
    blank(console, f.row, f.entry_col, 5);
  }
  clear_rows_from(console, 22, 1);
}

}  // namespace

void draw_tasting_screen(AppState& state) {
  Console& console = state.console;
  const WineRecord& wine = state.wine;
  frame(console, 1, 1, 20);
  // The dividers go over the finished frame so that their end pieces replace its side lines; the
  // section headings printed later overwrite part of each divider.
  for (int row : {3, 6, 8, 13, 17}) {
    console.locate(row, 1);
    console.put_char(cp437::kTeeRight);
    for (int i = 0; i < 76; ++i) console.put_char(cp437::kSingleHorizontal);
    console.put_char(cp437::kTeeLeft);
  }
  title_colours(console);
  console.locate(1, 1);
  centred_line(console, wine[1] + "  " + wine[2] + " " + wine[3]);
  print_at(console, 3, 3, " Appearance ");
  print_at(console, 6, 3, " Bouquet ");
  print_at(console, 8, 3, " Taste ");
  print_at(console, 13, 3, " Comments ");
  print_at(console, 17, 3, " Rating (0 -" + number_as_text(state.cellar.control.total_max) + "):    ");
  tasting_label_colours(console);
  for (int field = kTastingForm.first; field <= kTastingForm.last; ++field) {
    const FieldLayout& f = field_layout(field);
    std::string number = std::to_string(field);
    // Right-aligns the number in three columns, so 21 becomes " 21". Numbers must stay within
    // three digits, or the unsigned subtraction wraps round.
    number.insert(0, 3 - number.size(), ' ');
    print_at(console, f.row, f.label_col - 1, number + ". " + field_label(state.cellar.control, field));
  }
  console.show_cursor(true);
  normal_colours(console);
}

void show_tasting_values(Console& console, const WineRecord& wine) {
  entry_colours(console);
  console.show_cursor(false);
  if (!wine[20].empty()) print_at(console, 2, 17, wine[20]);
  const FieldLayout& breathe = field_layout(21);
  print_at(console, breathe.row, breathe.entry_col, wine[21]);
  for (int field = 22; field <= 33; ++field) {
    const FieldLayout& f = field_layout(field);
    // These slots hold digits, so the word is looked up through slot 42, as it was on entry.
    print_at(console, f.row, f.entry_col, descriptor_word(field, wine[field], wine[42]));
  }
  for (int field = 34; field <= 37; ++field) {
    const FieldLayout& f = field_layout(field);
    print_at(console, f.row, f.entry_col, wine[field]);
  }
  // A total of zero is not printed, which leaves the rating blank for a wine without scores.
  if (score_total(wine) != 0) print_at(console, 17, 22, score_total_text(wine));
  for (int field = 38; field <= 41; ++field) {
    const FieldLayout& f = field_layout(field);
    print_at(console, f.row, f.entry_col, wine[field]);
  }
  normal_colours(console);
}

// A field number outside 20 to 41 edits nothing and returns the key left by the previous field.
Key enter_tasting_field(AppState& state, int field) {
  state.form.field_number = field;
  if (field == 20) {
    enter_tasting_date(state);
  } else if (field == 21) {
    enter_tasting_breathe_time(state);
  } else if (field >= 22 && field <= 33) {
    enter_descriptor(state, field);
  } else if (field == 34) {
    enter_aftertaste(state);
  } else if (field >= 35 && field <= 37) {
    // Rows 14-16, column 11, case kept.
    state.wine[field] = edit_on_field(state.console, state.form, field).text;
  } else if (field >= 38 && field <= 41) {
    enter_score(state, field);
  }
  return state.form.last_key;
}

// Adds the four scores as fractions and truncates only the sum, so 4.5 and 4.5 would count as 9,
// not 8.
int score_total(const WineRecord& wine) {
  double total = 0;
  for (int field = 38; field <= 41; ++field) total += numeric_value(wine[field]);
  return static_cast<int>(total);
}

std::string score_total_text(const WineRecord& wine) { return number_digits(score_total(wine)); }

}  // namespace corklore
