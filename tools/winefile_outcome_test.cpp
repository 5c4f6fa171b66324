// What winefile says of a change, checked against what the disk holds: a failure after the
// commit point leaves the change standing and says so; a change that cannot begin (a
// write-protected file, a journal that cannot be made) writes nothing and says why; journals
// and temporary files left by broken changes are dealt with before anything else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "store/set_lock.h"
#include "testing/fault_injecting_disk.h"
#include "testing/temp_dir.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

const std::string kWines =
    "appellation,producer,vintage,type,country,region\n"
    "BORDEAUX,CHATEAU A,1985,RED,FRANCE,MEDOC\n"
    "CHABLIS,DOMAINE B,1990,WHITE,FRANCE,BURGUNDY\n";

class Outcomes : public testing::Test {
 protected:
  Outcomes() : real_(make_real_disk()) {
    fs::create_directory(set_dir());
    fs::create_directory(backup_dir());
    EXPECT_EQ(run({"create", set(), "--title", "CELLAR"}).status, 0);
    EXPECT_EQ(run({"import", set(), "-"}, kWines).status, 0);
    EXPECT_EQ(run({"info", "add", set(), "--subject", "NOTES", "-"}, "Some notes.\n").status, 0);
    EXPECT_EQ(run({"backup", set(), backup_dir()}).status, 0);
    EXPECT_EQ(run({"import", set(), "-", "--allow-duplicates"}, kWines).status,
              0);  // the set moves on from its backup: the same wines again
  }

  Outcome run(const std::vector<std::string>& args, const std::string& input = "", Disk* disk = nullptr) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, disk ? *disk : *real_, in, out, err, false);
    return {status, out.str(), err.str()};
  }
  std::string set_dir() const { return dir_.path() + "/B"; }
  std::string backup_dir() const { return dir_.path() + "/BACKUP"; }
  std::string set() const { return set_dir() + "/CELLAR"; }
  static std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) {
        all[entry.path().filename().string()] = "(not a file)";
        continue;
      }
      std::ifstream in(entry.path(), std::ios::binary);
      all[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }

  TempDir dir_;
  std::unique_ptr<Disk> real_;
};

// A command of each kind that writes, with its words for a change that stood.
struct WritingCommand {
  const char* name;
  std::vector<std::string> args;  // "SET" and "BACKUP" stand for the set and the backup
  std::string input;
  std::string stood;  // in the standard error once the change stands
};

std::vector<WritingCommand> writing_commands() {
  return {
      {"import", {"import", "SET", "-", "--allow-duplicates"}, kWines, "the wines are stored"},
      {"add",
       {"add", "SET", "--appellation", "RIOJA", "--producer", "MUGA", "--vintage", "2001", "--type", "RED", "--country",
        "SPAIN", "--region", "ALTA"},
       "",
       "the wine is stored"},
      {"info add", {"info", "add", "SET", "--subject", "MORE", "-"}, "More notes.\n", "the section is added"},
      {"restore", {"restore", "BACKUP", "SET", "--force"}, "", "restored to"},
  };
}

std::vector<std::string> with_paths(std::vector<std::string> args, const std::string& set, const std::string& backup) {
  for (std::string& a : args) {
    if (a == "SET") a = set;
    if (a == "BACKUP") a = backup;
  }
  return args;
}

// The last flush of every change is the directory's, after its journal went: past the commit
// point. Failing there, the change stands, and the command says so, exit status 2.
TEST_F(Outcomes, AFailedFlushAfterTheCommitReportsTheChangeAsStanding) {
  for (const WritingCommand& c : writing_commands()) {
    SCOPED_TRACE(c.name);
    const auto args = with_paths(c.args, set(), backup_dir() + "/CELLAR");
    const auto start = files_in(set_dir());

    // The whole command once, to count its directory flushes, and what it leaves.
    FaultInjectingDisk counting(*real_);
    counting.stand_clock_at(1798137000);  // both runs stamp their history entries alike
    ASSERT_EQ(run(args, c.input, &counting).status, 0);
    const long flushes = counting.operations(DiskOp::sync_dir);
    const auto after = files_in(set_dir());
    for (const auto& [name, bytes] : start) std::ofstream(set_dir() + "/" + name, std::ios::binary) << bytes;
    for (const auto& [name, bytes] : after)
      if (!start.count(name)) fs::remove(set_dir() + "/" + name);

    FaultInjectingDisk failing(*real_);
    failing.stand_clock_at(1798137000);
    failing.fail_nth(flushes, DiskOp::sync_dir);
    const Outcome r = run(args, c.input, &failing);
    EXPECT_EQ(r.status, kExitUsage) << r.err;
    EXPECT_NE(r.err.find(c.stood), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the change stands"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nothing was"), std::string::npos) << r.err;
    EXPECT_EQ(files_in(set_dir()), after) << "the disk holds the change";
    EXPECT_EQ(run({"check", set()}).status, 0);
  }
}

