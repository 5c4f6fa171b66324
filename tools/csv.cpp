/*
 * Turns CSV text into records and fields back into CSV. Reader pulls pieces from its source into
 * `buffer_`: next() looks at one byte at a time through peek(), which calls fill() when the bytes
 * run out, and `at_` marks the first byte not yet consumed. The constructor already reads ahead,
 * past the byte-order mark and perhaps the header line, but leaves the header in the buffer for
 * next(). parse() and for_each_record() run the same Reader over a source that hands out the whole
 * text once.
 */
#include "tools/csv.h"

namespace corklore::csv {

Reader::Reader(std::function<bool(std::string&)> source, char separator)
    : source_(std::move(source)), separator_(separator) {
  // A piece may be a single byte, so pieces are gathered until the three bytes of the mark can be
  // compared or the text ends.
  while (buffer_.size() < kByteOrderMark.size() && fill()) {}
  if (std::string_view(buffer_).starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
  if (separator_ != 0) return;
  // The header line, whole: the separator is the most frequent candidate outside quotes.
  std::size_t scanned = at_;
  bool quoted = false;
  int commas = 0, semicolons = 0, tabs = 0;
  for (;;) {
    if (scanned == buffer_.size()) {
      const std::size_t offset = scanned - at_;  // filling may move the text in the buffer
      // A header line that runs on past kLongestField bytes is not read further; the counts so far
      // decide.
      if (!fill() || buffer_.size() - at_ > kLongestField) break;
      scanned = at_ + offset;
      continue;
    }
    const char c = buffer_[scanned++];
    // A doubled quote flips this twice and so leaves the state as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // The comma wins any tie, and the semicolon wins one with the tab: one of each without a comma
  // gives ';'.
  separator_ = ',';
  if (semicolons > commas && semicolons >= tabs) separator_ = ';';
  else if (tabs > commas && tabs > semicolons) separator_ = '\t';
}

bool Reader::fill() {
  if (ended_) return false;
  // Consumed text is dropped only once it is about half of the buffer, so that small pieces do not
  // each cause a move of the rest.
  if (at_ > 0 && at_ >= buffer_.size() / 2) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t before = buffer_.size();
  // A source may return true without adding anything; it is asked again, so that true from here
  // means there are new bytes.
  while (buffer_.size() == before) {
    if (!source_(buffer_)) {
      ended_ = true;
      return buffer_.size() > before;
    }
  }
  return true;
}

int Reader::peek() {
  if (at_ == buffer_.size() && !fill()) return -1;
  // Without the cast, byte 0xFF could come out as -1 and pass for the end of the text.
  return static_cast<unsigned char>(buffer_[at_]);
}

bool Reader::next(Record& record) {
  record.fields.clear();
  if (peek() < 0) return false;
  record.line = line_;
  std::string field;
  const int sep = static_cast<unsigned char>(separator_);
  std::size_t record_bytes = 0;
  auto count_byte = [&](int column) {
    // Counts the bytes kept in fields and the separators. Enclosing quotes and the record's line
    // end are left out, and a doubled quote counts once.
    if (++record_bytes > kLongestRecord)
      throw SyntaxError(record.line, column, "a row is longer than " + std::to_string(kLongestRecord) + " bytes");
  };
  for (;;) {
    const int column = static_cast<int>(record.fields.size()) + 1;
    field.clear();
    auto add = [&](char c) {
      if (field.size() == kLongestField)
        throw SyntaxError(line_, column, "a field is longer than " + std::to_string(kLongestField) + " bytes");
      count_byte(column);
      field += c;
    };
    if (peek() == '"') {
      // An unclosed quote runs to the end of the text, so the error names the line where it
      // opened.
      const int opened_on = line_;
      ++at_;
      for (;;) {
        const int c = peek();
        if (c < 0) throw SyntaxError(opened_on, column, "a quoted field is never closed");
        ++at_;
        if (c == '"') {
          if (peek() == '"') {
            add('"');
            ++at_;
            continue;
          }
          break;
        }
        if (c == '\n') ++line_;
        add(static_cast<char>(c));
      }
      const int after = peek();
      if (after >= 0 && after != sep && after != '\n' && after != '\r')
        throw SyntaxError(line_, column, "text follows the closing quote of a field");
    } else {
      for (int c = peek(); c >= 0 && c != sep && c != '\n' && c != '\r'; c = peek()) {
        if (c == '"') throw SyntaxError(line_, column, "a double quote inside a field that is not quoted");
        add(static_cast<char>(c));
        ++at_;
      }
    }
    record.fields.push_back(std::move(field));
    const int end = peek();
    // Text may end without a line break. After a final separator the loop comes round once more,
    // so "a," gives "a" and an empty field.
    if (end < 0) return true;
    ++at_;
    if (end == sep) {
      count_byte(column);
      continue;
    }
    if (end == '\r') {
      if (peek() != '\n') throw SyntaxError(line_, column, "a carriage return without a line feed");
      ++at_;
    }
    ++line_;
    return true;
  }
}

void for_each_record(std::string_view text, const std::function<void(const Record&)>& row) {
  bool given = false;
  Reader reader([&](std::string& out) {
    // A second call must report the end, or the same text would be appended again.
    if (given) return false;
    given = true;
    out.append(text);
    return true;
  });
  Record record;
  while (reader.next(record)) row(record);
}

std::vector<Record> parse(std::string_view text) {
  std::vector<Record> records;
  for_each_record(text, [&](const Record& r) { records.push_back(r); });
  return records;
}

std::string format_field(std::string_view value) {
  // Inner blanks need no quotes; only those at either end do.
  bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  for (char c : value)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
  if (!quote) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string format_record(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) out += ',';
    out += format_field(fields[k]);
  }
  out += "\r\n";
  return out;
}

std::string_view separator_name(char separator) {
  switch (separator) {
    case ',': return "comma";
    case ';': return "semicolon";
    case '\t': return "tab";
  }
  return "separator";
}

}  // namespace corklore::csv
