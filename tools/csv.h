#pragma once
// Comma-separated values as RFC 4180 writes them: records end with CR LF (LF alone is read
// too), fields are separated by commas, a field holding a comma, a double quote or a line
// break is enclosed in double quotes and its own quotes are doubled. Spreadsheet programs
// in many countries write a semicolon or a tab instead of the comma; the reader can find
// which from the header line.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corklore::csv {

struct Record {
  int line = 0;  // line of the text on which the record starts, from 1
  std::vector<std::string> fields;
};

// A text that is not well-formed CSV, with the place where reading stopped.
struct SyntaxError : std::runtime_error {
  SyntaxError(int line, int column, const std::string& what) : std::runtime_error(what), line(line), column(column) {}
  int line;    // from 1
  int column;  // field number within the record, from 1
};

// The UTF-8 byte-order mark that spreadsheet programs need to recognise UTF-8.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The longest field read; no field of a wine holds more than 65 characters, and a longer
// one is only read far enough to say how long it is.
inline constexpr std::size_t kLongestField = 1 << 20;
// The longest record read, separators counted: a wine's row holds a few thousand bytes, and a
// line of separators without end must not become fields without end in memory.
inline constexpr std::size_t kLongestRecord = 1 << 20;

// Reads records one at a time from text that arrives in pieces, so that memory holds one
// record and one piece, never the whole text. A leading byte-order mark is skipped. A line
// break at the very end does not start another record. Throws SyntaxError for a quote
// inside an unquoted field, text after a closing quote, a quoted field never closed, a
// carriage return that is not followed by a line feed outside quotes, a field longer than
// kLongestField, or a record longer than kLongestRecord.
class Reader {
 public:
  // `source` appends the next piece of text to its argument and returns false at the end.
  // A `separator` of 0 means: find it in the header line (the most frequent of comma,
  // semicolon and tab outside quotes; a comma when there is none).
  explicit Reader(std::function<bool(std::string&)> source, char separator = ',');

  // The next record into `record`; false at the end of the text.
  bool next(Record& record);
  char separator() const { return separator_; }

 private:
  bool fill();  // reads one more piece; false at the end
  int peek();   // the next character, -1 at the end
  std::function<bool(std::string&)> source_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool ended_ = false;
  char separator_;
  int line_ = 1;
};

// Splits a whole comma-separated text into records, as Reader does.
std::vector<Record> parse(std::string_view text);

// The same reading, one record at a time: `row` sees each record in turn, in a Record that is
// reused for the next one (copy what is to be kept). Throws as parse does, after the records
// before the fault have been seen.
void for_each_record(std::string_view text, const std::function<void(const Record&)>& row);

// One field as it must be written: quoted when it holds a comma, a quote, a line break or
// a blank at either end (spreadsheet programs would otherwise drop the blanks).
std::string format_field(std::string_view value);

// One record: the fields joined by commas, then CR LF.
std::string format_record(const std::vector<std::string>& fields);

// The name of a separator for messages: "comma", "semicolon", "tab".
std::string_view separator_name(char separator);

}  // namespace corklore::csv
