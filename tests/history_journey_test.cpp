// The history of changes from CRKMAIN's saves and deletes to winefile's history, undelete,
// revert, drink and report drunk: every change kept, every earlier state of a wine given back
// byte for byte as it was stored, and check clean after each.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "index/chains.h"
#include "search/display_preparation.h"
#include "search/edit_cycle.h"
#include "search/record_view.h"
#include "search/search_session.h"
#include "state/app_state.h"
#include "store/change_history.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "testing/crash_disk.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "tools/winefile_cli.h"

namespace corklore::test {
namespace {

constexpr const char* kDir = "/B";
constexpr const char* kSet = "/B/CELLAR";

struct Outcome {
  int status;
  std::string out, err;
};

const std::string kWines =
    "appellation,producer,vintage,type,country,region,quantity,tasting_date,comment1,score1\n"
    "RIOJA,CASA NOVA,1994,RED,SPAIN,ALTA,6,05/01/24,Long finish.,4\n"
    "CHABLIS,DOMAINE B,2019,WHITE,FRANCE,BURGUNDY,3,,,\n"
    "BAROLO,CONTI,2010,RED,ITALY,PIEDMONT,2,11/02/25,Tar and roses.,3\n"
    "MEDOC,CHATEAU A,2005,RED,FRANCE,BORDEAUX,12,,,\n";

class HistoryJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.put_directory(kDir);
    ASSERT_EQ(run({"create", kSet, "--title", "CELLAR"}).status, 0);
    const Outcome r = run({"import", kSet, "-"}, kWines);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  Outcome run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_winefile(args, disk, in, out, err);
    return {status, out.str(), err.str()};
  }
  void expect_clean() {
    const Outcome r = run({"check", kSet});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  // Fields 1..19 and the tasting record of wine n as stored.
  std::string stored_inventory(int n) {
    return disk.files(kDir).at("CELLAR.W").substr((n - 1) * kInventoryRecordSize + kHeaderSize, kInventoryBodySize);
  }
  std::string stored_tasting(int n) {
    return disk.files(kDir).at("CELLAR.WA").substr((n - 1) * kTastingRecordSize, kTastingRecordSize);
  }
  std::uint32_t last_sequence() { return read_history(disk, kDir, "CELLAR").entries.back().sequence; }

  // CRKMAIN with the set open, as start-up leaves it.
  struct Program {
    explicit Program(CrashDisk& disk) : state(console, disk, printer), session(state) {
      state.cellar.files = std::make_unique<WineFileSet>(disk, kDir, "CELLAR");
      state.cellar.control = state.cellar.files->read_control();
      state.cellar.files->open();
      state.cellar.files->load_chain_heads(state.cellar.heads);
      state.cellar.drive_prefix = "B:";
      state.cellar.base_name = "CELLAR";
      state.today = "12/26/26";
    }
    void show(int n) {
      prepare_wine(*state.cellar.files, n, state.wine);
      read_prepared_tasting(*state.cellar.files, state.wine);
    }
    void save(int n, bool new_tasting, const std::function<void(WineRecord&)>& edit) {
      show(n);
      const KeyFields starting = key_fields_of(state.wine);
      edit(state.wine);
      session.tasting_entered_anew = new_tasting;
      ASSERT_TRUE(save_edited_wine(session, starting));
    }
    void remove(int n) {
      show(n);
      script(console, "D");
      ASSERT_TRUE(delete_current_wine(session));
    }
    TestConsole console;
    RecordingPrinter printer;
    AppState state;
    SearchSession session;
  };

  CrashDisk disk;
};

TEST_F(HistoryJourney, CrkmainsChangesAreListedAndGivenBackByteForByte) {
  const std::string wine1 = stored_inventory(1), tasting1 = stored_tasting(1);
  const std::string inventory3 = stored_inventory(3), tasting3 = stored_tasting(3);
  const std::string inventory4 = stored_inventory(4);
  {
    Program crkmain(disk);
    crkmain.remove(1);
    crkmain.save(3, /*new_tasting=*/true, [](WineRecord& w) {
      w[field::kTastingDate] = "12/26/26";
      w[field::kComment1] = "";
      w[field::kFirstScore] = "2";
    });
    crkmain.save(4, false, [](WineRecord& w) { w[field::kProducer] = "ABBAYE"; });
  }
  const std::uint32_t deleted = last_sequence() - 2, replaced = last_sequence() - 1, refiled = last_sequence();
  expect_clean();

  Outcome r = run({"history", kSet});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines_in_order = {
      "CRKMAIN save  re-file  wine 4  (today 12/26/26)\n    producer: \"CHATEAU A\" \u2192 \"ABBAYE\"\n",
      "CRKMAIN save  tasting replaced  wine 3  (today 12/26/26)\n    tasting_date: \"11/02/25\" \u2192 \"12/26/26\"\n",
      "    comment1: \"Tar and roses.\" \u2192 \"\"\n",
      "CRKMAIN delete  delete  wine 1  (today 12/26/26)\n    deleted: RIOJA, CASA NOVA, 1994\n",
  };
  std::size_t at = 0;
  for (const std::string& line : lines_in_order) {
    const std::size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n---\n" << r.out;
    at = found;
  }

  r = run({"undelete", kSet, "1", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  producer: \"CASA NOVA\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nothing was written (--dry-run)"), std::string::npos);
  r = run({"undelete", kSet, "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CELLAR: wine 1, deleted by #" + std::to_string(deleted) + ", is back as wine 1\n");
  EXPECT_EQ(stored_inventory(1), wine1);
  EXPECT_EQ(stored_tasting(1), tasting1);
  EXPECT_EQ(disk.files(kDir).at("CELLAR.WAV").substr(0, 2), std::string(2, '\0')) << "taken off the free-number stack";
  expect_clean();

  r = run({"revert", kSet, "3", "--to", std::to_string(replaced)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored_tasting(3), tasting3);
  EXPECT_EQ(stored_inventory(3), inventory3);
  r = run({"revert", kSet, "4", "--to", std::to_string(refiled)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("filed again in the indexes"), std::string::npos) << r.out;
  EXPECT_EQ(stored_inventory(4), inventory4);
  expect_clean();

  // A revert is a change of its own: undone in turn, the new tasting is back.
  const std::string reverted = std::to_string(last_sequence() - 1);
  r = run({"revert", kSet, "3", "--to", reverted});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored_tasting(3).substr(0, 8), "12/26/26");

  // The whole story of wine 3, every tasting included.
  r = run({"history", kSet, "3"});
  EXPECT_NE(r.out.find("Tastings of wine 3, oldest first:\n  11/02/25  scores 3 - - -  Tar and roses.\n"
                       "  12/26/26  scores 2 - - -\n"),
            std::string::npos)
      << r.out;
  expect_clean();
}

TEST_F(HistoryJourney, UndeleteTakesTheNextFreeNumberWhenItsOwnIsTaken) {
  {
    Program crkmain(disk);
    crkmain.remove(2);
  }
  const Outcome add = run({"add", kSet, "--appellation", "TAVEL", "--producer", "X", "--vintage", "2020", "--type",
                           "ROSE", "--country", "FRANCE", "--region", "RHONE"});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_NE(add.out.find("added wine 2"), std::string::npos) << add.out;
  const Outcome added = run({"history", kSet, "2"});
  EXPECT_NE(added.out.find("winefile add  add  wine 2"), std::string::npos) << added.out;
  Outcome r = run({"undelete", kSet, "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("is back as wine 5 (number 2 is taken by another wine)"), std::string::npos) << r.out;
  expect_clean();
  r = run({"undelete", kSet, "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("was brought back as wine 5"), std::string::npos) << r.err;
}

TEST_F(HistoryJourney, RefusalsNameTheirReasonAndChangeNothing) {
  {
    Program crkmain(disk);
    crkmain.save(2, false, [](WineRecord& w) { w[field::kBin] = "C9"; });
  }
  // A quantity that is no number, and one that is empty, written as an old program might.
  CrashDisk::Files files = disk.files(kDir);
  const std::size_t quantity = kHeaderSize + 31 + 31 + 4 + 9 + 10 + 20 + 27 + 8 + 6 + 6;
  files.at("CELLAR.W").replace(2 * kInventoryRecordSize + quantity, 4, "ABC ");
  files.at("CELLAR.W").replace(3 * kInventoryRecordSize + quantity, 4, "\\   ");
  disk.put_directory(kDir, files);
  const std::string edit = std::to_string(last_sequence());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"drink", kSet, "2", "--bottles", "4"},
       1,
       "winefile: wine 2 has 3 bottles; 4 cannot be drunk; nothing was changed\n"},
      {{"drink", kSet, "3"},
       1,
       "winefile: wine 3's quantity \"ABC\" is not a number of bottles; nothing was changed\n"},
      {{"drink", kSet, "4"},
       1,
       "winefile: wine 4 has no quantity stored, so no bottle can be taken from it; nothing was changed\n"},
      {{"drink", kSet, "9"}, 1, "winefile: there is no wine 9 in CELLAR; nothing was changed\n"},
      {{"drink", kSet, "1", "--bottles", "0"}, 2, "winefile: --bottles takes a number from 1 to 9999, not \"0\"\n"},
      {{"drink", kSet, "1", "--date", "02/30/26"},
       2,
       "winefile: --date takes a day as MM/DD/YY or YYYY-MM-DD, not \"02/30/26\"\n"},
      {{"undelete", kSet, "1"}, 1, "winefile: the history of CELLAR holds no delete of wine 1; nothing was changed\n"},
      {{"revert", kSet, "2", "--to", "999"},
       1,
       "winefile: the history of CELLAR holds no entry 999; nothing was changed\n"},
      {{"revert", kSet, "1", "--to", edit},
       1,
       "winefile: entry " + edit + " is a change of wine 2, not of wine 1; nothing was changed\n"},
      {{"revert", kSet, "2", "--to", "2"},
       1,
       "winefile: wine 2 had no record before entry 2, the import that made it; nothing was changed\n"},
      {{"revert", kSet, "2"}, 2, "winefile: revert needs --to SEQ, the entry of the history to go back before\n"},
  };
  const CrashDisk::Files before = disk.files(kDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    EXPECT_EQ(disk.files(kDir), before);
  }
}

TEST_F(HistoryJourney, DrinkAndReportDrunkAgreeWithTheBottlesCountedByHand) {
  const std::vector<std::vector<std::string>> drinks = {
      {"1", "--bottles", "2", "--date", "11/05/26", "--note", "birthday"},
      {"2", "--date", "2026-11-20"},
      {"3", "--bottles", "2", "--date", "12/01/26"},
      {"1", "--date", "12/24/25"},
  };
  for (const auto& d : drinks) {
    std::vector<std::string> args = {"drink", kSet};
    args.insert(args.end(), d.begin(), d.end());
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const Outcome none_left = run({"drink", kSet, "3"});
  EXPECT_EQ(none_left.status, 1);
  EXPECT_TRUE(none_left.err.starts_with("winefile: wine 3 has 0 bottles; 1 cannot be drunk")) << none_left.err;
  Outcome r = run({"report", "drunk", kSet, "--year", "2026"});
  EXPECT_EQ(r.out,
            "CELLAR: bottles drunk in 2026, by month\n"
            "\n"
            "November 2026: 3 bottles\n"
            "  11/05/26  wine 1  2 bottles  RIOJA, CASA NOVA, 1994 (birthday)\n"
            "  11/20/26  wine 2  1 bottle  CHABLIS, DOMAINE B, 2019\n"
            "  by type: RED 2, WHITE 1\n"
            "  by country: SPAIN 2, FRANCE 1\n"
            "\n"
            "December 2026: 2 bottles\n"
            "  12/01/26  wine 3  2 bottles  BAROLO, CONTI, 2010\n"
            "  by type: RED 2\n"
            "  by country: ITALY 2\n"
            "\n"
            "In all: 5 bottles\n"
            "  by type: RED 4, WHITE 1\n"
            "  by country: ITALY 2, SPAIN 2, FRANCE 1\n");
  r = run({"report", "drunk", kSet});
  EXPECT_TRUE(r.out.starts_with("CELLAR: bottles drunk, by month\n\nDecember 2025: 1 bottle\n")) << r.out;
  EXPECT_NE(r.out.find("In all: 6 bottles\n"), std::string::npos) << r.out;
  // Wine 1: 6 bottles, 3 drunk.
  EXPECT_EQ(stored_inventory(1).substr(31 + 31 + 4 + 9 + 10 + 20 + 27 + 8 + 6 + 6, 4), "3   ");
  expect_clean();
}

TEST_F(HistoryJourney, PruneDropsTheOlderEntriesAndADamagedHistoryIsToldWithoutRefusingTheSet) {
  Outcome r = run({"history", kSet, "--prune-before", "12/20/26"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("nothing was changed"), std::string::npos) << r.out;

  // A byte of the second entry damaged: check tells it, the rest is read, changes go on.
  CrashDisk::Files files = disk.files(kDir);
  files.at("CELLAR.WH")[16 + 66 + 30] ^= 0x01;
  disk.put_directory(kDir, files);
  r = run({"check", kSet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("CELLAR: the history CELLAR.WH is damaged at byte 82: 66 bytes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("entry #3: follows #1; the entries between are missing"), std::string::npos) << r.out;
  EXPECT_EQ(run({"drink", kSet, "4"}).status, 0);
  r = run({"history", kSet});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("CELLAR: 4 changes, newest first")) << r.out;
  EXPECT_NE(r.err.find("is damaged at byte 82"), std::string::npos) << r.err;

  r = run({"history", kSet, "--prune-before", "2026-12-28"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "CELLAR: 4 entries older than 12/28/26 dropped, 0 kept; the history is 16 bytes (it was 586)\n"
            "CELLAR: 66 damaged bytes dropped with them\n");
  expect_clean();
  r = run({"history", kSet, "--format", "json"});
  EXPECT_EQ(r.out, "[]\n");
}

}  // namespace
}  // namespace corklore::test
