// A set from someone else beside your own: a friend's set copied with its links kept, whose
// files lead into yours, or whose journal names your files, never changes a byte of yours; a
// backup is restored only whole and sound, and never written to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "store/journal.h"
#include "store/wine_file_set.h"
#include "testing/temp_dir.h"
#include "testing/winefile_run.h"

namespace corklore::test {
namespace {

using Outcome = WinefileOutcome;

namespace fs = std::filesystem;


const std::string kWines =
    "appellation,producer,vintage,type,country,region\n"
    "BORDEAUX,CHATEAU A,1985,RED,FRANCE,MEDOC\n"
    "CHABLIS,DOMAINE B,1990,WHITE,FRANCE,BURGUNDY\n"
    "BAROLO,CONTI,1997,RED,ITALY,PIEDMONT\n";

using Files = std::map<std::string, std::string>;

class LinkedSet : public testing::Test {
 protected:
  LinkedSet() : disk_(make_real_disk()) {}

  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    return run_winefile_on(*disk_, args, input);
  }
  void make(const std::string& dir, const std::string& base, const std::string& wines = kWines) {
    const std::string set = dir + "/" + base;
    ASSERT_EQ(run({"create", set, "--title", base}).status, 0);
    ASSERT_EQ(run({"import", set, "-"}, wines).status, 0);
  }
  // Every plain file of a directory and what it holds; links by what they say.
  static Files files_in(const std::string& dir) {
    Files all;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_symlink()) {
        all[name] = "-> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        all[name] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return all;
  }
  // The journal a change to wine 1 of `base` leaves when it is cut short.
  std::string interrupted_journal(const std::string& dir, const std::string& base) {
    std::string journal;
    {
      WineFileSet files(*disk_, dir, base);
      files.open();
      WineRecord w;
      files.read_wine(1, w);
      w[field::kVendor] = "SOMEWHERE ELSE";
      files.write_whole_wine(1, w, false);
      std::ifstream in(dir + "/" + base + ".WJ", std::ios::binary);
      journal.assign(std::istreambuf_iterator<char>(in), {});
    }
    return journal;
  }

  TempDir drive_;
  std::unique_ptr<Disk> disk_;
};

// FRIEND.W a link to MYCELLAR.W, with and without FRIEND's journal of a change that found
// FRIEND.W empty: every command refuses FRIEND naming the link, and MYCELLAR stays as it was.
TEST_F(LinkedSet, AFriendsSetLinkedIntoYoursIsRefusedByEveryCommandAndYoursStaysAsItWas) {
  for (const bool with_journal : {false, true}) {
    SCOPED_TRACE(with_journal ? "with FRIEND.WJ" : "without a journal");
    TempDir drive, out;
    make(drive.path(), "MYCELLAR");
    make(drive.path(), "FRIEND", "appellation,producer,vintage,type,country,region\n");
    if (with_journal) {
      // A wine written over an empty FRIEND.W, and cut short: undone, FRIEND.W is empty again.
      const std::string journal = interrupted_journal(drive.path(), "FRIEND");
      drive.write("FRIEND.WJ", journal);
    }
    fs::remove(drive.file("FRIEND.W"));
    fs::create_symlink("MYCELLAR.W", drive.file("FRIEND.W"));
    const Files before = files_in(drive.path());
    const std::string friend_set = drive.path() + "/FRIEND";
    const std::vector<std::vector<std::string>> commands = {
        {"check", friend_set},
        {"export", friend_set},
        {"import", friend_set, "-"},
        {"add", friend_set, "--appellation", "X", "--producer", "Y", "--vintage", "1990", "--type", "RED", "--country",
         "FRANCE", "--region", "Z"},
        {"rebuild", friend_set},
        {"info", friend_set},
        {"info", "add", friend_set, "--subject", "NOTES", "-"},
        {"backup", friend_set, out.path() + "/B"},
        {"restore", drive.path() + "/MYCELLAR", friend_set, "--force"},
        {"report", "ready", friend_set},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(command[0] + " " + command[1]);
      const Outcome r = run(command, kWines);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("FRIEND.W links to MYCELLAR.W, a file of the wine file MYCELLAR"), std::string::npos)
          << r.err;
      EXPECT_EQ(files_in(drive.path()), before);
    }
    EXPECT_FALSE(fs::exists(out.path() + "/B"));
  }
}

// A journal beside FRIEND that names MYCELLAR's files (no link anywhere): never applied.
TEST_F(LinkedSet, AJournalNamingAnotherSetsFileIsNeverApplied) {
  make(drive_.path(), "MYCELLAR");
  make(drive_.path(), "FRIEND");
  std::string journal;
  {
    TempDir scratch;
    make(scratch.path(), "MYCELLAR");
    journal = interrupted_journal(scratch.path(), "MYCELLAR");
  }
  drive_.write("FRIEND.WJ", journal);
  const Files before = files_in(drive_.path());
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"check", drive_.path() + "/FRIEND"}, {"import", drive_.path() + "/FRIEND", "-"}}) {
    const Outcome r = run(command, kWines);
    EXPECT_NE(r.status, 0) << command[0];
    EXPECT_NE(r.err.find("it names MYCELLAR."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("which is no file of the wine file FRIEND"), std::string::npos) << r.err;
    EXPECT_EQ(files_in(drive_.path()), before) << command[0];
  }
}