// A write-protected file of the set is found before anything is written: every writing
// command is refused with the file's name, leaves no journal, and the set reads as before.
TEST_F(Outcomes, AWriteProtectedFileRefusesEveryChangeBeforeAnythingIsWritten) {
  const std::string protected_file = set_dir() + "/CELLAR.WPO";
  fs::permissions(protected_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto start = files_in(set_dir());
  for (const WritingCommand& c : writing_commands()) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(with_paths(c.args, set(), backup_dir() + "/CELLAR"), c.input);
    EXPECT_EQ(r.status, kExitProblems) << r.err;
    EXPECT_NE(r.err.find("CELLAR.WPO is write-protected"), std::string::npos) << r.err;
    EXPECT_EQ(files_in(set_dir()), start);
  }
  EXPECT_EQ(run({"check", set()}).status, 0);
  EXPECT_NE(run({"export", set()}).out.find("CHATEAU A"), std::string::npos);
  EXPECT_EQ(run({"backup", set(), dir_.path() + "/COPY"}).status, 0);
}

// A journal whose header never reached the disk (its bytes still zeros) guards nothing: the
// next command removes it, says so in a line, and goes on.
TEST_F(Outcomes, AJournalOfZerosIsRemovedWithANotice) {
  const auto start = files_in(set_dir());
  std::ofstream(set_dir() + "/CELLAR.WJ", std::ios::binary) << std::string(4096, '\0');
  const Outcome r = run({"check", set()});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "winefile: CELLAR.WJ, the journal of a change that had written nothing yet, was removed\n");
  EXPECT_EQ(files_in(set_dir()), start);
}

// The journal cannot be made (a directory stands under its name): the change is refused,
// naming what stands there, with nothing written, and no word of a missing disk or an undone
// change.
TEST_F(Outcomes, AChangeWhoseJournalCannotBeMadeSaysSo) {
  fs::create_directory(set_dir() + "/CELLAR.WJ");
  const auto start = files_in(set_dir());
  const Outcome r = run({"import", set(), "-", "--allow-duplicates"}, kWines);
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.err.find("CELLAR.WJ is a directory, not a plain file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("undone"), std::string::npos) << r.err;
  EXPECT_EQ(files_in(set_dir()), start);
}

// Temporary files a broken change left: check names them; the next writer removes them.
TEST_F(Outcomes, LeftoversAreReportedByCheckAndRemovedByTheNextChange) {
  std::ofstream(set_dir() + "/CELLAR.W.part") << "half a copy";
  std::ofstream(set_dir() + "/.CELLAR.WNA.new") << "half a control file";
  std::ofstream(set_dir() + "/OTHER.W.part") << "another set's";
  const Outcome checked = run({"check", set()});
  EXPECT_EQ(checked.status, kExitProblems);
  EXPECT_NE(checked.out.find(".CELLAR.WNA.new is a temporary file"), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find("CELLAR.W.part is a temporary file"), std::string::npos) << checked.out;
  const Outcome imported = run({"import", set(), "-", "--allow-duplicates"}, kWines);
  EXPECT_EQ(imported.status, kExitOk) << imported.err;
  EXPECT_NE(imported.err.find("CELLAR.W.part, a temporary file left by a change cut short, was removed"),
            std::string::npos)
      << imported.err;
  EXPECT_FALSE(fs::exists(set_dir() + "/CELLAR.W.part"));
  EXPECT_FALSE(fs::exists(set_dir() + "/.CELLAR.WNA.new"));
  EXPECT_TRUE(fs::exists(set_dir() + "/OTHER.W.part"));
  EXPECT_EQ(run({"check", set()}).status, kExitOk);
}

// restore makes a missing directory as backup does; a copy refused (the set is held) or one
// that fails removes the directory it made.
TEST_F(Outcomes, CopiesMakeTheirDirectoryAndTakeItAwayWhenTheyDoNotHappen) {
  const std::string fresh = dir_.path() + "/FRESH";
  const Outcome restored = run({"restore", backup_dir() + "/CELLAR", fresh + "/CELLAR"});
  EXPECT_EQ(restored.status, kExitOk) << restored.err;
  EXPECT_EQ(files_in(fresh), files_in(backup_dir()));

  const std::string refused = dir_.path() + "/REFUSED";
  {
    const SetLock held(*real_, set_dir(), "CELLAR", SetUse::kWriting);
    const Outcome r = run({"backup", set(), refused});
    EXPECT_EQ(r.status, kExitProblems) << r.err;
  }
  EXPECT_FALSE(fs::exists(refused));

  const std::string failed = dir_.path() + "/FAILED";
  FaultInjectingDisk failing(*real_);
  failing.fail_nth(2, DiskOp::write);
  const Outcome r = run({"backup", set(), failed}, "", &failing);
  EXPECT_EQ(r.status, kExitUsage) << r.err;
  EXPECT_NE(r.err.find("nothing was backed up"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(failed));
}

}  // namespace
}  // namespace corklore::test
