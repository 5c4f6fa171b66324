#pragma once
// The ways spreadsheets and other programs write dates and amounts, read into the forms the
// import stores: a date as MM/DD/YYYY (the year window is the field check's to judge), an
// amount as a plain number that fits the six characters of the price and value fields.

#include <optional>
#include <string>
#include <string_view>

namespace corklore {

// How a file writes a slashed date: 03/04/2019 is March 4th month first, April 3rd day first.
enum class DateOrder { kUnknown, kMonthFirst, kDayFirst };

struct Conventions {
  DateOrder date_order = DateOrder::kUnknown;  // unknown: month first, unless a day shows otherwise
  bool decimal_comma = false;                  // 1.234,5 is one thousand two hundred thirty-four and a half
};

// A date written 2019-03-15, 2019-03-15 00:00:00 (a spreadsheet's date-time), 15.03.2019
// (always day first), 3/15/2019 or 15/03/19 as MM/DD/YYYY (MM/DD/YY for a two-digit
// year). Nothing for another form, which the field check then judges; `problem` is set where
// the form is known but the date cannot be read: a slashed date whose first number is above
// 12 in a file whose order is not given.
std::optional<std::string> date_in_file(std::string_view text, const Conventions& conventions, std::string& problem);

struct Amount {
  std::string plain;     // "1234.5"
  bool rounded = false;  // the cents did not fit and the amount is in whole units
};

// An amount with a currency sign, thousands separators and a decimal point or comma, in
// the file's convention, as a plain number; rounded to whole units when the cents would make
// it longer than `width`. A mark that may be either a decimal mark or a thousands separator
// (1.234 where the point is the decimal mark) sets `problem` naming both readings. Nothing
// for a text that is no amount, which the field check then judges.
std::optional<Amount> amount_in_file(std::string_view text, const Conventions& conventions, std::size_t width,
                                     std::string& problem);

// Text with the character references of HTML decoded: &#283; &#x11B; &amp; &lt; &gt; &quot;
// &apos; &nbsp; (as a blank). Anything else that starts with & is kept as it is.
std::string decode_html_entities(std::string_view text);

}  // namespace corklore
