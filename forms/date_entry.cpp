/*
 * Reads a date key by key at a given screen position, and turns a breathing-time text into hours.
 * Each pass of the date entry reads month, day and year in turn and yields a date, an empty string
 * for a blank, or nothing, which makes the loop start again with fresh asterisks. A complete date
 * must then be confirmed with RETURN, while a blank is accepted at once; both ways out clear the
 * prompt rows.
 */
#include "forms/date_entry.h"

#include <optional>

#include "base/cp437.h"
#include "kit/screen_kit.h"
#include "base/number_text.h"

namespace corklore {

namespace {

// Rows 20-23 hold the prompts: a double line on 20 and 23, the texts between them.
void prompt_box(Console& console) {
  // The two prompts start in different columns, 25 and 21, so the old text has to be wiped before
  // the next one is written.
  console.locate(21, 1);
  clear_rows(console, 3);
  for (int row : {20, 23}) {
    console.locate(row, 10);
    for (int i = 0; i < 60; ++i) console.put_char(cp437::kDoubleHorizontal);
  }
}

void clear_prompt_rows(Console& console) {
  console.locate(20, 1);
  clear_rows(console, 4);
}

bool is_digit(const Key& key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

// What ended a two-digit group: both digits, a backspace, or RETURN on the very first key.
struct Group {
  enum Kind { Digits, Backspace, Return } kind;
  int value = 0;
};

// A group always takes two digits, so March is typed 03. Backspace gives up the group even after
// its first digit, and the caller then drops the whole date.
Group read_group(Console& console, bool return_allowed) {
  int first = -1;
  for (;;) {
    const Key key = key_wait(console);
    if (key == keys::kBackspace) return {Group::Backspace};
    if (first < 0 && return_allowed && key == keys::kReturn) return {Group::Return};
    if (!is_digit(key)) continue;  // letters, "/", RETURN after a digit: ignored
    console.print(key);
    const int digit = key[0] - '0';
    if (first < 0) {
      first = digit;
    } else {
      return {Group::Digits, first * 10 + digit};
    }
  }
}

int days_in_month(int month) {
  if (month == 2) return 29;  // whatever the year
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

std::string two_digits(int value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// One pass of the entry: the complete date, "" for RETURN first, nothing to start over.
std::optional<std::string> try_date(Console& console, int row, int col) {
  prompt_box(console);
  console.locate(21, 25);
  console.print("Press <RETURN> to leave blank");
  console.locate(22, 25);
  console.print("PRESS '<--' to reenter");
  console.locate(row, col);
  console.print("**/**/**");
  console.locate(row, col);

  const Group month = read_group(console, true);
  if (month.kind == Group::Return) return std::string{};
  if (month.kind == Group::Backspace || month.value < 1 || month.value > 12) return std::nullopt;
  console.print("/");

  const Group day = read_group(console, false);
  // The day is checked before the year is known, which is why February allows 29: 02/29/23 is
  // accepted, 04/31 starts over.
  if (day.kind == Group::Backspace || day.value < 1 || day.value > days_in_month(month.value)) { return std::nullopt; }
  console.print("/");

  const Group year = read_group(console, false);
  if (year.kind == Group::Backspace) return std::nullopt;
  return two_digits(month.value) + "/" + two_digits(day.value) + "/" + two_digits(year.value);
}

// The confirmation prompt; true when RETURN keeps the date shown.
bool confirmed(Console& console) {
  prompt_box(console);
  console.locate(21, 21);
  console.print("Press <RETURN> to continue");
  console.locate(22, 21);
  console.print("Press any other key to change date: ");
  return key_wait(console) == keys::kReturn;
}

}  // namespace

std::string enter_date(Console& console, int row, int col) {
  for (;;) {
    const std::optional<std::string> date = try_date(console, row, col);
    if (!date) continue;  // backspace or an impossible group: fresh asterisks
    if (date->empty() || confirmed(console)) {
      clear_prompt_rows(console);
      return *date;
    }
  }
}

// Any key but RETURN starts an entry from nothing, where RETURN first gives an empty string, so
// the date passed in can end up blank.
std::string confirm_date(Console& console, const std::string& date, int row, int col) {
  if (confirmed(console)) {
    clear_prompt_rows(console);
    return date;
  }
  return enter_date(console, row, col);
}

// A colon counts only as the first or second character: ":45" gives 0.75, "1:30" gives 1.5, and
// "2" is read as whole hours.
double breathing_time_hours(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t colon = std::string_view::npos;
  if (text[0] == ':') {
    colon = 0;
  } else if (text.size() > 1 && text[1] == ':') {
    colon = 1;
  }
  float hours;
  if (colon == std::string_view::npos || colon == text.size() - 1) {
    hours = static_cast<float>(numeric_value(text));
  } else {
    const int minutes = round_half_up(numeric_value(text.substr(colon + 1)));
    // Minutes past 59 make the whole time 0, hours included: "1:75" gives 0, not 1.
    if (minutes > 59) return 0;
    const float fraction = static_cast<float>(minutes) / 60.0f;
    if (colon == 0) return fraction;
    return static_cast<float>(numeric_value(text.substr(0, colon))) + fraction;
  }
  // Only texts without minutes after a colon get here: 99 is kept, 100 becomes 0.
  return hours > 99 ? 0 : hours;
}

}  // namespace corklore
