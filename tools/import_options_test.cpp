// The options of winefile import that help with any file: columns left out, duplicates,
// dates and amounts in other conventions, encodings and the file of every problem.

#include <gtest/gtest.h>

#include <sstream>

#include "base/cp437.h"
#include "store/record_layout.h"
#include "testing/temp_dir.h"
#include "testing/winefile_run.h"
#include "tools/cellar_wines.h"
#include "tools/value_conventions.h"

namespace corklore::test {
namespace {

using Outcome = WinefileOutcome;

// The six columns the test files share, with neither a closing comma nor a line end, so that a
// case can append its own. A column added this way is the seventh, which is why the expected
// messages speak of column 7.
const std::string kKeys = "appellation,producer,vintage,type,country,region";

// Runs import commands against a real disk in a temporary directory and reads the stored records
// back, so a test can check both what a command said and what it left in the set.
class ImportOptionsTest : public testing::Test {
 protected:
  // disk_ has to exist before fresh() runs, since fresh() already creates and fills a set through
  // run(). The other two members are ready by then because they are declared first.
  ImportOptionsTest() : disk_(make_real_disk()) { fresh("CELLAR"); }
  // A set holding one wine, MARGAUX / CHATEAU STORED / 1990 in bin A1.
  void fresh(const std::string& base) {
    // Set before anything else here: set() and wines() build their path from base_, so from this
    // point they mean the new set.
    base_ = base;
    EXPECT_EQ(run({"create", set(), "--title", "CELLAR"}).status, 0);
    // The bin column matters to the duplicate cases: the same wine in A1 counts as stored already.
    dir_.write("stored.csv", kKeys + ",bin\nMARGAUX,CHATEAU STORED,1990,RED,FRANCE,BORDEAUX,A1\n");
    EXPECT_EQ(run({"import", set(), dir_.file("stored.csv")}).status, 0);
  }
  Outcome run(const std::vector<std::string>& args) { return run_winefile_on(*disk_, args); }
  std::string set() const { return dir_.path() + "/" + base_; }
  // Reads the set again at each call, so call it after the command whose effect is to be seen. The
  // tests rely on the stored wine coming first and an imported one after it.
  std::vector<WineRecord> wines() { return read_cellar_wines(*disk_, dir_.path(), base_).wines; }

