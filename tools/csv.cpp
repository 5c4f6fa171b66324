#include "tools/csv.h"

namespace corklore::csv {

void for_each_record(std::string_view text, const std::function<void(const Record&)>& row) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  // One record and one field buffer serve every row: a text of thousands of short rows costs
  // no allocation per row once the buffers have grown.
  Record record;
  std::size_t used = 0;  // fields of `record` filled so far
  std::string field;
  std::size_t i = 0;
  int line = 1;
  while (i < text.size()) {
    record.line = line;
    used = 0;
    bool record_done = false;
    while (!record_done) {
      const int column = static_cast<int>(used) + 1;
      if (i < text.size() && text[i] == '"') {
        const int opened_on = line;
        ++i;
        for (;;) {
          if (i >= text.size())
            throw SyntaxError(opened_on, column, "a quoted field is never closed");
          char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
          throw SyntaxError(line, column, "text follows the closing quote of a field");
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == '"')
            throw SyntaxError(line, column, "a double quote inside a field that is not quoted");
          field += text[i++];
        }
      }
      if (used == record.fields.size()) record.fields.emplace_back();
      record.fields[used++].swap(field);
      field.clear();
      if (i >= text.size()) {
        record_done = true;
      } else if (text[i] == ',') {
        ++i;
      } else if (text[i] == '\n') {
        ++i;
        ++line;
        record_done = true;
      } else {  // '\r'
        if (i + 1 >= text.size() || text[i + 1] != '\n')
          throw SyntaxError(line, column, "a carriage return without a line feed");
        i += 2;
        ++line;
        record_done = true;
      }
    }
    record.fields.resize(used);
    row(record);
  }
}

std::vector<Record> parse(std::string_view text) {
  std::vector<Record> records;
  for_each_record(text, [&](const Record& r) { records.push_back(r); });
  return records;
}

std::string format_field(std::string_view value) {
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

}  // namespace corklore::csv
