#include "tools/csv.h"

#include <gtest/gtest.h>

namespace corklore::csv {
namespace {

using Fields = std::vector<std::vector<std::string>>;

Fields fields_of(const std::vector<Record>& records) {
  Fields out;
  for (const auto& r : records) out.push_back(r.fields);
  return out;
}

struct ParseCase {
  const char* name;
  std::string text;
  Fields expected;
};

TEST(CsvParse, SplitsRecordsAndFields) {
  const ParseCase cases[] = {
      {"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"lf", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"no final break", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"empty fields", ",,\r\n", {{"", "", ""}}},
      {"empty line in the middle", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"quoted comma", "\"a,b\",c\r\n", {{"a,b", "c"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",x\r\n", {{"say \"hi\"", "x"}}},
      {"quoted line break", "\"one\r\ntwo\",x\r\n", {{"one\r\ntwo", "x"}}},
      {"quoted empty", "\"\",x\r\n", {{"", "x"}}},
      {"blanks kept", " a , b \r\n", {{" a ", " b "}}},
      {"byte-order mark skipped", "\xEF\xBB\xBFnumber,x\r\n", {{"number", "x"}}},
      {"utf-8 passes through", "C\xC3\x94TE\r\n", {{"C\xC3\x94TE"}}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(fields_of(parse(c.text)), c.expected) << c.name;
}

TEST(CsvParse, RecordsKnowTheLineTheyStartOn) {
  auto records = parse("h\r\n\"two\r\nlines\"\r\nnext\n");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].line, 1);
  EXPECT_EQ(records[1].line, 2);
  EXPECT_EQ(records[2].line, 4);
}

struct ErrorCase {
  const char* name;
  std::string text;
  int line;
  int column;
};

TEST(CsvParse, MalformedTextNamesLineAndColumn) {
  const ErrorCase cases[] = {
      {"quote inside unquoted field", "a,b\r\nc,d\"e\r\n", 2, 2},
      {"text after closing quote", "\"a\"b,c\r\n", 1, 1},
      {"never closed", "a\r\nb,\"open\r\nstill open\r\n", 2, 2},
      {"lone carriage return", "a,b\rc\r\n", 1, 2},
  };
  for (const auto& c : cases) {
    try {
      parse(c.text);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const SyntaxError& e) {
      EXPECT_EQ(e.line, c.line) << c.name;
      EXPECT_EQ(e.column, c.column) << c.name;
    }
  }
}

TEST(CsvFormat, QuotesOnlyWhereNeeded) {
  EXPECT_EQ(format_field("BORDEAUX"), "BORDEAUX");
  EXPECT_EQ(format_field(""), "");
  EXPECT_EQ(format_field("SMITH, JONES"), "\"SMITH, JONES\"");
  EXPECT_EQ(format_field("a \"b\""), "\"a \"\"b\"\"\"");
  EXPECT_EQ(format_field(" 12"), "\" 12\"");
  EXPECT_EQ(format_field("line\nbreak"), "\"line\nbreak\"");
  EXPECT_EQ(format_record({"1", "A,B", ""}), "1,\"A,B\",\r\n");
}

TEST(CsvFormat, WhatIsWrittenReadsBackTheSame) {
  const std::vector<std::string> tricky = {"", " lead", "trail ", "a,b", "\"", "x\r\ny", "plain"};
  auto records = parse(format_record(tricky) + format_record({"z"}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields, tricky);
  EXPECT_EQ(records[1].fields, std::vector<std::string>{"z"});
}

}  // namespace
}  // namespace corklore::csv