  std::string base_;
  TempDir dir_;
  // Declared after dir_, so it is destroyed before the directory it works in.
  std::unique_ptr<Disk> disk_;
};

// Runs a table of small files through the import command. A case gives the file, the options, the
// exit status, a piece of the expected text and, where a value is converted, the field to read
// back from the stored record.
TEST_F(ImportOptionsTest, EachOptionTakesWhatItShouldAndEachRefusalSaysWhy) {
  const std::string good = "PAUILLAC,CHATEAU NEW,2000,RED,FRANCE,BORDEAUX";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> options;
    // In this table 0 stands for a run that succeeds, 1 for a file or column choice that is
    // refused, and 2 for an option value that is not accepted.
    int status;
    std::string said;      // in the output or the errors
    // With 0 no stored value is compared, so a successful case without a field is judged by its
    // status and text alone.
    int field = 0;         // of the imported wine (the second of the set) ...
    std::string stored{};  // ... and what it holds
  } const cases[] = {
      {"unknown column",
       kKeys + ",colour\n" + good + ",red\n",
       {},
       1,
       "in.csv:1: column 7 (colour): unknown column \"colour\" (leave it out with --ignore-column \"colour\", or every "
       "unknown column with --ignore-unknown-columns)"},
      {"--ignore-column",
       kKeys + ",Colour\n" + good + ",red\n",
       {"--ignore-column", "colour"},
       0,
       "1 column is left out: Colour\n"},
      {"--ignore-unknown-columns",
       kKeys + ",colour,Score\n" + good + ",red,9\n",
       {"--ignore-unknown-columns"},
       0,
       "2 columns are left out: colour, Score\n"},
      {"--ignore-column of no column",
       kKeys + "\n" + good + "\n",
       {"--ignore-column", "colour"},
       1,
       "--ignore-column \"colour\" names no column of the header"},
      {"a stored wine again",
       kKeys + ",bin\nMargaux,Château Stored,1990,RED,FRANCE,BORDEAUX,A1\n",
       {},
       1,
       "in.csv:2: MARGAUX / CHATEAU STORED / 1990, bin A1 is in the wine file already as wine 1 (the same "
       "appellation, producer, vintage and bin); --allow-duplicates imports it all the same"},
      {"a wine twice in the file",
       kKeys + "\n" + good + "\n" + good + "\n",
       {},
       1,
       "in.csv:3: PAUILLAC / CHATEAU NEW / 2000, no bin is on line 2 already"},
      {"the same wine in another bin",
       kKeys + ",bin\n" + good + ",B1\n" + good + ",B2\n",
       {},
       0,
       "imported 2 wines",
       field::kBin,
       "B1"},
      {"--dry-run shows the duplicates",
       kKeys + ",bin\nMARGAUX,CHATEAU STORED,1990,RED,FRANCE,BORDEAUX,A1\n",
       {"--dry-run", "--allow-duplicates"},
       0,
       "  line 2: MARGAUX / CHATEAU STORED / 1990, bin A1, wine 1\nSET8: 1 wine would be imported"},
      {"--allow-duplicates",
       kKeys + ",bin\nMARGAUX,CHATEAU STORED,1990,RED,FRANCE,BORDEAUX,A1\n",
       {"--allow-duplicates"},
       0,
       "imported 1 wine",
       field::kProducer,
       "CHATEAU STORED"},
      {"spreadsheet date-time",
       kKeys + ",purchase_date\n" + good + ",2019-03-15 00:00:00\n",
       {},
       0,
       "\"2019-03-15 00:00:00\" as \"03/15/19\"",
       field::kPurchaseDate,
       "03/15/19"},
      {"dotted date",
       kKeys + ",purchase_date\n" + good + ",15.03.2019\n",
       {},
       0,
       "dates: 1",
       field::kPurchaseDate,
       "03/15/19"},
      {"a day-first date without the option",
       kKeys + ",purchase_date\n" + good + ",03/04/2019\n" + good + "X,25/12/2018\n",
       {},
       1,
       "in.csv:3: column 7 (purchase_date): \"25/12/2018\" is written day first; give --date-order dmy"},
      {"--date-order dmy",
       kKeys + ",purchase_date\n" + good + ",03/04/2019\n",
       {"--date-order", "dmy"},
       0,
       "",
       field::kPurchaseDate,
       "04/03/19"},
      {"--date-order mdy",
       kKeys + ",purchase_date\n" + good + ",03/04/2019\n",
       {"--date-order", "mdy"},
       0,
       "",
       field::kPurchaseDate,
       "03/04/19"},
      {"--date-order of no order", kKeys + "\n", {"--date-order", "ymd"}, 2, "--date-order takes dmy"},
      {"semicolons write decimal commas",
       "appellation;producer;vintage;type;country;region;price\n"
       "PAUILLAC;CHATEAU NEW;2000;RED;FRANCE;BORDEAUX;1.234\n",
       {},
       0,
       "\"1.234\" as \"1234\"",
       field::kPrice,
       "1234"},
      {"--decimal-comma",
       kKeys + ",price\n" + good + ",\"1.234,5\"\n",
       {"--decimal-comma"},
       0,
       "",
       field::kPrice,
       "1234.5"},
      {"an amount of two readings",
       kKeys + ",price\n" + good + ",1.234\n",
       {},
       1,
       "\"1.234\" can be read as 1.234 or as 1234; give --decimal-comma"},
      {"an amount of two readings, decimal commas",
       kKeys + ",price\n" + good + ",\"1,234\"\n",
       {"--decimal-comma"},
       1,
       "\"1,234\" can be read as 1.234 or as 1234"},
      {"cents that do not fit",
       kKeys + ",price\n" + good + ",\"$1,234.56\"\n",
       {},
       0,
       "amounts: 1\n    line 2, column 7 (price): \"$1,234.56\" as \"1235 (rounded to whole units)\"",
       field::kPrice,
       "1235"},
      {"--encoding latin1",
       kKeys + ",vendor\n" + good + ",Caf\xE9\n",
       {"--encoding", "latin1"},
       0,
       "in.csv: ISO-8859-1 (latin1), comma-separated",
       field::kVendor,
       "CAF\xC3\x89"},
      {"windows-1252 found",
       kKeys + ",vendor\n" + good + ",Caf\xE9 \x80\n",
       {},
       1,
       "in.csv: windows-1252, comma-separated"},  // the euro sign is no character of the code page
      {"--encoding of no encoding", kKeys + "\n", {"--encoding", "ebcdic"}, 2, "--encoding takes cp1252"},
  };
  // Numbers the sets from SET1 on. The dry-run case expects "SET8:" in its output because it
  // stands eighth in the table, so a case put in before it changes that name.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set for each case keeps the wines of one from becoming duplicates in the next, and
    // leaves exactly one stored wine before the import.
    fresh("SET" + std::to_string(++n));
    dir_.write("in.csv", c.text);
    std::vector<std::string> args = {"import", set(), dir_.file("in.csv")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Output and errors are searched as one text, so a case need not say where its message
    // appears. An empty said is found in any text; those cases rest on the status and the stored
    // value.
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    const auto w = wines();
    if (c.field) {
      // The check guards w[1] below. Being an ASSERT, it ends the whole test when it fails, so the
      // remaining cases are not run.
      ASSERT_GE(w.size(), 2u);
      // The record holds code page 437 bytes, so they are turned into UTF-8 before comparing. The
      // Latin-1 byte E9 of the vendor case thus comes back as the capital C3 89.
      EXPECT_EQ(cp437::to_utf8(w[1][c.field]), c.stored);
    } else if (c.status != 0) {
      EXPECT_EQ(w.size(), 1u);  // nothing of a refused file
    }
  }
}

// An export given back with its numbers restores a set, and a set may hold the same wine twice.
TEST_F(ImportOptionsTest, KeepNumbersTakesTheSetsOwnDuplicatesBack) {
  // base_ is set by hand instead of through fresh(), which would store a wine: --keep-numbers
  // takes only a set that holds none.
  base_ = "EMPTY";
  ASSERT_EQ(run({"create", set(), "--title", "EMPTY"}).status, 0);
  // The two rows differ in nothing but their numbers, 3 and 7, and have no bin, so the second is a
  // duplicate of the first.
  dir_.write("export.csv",
             "number," + kKeys + "\n3,MARGAUX,X,1990,RED,FRANCE,BORDEAUX\n7,MARGAUX,X,1990,RED,FRANCE,BORDEAUX\n");
  // --allow-duplicates is left out on purpose: --keep-numbers has to take the repeated wine by
  // itself.
  const Outcome r = run({"import", set(), dir_.file("export.csv"), "--keep-numbers"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1 wine of the file is in the wine file already or twice in the file, taken all the same:\n"
                       "  line 3: MARGAUX / X / 1990, no bin, line 2\n"),
            std::string::npos)
      << r.out;
  // The set began empty, so both rows were stored.
  EXPECT_EQ(wines().size(), 2u);
}

// Checks that the limit on shown problems does not shorten the problems file: of 57 problems the
// screen keeps 20 and reports the other 37 as a number.
TEST_F(ImportOptionsTest, ProblemsFileHoldsEveryProblemAndTheScreenTheFirstTwenty) {
  std::string text = kKeys + ",price\n";
  // The producer differs from row to row, so no row is a duplicate and the price "ten" gives
  // exactly one problem a row.
  for (int i = 0; i < 57; ++i) text += "PAUILLAC,CHATEAU " + std::to_string(i) + ",2000,RED,FRANCE,BORDEAUX,ten\n";
  dir_.write("bad.csv", text);
  const std::string problems = dir_.file("problems.txt");
  const Outcome r = run({"import", set(), dir_.file("bad.csv"), "--problems", problems});
  EXPECT_EQ(r.status, 1);
  std::istringstream lines(dir_.read("problems.txt"));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.find(dir_.file("bad.csv") + ":" + std::to_string(count + 1) + ": column 7 (price): \"ten\""), 0u)
        << line;
  }
  EXPECT_EQ(count, 57);
  EXPECT_NE(r.err.find("bad.csv: 37 more problems, in " + problems + "\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.csv: 57 problems; nothing was imported; every problem is in " + problems + "\n"),
            std::string::npos)
      << r.err;
  // Without the file the screen says how to get them all.
  const Outcome plain = run({"import", set(), dir_.file("bad.csv")});
  EXPECT_NE(plain.err.find("37 more problems (--problems FILE writes them all)"), std::string::npos) << plain.err;
  // Two refused imports have run by now, and the set still holds just the wine the fixture stored.
  EXPECT_EQ(wines().size(), 1u);
}

