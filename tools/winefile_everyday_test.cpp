// The everyday commands through the command line as a user types them: add, backup and
// restore, check on damaged bytes, exit statuses, and the help that names every column.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "store/record_layout.h"
#include "store/set_lock.h"
#include "testing/fault_injecting_disk.h"
#include "testing/temp_dir.h"
#include "tools/wine_csv.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

class Everyday : public testing::Test {
 protected:
  Everyday() : disk_(make_real_disk()) {}

  Outcome run(const std::vector<std::string>& args, const std::string& input = "", bool terminal = false,
              Disk* disk = nullptr) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, disk ? *disk : *disk_, in, out, err, terminal);
    return {status, out.str(), err.str()};
  }
  std::string set(const std::string& base = "CELLAR") const { return dir_.path() + "/" + base; }
  void make(const std::string& where) { ASSERT_EQ(run({"create", where, "--title", "CELLAR"}).status, 0); }
  // Every file of a directory, name and bytes.
  static std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      all[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }
  std::string exported(const std::string& where) { return run({"export", where}).out; }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

const std::string kWines =
    "appellation,producer,vintage,type,country,region\n"
    "BORDEAUX,CHATEAU A,1985,RED,FRANCE,MEDOC\n"
    "CHABLIS,DOMAINE B,1990,WHITE,FRANCE,BURGUNDY\n"
    "BAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT\n";

TEST_F(Everyday, HelpNamesEveryColumnWithItsWidthAndFormAndVersionAnswersToV) {
  const Outcome r = run({"--help"});
  ASSERT_EQ(r.status, 0);
  for (int f = 0; f <= kColourCodeField; ++f) {
    const std::string name(kColumnNames[f]);
    const std::string width = f == 0 ? "4" : std::to_string(kFieldWidth[f]);
    std::istringstream lines(r.out);
    std::string line;
    bool found = false;
    while (std::getline(lines, line))
      if (line.starts_with("  " + name + " ")) {
        std::istringstream words(line);
        std::string column, w;
        words >> column >> w;
        EXPECT_EQ(w, width) << name;
        found = true;
      }
    EXPECT_TRUE(found) << name;
  }
  // The codes of the lists are spelled out.
  std::string flowing;  // the text with its line breaks and indents as single blanks
  for (char c : r.out)
    if (c != ' ' && c != '\n') flowing += c;
    else if (!flowing.empty() && flowing.back() != ' ') flowing += ' ';
  for (const char* code : {"1 Very Sweet", "5 Heavy Acid", "7 Brilliant", "6 Golden Brown", "9 ROMANIA", "4 SPARKLING"})
    EXPECT_NE(flowing.find(code), std::string::npos) << code;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(run({"-V"}).out, run({"--version"}).out);
  EXPECT_TRUE(run({"-V"}).out.starts_with("winefile (Corklore) "));
}