// A backup that is not whole and sound is refused before the target is touched, and the backup
// is read without a byte written to it (no file made in it, no change in it undone).
TEST_F(LinkedSet, RestoreRefusesABackupThatIsNotWholeAndSoundAndWritesNothing) {
  struct Case {
    std::string what;
    std::function<void(const TempDir& backup)> damage;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"only the control file",
       [](const TempDir& b) {
         for (const char* s : {".W", ".WA", ".WPO", ".WAV", ".W0"}) fs::remove(b.file(std::string("CELLAR") + s));
       },
       "the backup CELLAR in BACKUP is not sound: the file CELLAR.W is missing (and 3 more)"},
      {"the control file in two cases",
       [](const TempDir& b) { fs::copy_file(b.file("CELLAR.WNA"), b.file("cellar.wna")); },
       "the backup CELLAR in BACKUP holds both CELLAR.WNA and cellar.wna; a wine file has one file of each name"},
      {"an interrupted change", [](const TempDir& b) { b.write("CELLAR.WJ", b.read("CELLAR.W")); },
       "the backup CELLAR in BACKUP holds an interrupted change (CELLAR.WJ); \"winefile check BACKUP/CELLAR\" undoes "
       "it"},
      {"a short chain-head file", [](const TempDir& b) { b.write("CELLAR.WPO", b.read("CELLAR.WPO").substr(0, 100)); },
       "the backup CELLAR in BACKUP is not sound: "},
      {"a link into another set",
       [](const TempDir& b) {
         b.write("OTHER.WAV", b.read("CELLAR.WAV"));
         fs::remove(b.file("CELLAR.WAV"));
         fs::create_symlink("OTHER.WAV", b.file("CELLAR.WAV"));
       },
       "CELLAR.WAV links to OTHER.WAV, a file of the wine file OTHER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir drive, backup;
    make(drive.path(), "CELLAR");
    ASSERT_EQ(run({"backup", drive.path() + "/CELLAR", backup.path(), "--force"}).status, 0);
    ASSERT_EQ(run({"import", drive.path() + "/CELLAR", "-", "--allow-duplicates"}, kWines).status,
              0);  // the target moves on
    c.damage(backup);
    const Files target = files_in(drive.path()), kept = files_in(backup.path());
    const Outcome r = run({"restore", backup.path() + "/CELLAR", drive.path() + "/CELLAR", "--force"});
    EXPECT_EQ(r.status, 1) << r.err;
    std::string refused = c.refused;
    for (std::size_t at; (at = refused.find("BACKUP")) != std::string::npos;) refused.replace(at, 6, backup.path());
    EXPECT_NE(r.err.find(refused), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(files_in(drive.path()), target);
    EXPECT_EQ(files_in(backup.path()), kept);
  }
}

TEST_F(LinkedSet, ASoundBackupIsRestoredAndStaysAsItWas) {
  TempDir backup;
  make(drive_.path(), "CELLAR");
  ASSERT_EQ(run({"backup", drive_.path() + "/CELLAR", backup.path(), "--force"}).status, 0);
  const Files kept = files_in(backup.path());
  ASSERT_EQ(run({"import", drive_.path() + "/CELLAR", "-", "--allow-duplicates"}, kWines).status, 0);
  const Outcome r = run({"restore", backup.path() + "/CELLAR", drive_.path() + "/CELLAR", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in(backup.path()), kept);
  EXPECT_EQ(files_in(drive_.path()), kept);
}

// backup and info, finding an interrupted change in the set they read, undo it first and say so.
TEST_F(LinkedSet, BackupAndInfoSayWhenTheyUndoAnInterruptedChange) {
  for (const char* command : {"backup", "info"}) {
    SCOPED_TRACE(command);
    TempDir drive, backup;
    make(drive.path(), "CELLAR");
    const std::string inventory = drive.read("CELLAR.W");
    drive.write("CELLAR.WJ", interrupted_journal(drive.path(), "CELLAR"));
    const std::string set = drive.path() + "/CELLAR";
    const Outcome r = std::string(command) == "backup" ? run({"backup", set, backup.path(), "--force"})
                                                       : run({"info", set});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("winefile: an interrupted change to CELLAR was undone"), std::string::npos) << r.err;
    EXPECT_EQ(drive.read("CELLAR.W"), inventory);
    EXPECT_FALSE(fs::exists(drive.file("CELLAR.WJ")));
  }
}

}  // namespace
}  // namespace corklore::test