// Calls the conversion functions directly, with no set or disk, to pin down readings that the
// import cases touch only in part.
TEST(ValueConventions, AmountsAndDatesAsFilesWriteThem) {
  // With both signs present the last one is the decimal sign under either setting: "1.234,50"
  // gives 1234.5 without decimal_comma too. With one sign the setting decides: "1.234" is 1234
  // with decimal commas and refused without, while "24,95" is read as 24.95 even without them.
  struct Case {
    std::string text;
    bool decimal_comma;
    std::string plain;  // "" when refused or no amount
    bool rounded;
  } const amounts[] = {
      {"24.95", false, "24.95", false},     {"24,95", false, "24.95", false},
      {"1,234", false, "1234", false},      {"1.234", true, "1234", false},
      {"1.234,50", false, "1234.5", false}, {"1,234.50", true, "1234.5", false},
      {"$1,234.56", false, "1235", true},   {"\xE2\x82\xAC 12,5", true, "12.5", false},
      {"999999.5", false, "1000000", true}, {"12 USD", false, "12", false},
      {"1.234", false, "", false},          {"ten", false, "", false},
      {"85.00", false, "85.00", false},     {"1,234.00", false, "1234", false},
  };
  for (const auto& c : amounts) {
    SCOPED_TRACE(c.text);
    std::string problem;
    // With the limit of 6, 1234.5 stays as it is, but 1234.56 has seven characters and becomes
    // 1235, marked as rounded. Dropping the zeros of 1,234.00 loses nothing and is not marked.
    // Rounding 999999.5 up gives 1000000, which is returned although it is longer than the limit.
    const auto a = amount_in_file(c.text, {DateOrder::kUnknown, c.decimal_comma}, 6, problem);
    EXPECT_EQ(a ? a->plain : "", c.plain);
    // A refused amount has no rounded flag to compare.
    if (a) { EXPECT_EQ(a->rounded, c.rounded); }
  }
  // Slashed dates are read month first unless the order says otherwise, so 3/4/19 becomes 04/03/19
  // only with kDayFirst. 15/3/2019 is refused without an order, as 15 is no month. The year keeps
  // the two or four digits it was given.
  struct DateCase {
    std::string text;
    DateOrder order;
    std::string read;  // "" for no date form; "!" for refused
  } const dates[] = {
      {"2019-03-15", DateOrder::kUnknown, "03/15/2019"},
      {"2019-03-15 00:00:00", DateOrder::kUnknown, "03/15/2019"},
      {"2019-03-15T10:20:30", DateOrder::kUnknown, "03/15/2019"},
      {"15.03.2019", DateOrder::kUnknown, "03/15/2019"},
      {"3/4/19", DateOrder::kUnknown, "03/04/19"},
      {"3/4/19", DateOrder::kDayFirst, "04/03/19"},
      {"15/3/2019", DateOrder::kUnknown, "!"},
      {"15/3/2019", DateOrder::kDayFirst, "03/15/2019"},
      {"March 3", DateOrder::kUnknown, ""},
  };
  for (const auto& c : dates) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, since a message left from an earlier one would turn "no date form" into
    // "refused" below.
    std::string problem;
    const auto d = date_in_file(c.text, {c.order, false}, problem);
    // Without a date the message tells the two outcomes apart: "March 3" leaves it empty and gives
    // "", a refused date fills it and gives "!".
    EXPECT_EQ(d ? *d : problem.empty() ? "" : "!", c.read);
  }
  // Decimal 268 is U+010C, bytes C4 8C, and hexadecimal FD is U+00FD, bytes C3 BD. An unknown
  // name, character 0 and a lone ampersand stay as written. The expected literal is split after
  // \x8C because the "e" that follows would otherwise be read as part of the hex escape.
  EXPECT_EQ(decode_html_entities("&#268;ern&#xFD; &amp; Co &bogus; &#0; &"),
            "\xC4\x8C"
            "ern\xC3\xBD & Co &bogus; &#0; &");
}

}  // namespace
}  // namespace corklore::test