TEST_F(Everyday, AddFromOptionsStoresAsTheFormsAndPrintsTheNumber) {
  make(set());
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  Outcome r = run({"add",
                   set(),
                   "--appellation",
                   "c\xC3\xB4te-r\xC3\xB4tie",
                   "--producer=Guigal",
                   "--vintage",
                   "2015",
                   "--type",
                   "red",
                   "--country",
                   "1",
                   "--region",
                   "Rh\xC3\xB4ne",
                   "--purchase-date",
                   "2019-03-15",
                   "--price",
                   "$1,250",
                   "--sweetness",
                   "dry",
                   "--comment1",
                   "Smoky, peppery"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("appellation: \"c\xC3\xB4te-r\xC3\xB4tie\" as \"COTE-ROTIE\""), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("CELLAR: added wine 4\n")) << r.out;
  EXPECT_NE(exported(set()).find("\r\n4,COTE-ROTIE,GUIGAL,2015,RED,FRANCE,RHONE,,03/15/19,1250,,,,,,,,,,5,"),
            std::string::npos);
  EXPECT_EQ(run({"check", set()}).status, 0);

  // Refusals: every bad value named by its option, nothing added.
  const std::string before = exported(set());
  r = run({"add", set(), "--appellation", "1ER CRU", "--producer", "X", "--vintage", "85", "--type", "RED", "--country",
           "FRANCE", "--region", "MEDOC"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "winefile: --appellation: \"1ER CRU\" must begin with a letter A-Z\n"
            "winefile: --vintage: \"85\" must be a four-digit year or NV\n"
            "winefile: nothing was added\n");
  r = run({"add", set(), "--appellation", "A", "--producer", "X", "--vintage", "1990"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("missing: --type, --country, --region"), std::string::npos) << r.err;
  EXPECT_EQ(run({"add", set(), "--colour", "red"}).status, 2);
  EXPECT_EQ(run({"add", set(), "--vintage", "1990", "--vintage", "1991"}).status, 2);
  r = run({"add", set()});  // no options and no terminal to ask on
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("or a terminal to ask for them"), std::string::npos);
  EXPECT_EQ(exported(set()), before);
}

TEST_F(Everyday, AddAsksFieldByFieldOnATerminal) {
  make(set());
  // A refused answer is asked again with the reason; the colour is asked for a sparkling wine.
  const std::string answers =
      "1er cru\nchampagne\nKRUG\n85\nNV\nsparkling\n1\nreims\n\n03/15/2019\n$250\n\n6\nC4\n"
      "\n\n\n\n\n\nsweetish\nDry\n4\nwhite\n";
  Outcome r = run({"add", set()}, answers, true);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_TRUE(
      r.out.starts_with("A new wine for CELLAR: Return leaves a field empty; CTRL-D adds nothing.\n"
                        "  required: a letter, then a letter or a blank (stored in capitals)\n"
                        "  (31 characters)\n"
                        "Appellation: "))
      << r.out;
  EXPECT_NE(r.out.find("  \"1er cru\" must begin with a letter A-Z\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  \"85\" must be a four-digit year or NV\n"), std::string::npos);
  EXPECT_NE(r.out.find("  \"sweetish\" must be a sweetness digit"), std::string::npos);
  EXPECT_NE(r.out.find("  the colour the type does not tell: 1 red, 2 white, 3 rose, or the word\n"
                       "  (1 character)\nColor: "),
            std::string::npos);
  // Every line of help fits the terminal (on a terminal the answer typed after a field's
  // label ends its line; here the next help follows the label directly).
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (const auto label_end = line.find(":   "); line[0] != ' ' && label_end != std::string::npos)
      line = line.substr(label_end + 2);
    EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_TRUE(r.out.ends_with("CELLAR: added wine 1\n")) << r.out;
  const std::string csv = exported(set());
  EXPECT_NE(csv.find("\r\n1,CHAMPAGNE,KRUG,NV,SPARKLING,FRANCE,REIMS,,03/15/19,250,,6,C4,,,,,,,5,"), std::string::npos)
      << csv;
  EXPECT_TRUE(csv.ends_with(",2\r\n")) << csv;  // the colour code of a white wine

  // The input ending half-way adds nothing.
  r = run({"add", set()}, "BORDEAUX\nCHATEAU X\n", true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "winefile: the input ended before the wine was complete; nothing was added\n");
  EXPECT_EQ(exported(set()), csv);
}

// A type Rosé is the type ROSE: its colour is not asked for.
TEST_F(Everyday, AddOnATerminalTakesTheColourOfARose) {
  make(set());
  const Outcome r =
      run({"add", set()}, "tavel\ndomaine x\n2021\nRos\xC3\xA9\nfrance\nrhone\n" + std::string(13, '\n'), true);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Color: "), std::string::npos) << r.out;
  const std::string csv = exported(set());
  EXPECT_NE(csv.find("\r\n1,TAVEL,DOMAINE X,2021,ROSE,FRANCE,RHONE,"), std::string::npos) << csv;
  EXPECT_TRUE(csv.ends_with(",3\r\n")) << csv;
}

TEST_F(Everyday, BackupAndRestoreCopyTheWholeSetByteForByte) {
  make(set());
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  dir_.write("CELLAR.W0", " 2 \r\nGRAPES\r\nMAPS\r\n");
  dir_.write("CELLAR.W1", "Grapes.\r\n");
  dir_.write("CELLAR.W2", "Maps.\r\n");
  dir_.write("OTHER.TXT", "not of the set");
  const auto original = files_in(dir_.path());

  TempDir backups;
  const std::string dest = backups.path() + "/monday";
  Outcome r = run({"backup", set(), dest});
  ASSERT_EQ(r.status, 0) << r.err;
  // The control and record files, the supplement index, its two sections and the history.
  EXPECT_EQ(r.out, "CELLAR: backed up 9 files to " + dest + "\n");
  auto copy = original;
  copy.erase("OTHER.TXT");
  EXPECT_TRUE(files_in(dest) == copy);
  // A second backup over the first only with --force.
  r = run({"backup", set(), dest});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists in " + dest + " already"), std::string::npos) << r.err;
  EXPECT_EQ(run({"backup", set(), dest, "--force"}).status, 0);
  EXPECT_TRUE(files_in(dest) == copy);

  // The set changes: a wine deleted would be, here more wines and a section more.
  ASSERT_EQ(run({"import", set(), "-", "--allow-duplicates"}, kWines).status, 0);
  dir_.write("CELLAR.W3", "More.\r\n");
  r = run({"restore", dest + "/CELLAR", set()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--force replaces it"), std::string::npos) << r.err;
  r = run({"restore", dest + "/CELLAR", set(), "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(files_in(dir_.path()) == original);  // W3 is gone, OTHER.TXT stays

  // Restored under another name into a new directory.
  TempDir elsewhere;
  ASSERT_EQ(run({"restore", dest + "/CELLAR", elsewhere.path() + "/SPARE"}).status, 0);
  EXPECT_EQ(elsewhere.read("SPARE.W"), dir_.read("CELLAR.W"));
  EXPECT_EQ(elsewhere.read("SPARE.W2"), "Maps.\r\n");
  EXPECT_EQ(run({"check", elsewhere.path() + "/SPARE"}).status, 0);

  r = run({"backup", set("NOSUCH"), dest});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("there is no wine file NOSUCH"), std::string::npos);
  EXPECT_EQ(run({"backup", set(), dir_.path()}).status, 1);  // onto itself
}

TEST_F(Everyday, BackupAndRestoreWaitForNoOneAndLeaveNothingHalfMade) {
  make(set());
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  TempDir backups;
  {
    const SetLock held(*disk_, dir_.path(), "CELLAR", SetUse::kWriting);
    const Outcome r = run({"backup", set(), backups.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "winefile: CELLAR is open in another Corklore program\n");
  }
  ASSERT_EQ(run({"backup", set(), backups.path()}).status, 0);
  const auto backup = files_in(backups.path());
  {
    const SetLock held(*disk_, dir_.path(), "CELLAR", SetUse::kWriting);
    EXPECT_EQ(run({"restore", backups.path() + "/CELLAR", set(), "--force"}).status, 1);
  }

  // A disk that fails part-way through a backup over an older one: the older one stays
  // whole and no temporary file is left.
  ASSERT_EQ(run({"import", set(), "-", "--allow-duplicates"}, kWines).status, 0);
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    FaultInjectingDisk failing(*disk_);
    failing.fail_nth(n, DiskOp::write);
    const Outcome r = run({"backup", set(), backups.path(), "--force"}, "", false, &failing);
    if (failing.failures() == 0) {  // every write done: the new copy is in place
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(files_in(backups.path()) != backup);
      EXPECT_GT(n, 6);  // one write at least for each of the six files
      break;
    }
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_TRUE(files_in(backups.path()) == backup);
  }
}

TEST_F(Everyday, CheckShowsDamagedBytesAsTheScreenDoesAndExitsWith1) {
  make(set());
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  std::string inventory = dir_.read("CELLAR.W");
  // A title-setting sequence in a link, a clear-screen in the bin, the byte that is a C1
  // control outside code page 437 in front of an appellation.
  inventory.replace(2, 6, "\x1b]0;X\x07");
  inventory.replace(kHeaderSize + 156, 4, "\x1b[2J");
  inventory.replace(kInventoryRecordSize + kHeaderSize, 2,
                    "\x9b"
                    "1");
  dir_.write("CELLAR.W", inventory);
  const Outcome r = run({"check", set()});
  EXPECT_EQ(r.status, 1);
  for (const char* raw : {"\x1b", "\x07", "\xC2\x9B",
                          "\x9b"
                          "1"})
    EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\xE2\x86\x90]0;X\xE2\x80\xA2"), std::string::npos) << r.out;  // ← ]0;X •
  EXPECT_NE(r.out.find("wine 1, bin: \"\xE2\x86\x90[2J\" holds control characters, which no form can type"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("wine 2, appellation: \"\xC2\xA2"
                       "1ABLIS\" must begin with a letter A-Z"),
            std::string::npos)
      << r.out;  // ¢1ABLIS
}

TEST_F(Everyday, CheckFindsShortRecordFilesAndFieldsTheFormsWouldRefuse) {
  make(set());
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  std::string inventory = dir_.read("CELLAR.W");
  inventory.replace(kHeaderSize + 62, 4, "X990");       // wine 1's vintage
  inventory.replace(kHeaderSize + 31, 9, "chateau a");  // wine 1's producer in small letters
  dir_.write("CELLAR.W", inventory + "12345");          // and a record cut short
  dir_.write("CELLAR.WA", dir_.read("CELLAR.WA").substr(0, kTastingRecordSize + 100));
  const Outcome r = run({"check", set()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("CELLAR: the inventory file CELLAR.W ends 5 bytes into record 4 (records are 274 bytes)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("CELLAR: the tasting file CELLAR.WA ends 100 bytes into record 2 (records are 227 bytes)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("CELLAR: the tasting file CELLAR.WA holds 1 records; the inventory file holds 3 (wines 2 "
                       "to 3 have no tasting record)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("CELLAR: wine 1, vintage: \"X990\" must be a four-digit year or NV\n"), std::string::npos);
  EXPECT_NE(r.out.find("CELLAR: wine 1, producer: \"chateau a\" is not as the forms store it (\"CHATEAU A\"); "
                       "\"winefile rebuild\" mends it\n"),
            std::string::npos);
}

TEST_F(Everyday, EveryFailureExitsNonZero) {
  make(set());
  ASSERT_EQ(run({"import", set(), "-"}, kWines).status, 0);
  // A control file cut after its index switches: export, check and import refuse it.
  const std::string control = dir_.read("CELLAR.WNA");
  dir_.write("CELLAR.WNA", control.substr(0, control.find(" 1 \r\n") + 5));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"export", set()},
                                               {"check", set()},
                                               {"import", set(), "-"},
                                               {"add", set(), "--vintage", "1990"}}) {
    const Outcome r = run(args, kWines);
    EXPECT_NE(r.status, 0) << args[0];
    EXPECT_NE(r.err, "") << args[0];
  }
  dir_.write("CELLAR.WNA", control);
  // Output that cannot be written.
  std::istringstream in;
  std::ostringstream out, err;
  out.setstate(std::ios::badbit);
  EXPECT_EQ(run_winefile({"export", set()}, *disk_, in, out, err), 2);
  EXPECT_NE(err.str().find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace corklore::test
