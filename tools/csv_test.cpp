/*
 * Checks the CSV reader and writer mostly through tables of small texts, each with its expected
 * fields, place of error or separator. parse() hands the Reader its text in one piece, so
 * read_in_pieces() is there to put the piece boundaries anywhere, inside a byte-order mark or
 * between a carriage return and its line feed. The last test works at the exact length limits,
 * where one byte decides between a record and a SyntaxError.
 */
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
  // An empty line is a record with one empty field, while an empty text has no record at all.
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
      // Reached only when parse() did not throw; the remaining cases still run.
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
  // The empty last field shows only as the comma before the line end.
  EXPECT_EQ(format_record({"1", "A,B", ""}), "1,\"A,B\",\r\n");
}

TEST(CsvFormat, WhatIsWrittenReadsBackTheSame) {
  const std::vector<std::string> tricky = {"", " lead", "trail ", "a,b", "\"", "x\r\ny", "plain"};
  // The second record proves that the first ends at its own line end and not at the quoted one
  // inside it.
  auto records = parse(format_record(tricky) + format_record({"z"}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields, tricky);
  EXPECT_EQ(records[1].fields, std::vector<std::string>{"z"});
}

// Reads `text` through a Reader that is handed `piece` bytes at a time.
std::vector<Record> read_in_pieces(std::string_view text, std::size_t piece, char separator = ',',
                                   char* found = nullptr) {
  std::size_t at = 0;
  Reader reader(
      [&](std::string& out) {
        // `at` can step past the end: 5 bytes in pieces of 2 give 0, 2, 4, 6. The test must come
        // before substr(), which throws for a start beyond the text.
        if (at >= text.size()) return false;
        out.append(text.substr(at, piece));
        at += piece;
        return true;
      },
      separator);
  // The constructor has settled the separator, so it can be read before the first record, even for
  // an empty text.
  if (found) *found = reader.separator();
  std::vector<Record> records;
  Record r;
  while (reader.next(r)) records.push_back(r);
  return records;
}

TEST(CsvReader, PiecesOfAnySizeReadAsTheWholeText) {
  const std::string text = std::string(kByteOrderMark) +
                           "a,\"b\r\nc\",\"\"\"q\"\"\"\r\n"
                           "1,,3\r\n"
                           "\"x,y\",z,\r\n\n";
  const auto whole = parse(text);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[0].fields, (std::vector<std::string>{"a", "b\r\nc", "\"q\""}));
  EXPECT_EQ(whole[3].line, 5);
  // Pieces of 1 and 2 bytes split the three-byte mark, a piece of 3 ends exactly behind it, and 7
  // takes text along with it.
  for (std::size_t piece : {1u, 2u, 3u, 7u}) {
    const auto read = read_in_pieces(text, piece);
    ASSERT_EQ(read.size(), whole.size()) << piece;
    for (std::size_t r = 0; r < read.size(); ++r) {
      EXPECT_EQ(read[r].fields, whole[r].fields) << piece;
      EXPECT_EQ(read[r].line, whole[r].line) << piece;
    }
  }
  // A carriage return at the end of one piece and its line feed in the next.
  EXPECT_EQ(read_in_pieces("a\r\nb", 2).size(), 2u);
  EXPECT_THROW(read_in_pieces("a\rb", 2), SyntaxError);
}

TEST(CsvReader, TheSeparatorIsFoundInTheHeaderLine) {
  // Only the header line counts: the comma in "1,5" of the first case lies beyond it, where the
  // semicolons already lead by 2 to 0.
  const std::pair<std::string, char> cases[] = {{"a;b;c\n1,5;2;3\n", ';'},
                                                {"a\tb\tc\n1\t2\t3\n", '\t'},
                                                {"a,b,c\n1;2,3\n", ','},
                                                {"\"x;y\",b\n1,2\n", ','},  // a semicolon in quotes counts not
                                                {"single\n1\n", ','},
                                                {"", ','},
                                                {std::string(kByteOrderMark) + "a;b\r\n1;2\r\n", ';'}};
  for (const auto& [text, separator] : cases) {
    // With pieces of 1 byte the scan must refill in mid-line. In the case with a mark, the first
    // refill also drops the mark from the buffer, so the scan position has to move with the text.
    for (std::size_t piece : {1u, 64u}) {
      char found = 0;
      read_in_pieces(text, piece, 0, &found);
      EXPECT_EQ(found, separator) << text << " in pieces of " << piece;
    }
  }
  EXPECT_EQ(read_in_pieces("a;b\n1;2\n", 64, ';')[1].fields, (std::vector<std::string>{"1", "2"}));
}

TEST(CsvReader, AFieldOrARowBeyondTheLongestIsRefused) {
  // The field and record limits are equal, so a lone field of exactly kLongestField bytes meets
  // both.
  EXPECT_NO_THROW(read_in_pieces("a\n" + std::string(kLongestField, 'x') + "\n", 4096));
  EXPECT_THROW(read_in_pieces("a\n" + std::string(kLongestField + 1, 'x') + "\n", 4096), SyntaxError);
  // A line of separators alone, or of short fields, is held to the same length as a row.
  EXPECT_NO_THROW(read_in_pieces("a\n" + std::string(kLongestRecord, ',') + "\n", 4096));
  struct Case {
    std::string row;
    int column;
  };
  // Each "abc," is 4 bytes, and 262144 of them make exactly 1048576, which is not yet too long.
  // The loop adds one more, and its first letter is the byte over the limit, in field 1048576 / 4
  // + 1 = 262145.
  std::string short_fields;
  while (short_fields.size() <= kLongestRecord) short_fields += "abc,";
  // A separator is counted with the field before it, so separator number 1048577 is reported in
  // column 1048577.
  for (const Case& c : {Case{std::string(kLongestRecord + 1, ','), static_cast<int>(kLongestRecord) + 1},
                        Case{short_fields, static_cast<int>(kLongestRecord / 4) + 1}}) {
    try {
      read_in_pieces("a\n" + c.row + "\n", 4096);
      ADD_FAILURE() << "read a row of " << c.row.size() << " bytes";
    } catch (const SyntaxError& e) {
      EXPECT_EQ(std::string(e.what()), "a row is longer than 1048576 bytes");
      EXPECT_EQ(e.line, 2);
      EXPECT_EQ(e.column, c.column);
    }
  }
}

}  // namespace
}  // namespace corklore::csv
