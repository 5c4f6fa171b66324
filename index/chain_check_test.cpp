/*
 * Builds real wine file sets in a temporary directory, damages chosen bytes and checks that
 * check_wine_file names the damage. create() lays down an empty set, add() and remove() change it
 * through the linking code, and patch() and the set_ helpers write behind its back. check() closes
 * the set before it is examined, so a test that goes on adding wines has to open it and load the
 * heads again.
 */
#include "index/chain_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "base/little_endian.h"
#include "index/chains.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"

namespace corklore::test {
namespace {

// A real wine file set "TEST" in a fresh directory, filled through the index's own linking.
class ChainCheckTest : public testing::Test {
 public:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
    // name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "chaincheck-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir_ = pattern;
    disk_ = make_real_disk();
    files_ = std::make_unique<WineFileSet>(*disk_, dir_, "TEST");
    control_.title = "TEST";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The set with no wines: control file, 413 zero chain heads, an empty free stack.
  void create() {
    files_->write_control(control_);
    files_->open();
    // Writing the entries up to the last gives the head file its full 413 records, or
    // ShortChainHeadFile would be reported.
    for (int e = 1; e <= kChainHeadRecords; ++e) files_->set_chain_head(heads_, e, 0);
    // Two zero bytes are a top of 0. patch() does not create files, so this must follow open().
    patch(".WAV", 0, std::string(2, '\0'));
  }

  int add(std::string appellation, std::string producer, std::string vintage = "1985", std::string type = "RED",
          std::string country = "FRANCE", std::string region = "BORDEAUX") {
    const int n = files_->inventory_record_count() + 1;
    WineRecord w;
    w[1] = appellation, w[2] = producer, w[3] = vintage, w[4] = type, w[5] = country, w[6] = region;
    w[42] = "1";
    files_->write_whole_wine(n, w, true);
    link_wine(*files_, heads_, control_, n, w);
    heads_.entry[kWineCountEntry]++;
    heads_.entry[kHighestNumberEntry] = static_cast<std::int16_t>(n);
    files_->write_counters(heads_);
    return n;
  }

  void remove(int n) {
    WineRecord w;
    files_->read_wine(n, w);
    // Keys and links are saved before the header is cleared, because unlink_wine is given the old
    // neighbours and the record on disk then holds zero links.
    const KeyFields keys = key_fields_of(w);
    const WineLinks links = WineLinks::of(w);
    WineRecord erased = w;
    erased.status = 0;
    erased.next = erased.prev = {};
    files_->write_header(n, erased);
    unlink_wine(*files_, heads_, control_, n, keys, links);
    files_->push_freed_number(heads_, n);
  }

  // Overwrites bytes of a file of the set at a byte offset.
  void patch(const std::string& suffix, long offset, const std::string& bytes) {
    // Opening for input as well as output keeps the rest of the file; output alone would empty it.
    std::fstream f(dir_ + "/TEST" + suffix, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static long inventory_offset(int n) { return static_cast<long>(kInventoryRecordSize) * (n - 1); }
  // Left-pads to the four digits of a link: 7 gives "0007", 900 gives "0900". Values above 9999
  // would lose their leading digits.
  static std::string four(int v) {
    std::string s = "0000" + std::to_string(v);
    return s.substr(s.size() - 4);
  }
  // The next (or previous) link of wine n in index k.
  void set_next(int n, int k, int v) { patch(".W", inventory_offset(n) + 1 + 8 * (k - 1), four(v)); }
  // A header is the status digit, then a next and a previous link per index, four digits each:
  // index 2 has next at byte 9 and previous at byte 13.
  void set_prev(int n, int k, int v) { patch(".W", inventory_offset(n) + 5 + 8 * (k - 1), four(v)); }
  void set_head(int entry, int v) { patch(".WPO", 2L * (entry - 1), little_endian::int16_bytes(v)); }

  std::vector<ChainProblem> check() {
    files_->close();
    return check_wine_file(*disk_, dir_, "TEST");
  }

  std::string dir_;
  std::unique_ptr<Disk> disk_;
  std::unique_ptr<WineFileSet> files_;
  ControlSettings control_;
  ChainHeads heads_;
};

// -1 stands for "any", since 0 is a real value for both index and wine.
bool has(const std::vector<ChainProblem>& problems, ChainProblemKind kind, int index = -1, int wine = -1) {
  for (const auto& p : problems)
    if (p.kind == kind && (index < 0 || p.index == index) && (wine < 0 || p.wine == wine)) return true;
  return false;
}

TEST_F(ChainCheckTest, SoundSetsPass) {
  create();
  EXPECT_EQ(describe(check()), "");
  files_->open();
  files_->load_chain_heads(heads_);
  // Ties, heads, tails, several buckets of every index, and deletions that free numbers.
  add("BORDEAUX", "CHATEAU B");
  add("BORDEAUX", "CHATEAU A");
  add("BORDEAUX", "CHATEAU A");
  add("BOURGOGNE", "DOMAINE X", "NV", "WHITE");
  add("BAROLO", "AZIENDA Y", "2029", "RED", "ITALY", "PIEDMONT");
  add("CHABLIS", "DOMAINE X", "1930", "WHITE");
  // "B" shares bucket 6 with BAROLO, as a lone letter starts at its letter's first bucket. The
  // vintages 1930, 1931, 2028, 2029 and NV cover the edges of the Vintage index.
  add("B", "B", "1931", "OTHER", "CHILE", "MAIPO");
  add("BORDEAUX", "CHATEAU C");
  remove(3);
  remove(8);  // the highest number
  add("Z", "Z Z", "2028", "ROSE", "SPAIN", "RIOJA");
  EXPECT_EQ(describe(check()), "");
}

TEST_F(ChainCheckTest, IndexesThatAreOffAreNotLookedAt) {
  control_.index_on = {0, 1, 0, 1, 0};
  create();
  add("BORDEAUX", "CHATEAU B");
  add("BORDEAUX", "CHATEAU A");
  set_next(1, 2, 1);  // nonsense in the Producer and Vintage links
  set_prev(2, 2, 7);
  set_next(2, 4, 900);
  EXPECT_EQ(describe(check()), "");
}

// One way to break a sound set, with the problem it must cause; index and wine are what that
// problem has to carry, 0 where none applies.
struct Damage {
  const char* name;
  std::function<void(ChainCheckTest&)> apply;
  ChainProblemKind kind;
  int index;
  int wine;
};

// Some damages are tuned to hit one rule. BRUT keeps wine 1 in bucket 8, since R and O share group
// 2, but now wine 3 sorts before it. A head of 3 in bucket 9 reaches a wine that bucket 8 has
// already claimed.
TEST_F(ChainCheckTest, FindsDamage) {
  // Chain of bucket 8 (appellation BO..): wine 2 (CHATEAU A), wine 1 (CHATEAU B), wine 3
  // (CHATEAU C). Wine 4 is alone in bucket 66 (NA..).
  const Damage damages[] = {
      {"broken previous link", [](ChainCheckTest& t) { t.set_prev(1, 1, 3); }, ChainProblemKind::WrongPrevious, 1, 1},
      {"cycle", [](ChainCheckTest& t) { t.set_next(3, 1, 2); }, ChainProblemKind::Cycle, 1, 2},
      {"wine out of order", [](ChainCheckTest& t) { t.patch(".W", inventory_offset(1) + 33, "BRUT    "); },
       ChainProblemKind::OutOfOrder, 1, 3},
      {"wrong count", [](ChainCheckTest& t) { t.set_head(kWineCountEntry, 5); }, ChainProblemKind::WrongWineCount, 0,
       0},
      {"highest number too low", [](ChainCheckTest& t) { t.set_head(kHighestNumberEntry, 3); },
       ChainProblemKind::WrongHighestNumber, 0, 4},
      {"highest number beyond the file", [](ChainCheckTest& t) { t.set_head(kHighestNumberEntry, 7); },
       ChainProblemKind::WrongHighestNumber, 0, 7},
      {"link outside the file", [](ChainCheckTest& t) { t.set_next(3, 1, 900); }, ChainProblemKind::LinkOutsideFile, 1,
       3},
      {"head outside the file", [](ChainCheckTest& t) { t.set_head(8, 900); }, ChainProblemKind::HeadOutsideFile, 1,
       900},
      {"wine in no chain", [](ChainCheckTest& t) { t.set_head(66, 0); }, ChainProblemKind::NotInIndex, 1, 4},
      {"wine in two chains", [](ChainCheckTest& t) { t.set_head(9, 3); }, ChainProblemKind::InTwoChains, 1, 3},
      {"erased wine in a chain", [](ChainCheckTest& t) { t.patch(".W", inventory_offset(1), "0"); },
       ChainProblemKind::MemberNotWine, 1, 1},
      {"wine in the wrong bucket", [](ChainCheckTest& t) { t.patch(".W", inventory_offset(4) + 95, "1999"); },
       ChainProblemKind::WrongBucket, 4, 4},
      {"letters in a link", [](ChainCheckTest& t) { t.patch(".W", inventory_offset(2) + 10, "00X1"); },
       ChainProblemKind::BadHeader, 0, 2},
      {"status digit other than 0 or 1", [](ChainCheckTest& t) { t.patch(".W", inventory_offset(2), "7"); },
       ChainProblemKind::BadHeader, 0, 2},
      {"free number that still holds a wine",
       [](ChainCheckTest& t) { t.patch(".WAV", 0, std::string("\x02\x00\x02\x00", 4)); },
       ChainProblemKind::FreeEntryNotErased, 0, 2},
      {"free number outside the file",
       [](ChainCheckTest& t) { t.patch(".WAV", 0, std::string("\x02\x00\x63\x00", 4)); },
       ChainProblemKind::FreeEntryOutsideFile, 0, 99},
      {"free stack top outside its file", [](ChainCheckTest& t) { t.patch(".WAV", 0, std::string("\x05\x00", 2)); },
       ChainProblemKind::FreeStackTop, 0, 0},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    // The framework prepares the fixture once per test, so a fresh directory for each damage has
    // to be made by hand. create() then sets the chain heads to 0, as SetUp does not touch heads_.
    TearDown();
    SetUp();
    create();
    add("BORDEAUX", "CHATEAU B");
    add("BORDEAUX", "CHATEAU A");
    add("BORDEAUX", "CHATEAU C");
    add("NAPA VALLEY", "NAPA HILLS", "1990", "RED", "USA", "CALIFORNIA");
    // Proves the set sound first, so a problem found later comes from the damage, and closes the
    // files before they are patched.
    ASSERT_EQ(describe(check()), "");
    d.apply(*this);
    const auto problems = check();
    // Looks for the expected problem among others: a head of 900 in bucket 8, say, also leaves
    // wines 1 to 3 in no chain.
    EXPECT_TRUE(has(problems, d.kind, d.index, d.wine)) << describe(problems);
  }
}

TEST_F(ChainCheckTest, RepeatedFreeNumbersAreFound) {
  create();
  add("BORDEAUX", "CHATEAU B");
  add("BORDEAUX", "CHATEAU A");
  remove(1);
  EXPECT_EQ(describe(check()), "");
  // The top is record 3, and records 2 and 3 both hold number 1. Six bytes make three records, so
  // the top itself is valid.
  patch(".WAV", 0, std::string("\x03\x00\x01\x00\x01\x00", 6));
  EXPECT_TRUE(has(check(), ChainProblemKind::FreeEntryRepeated, 0, 1));
}

TEST_F(ChainCheckTest, MessagesSayWhereToLook) {
  create();
  add("BORDEAUX", "CHATEAU B");
  add("BORDEAUX", "CHATEAU A");
  set_prev(1, 1, 0);
  set_head(kWineCountEntry, 3);
  // The exact text also fixes the order, chains before counters, and rules out further problems.
  EXPECT_EQ(describe(check()),
            "Appellation/Varietal index, bucket 8: wine 1's previous link is 0; the wine ahead of it is 2\n"
            "the chain-head file counts 3 wines; the inventory file holds 2\n");
}

TEST_F(ChainCheckTest, MissingFilesAreReportedNotCreated) {
  create();
  files_->close();
  std::filesystem::remove(dir_ + "/TEST.WA");
  std::filesystem::remove(dir_ + "/TEST.WPO");
  const auto problems = check_wine_file(*disk_, dir_, "TEST");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].message, "the file TEST.WA is missing");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/TEST.WA"));
}

TEST_F(ChainCheckTest, ShortChainHeadFile) {
  create();
  files_->close();
  // 100 bytes are 50 records of two bytes, short of 413.
  std::filesystem::resize_file(dir_ + "/TEST.WPO", 100);
  EXPECT_TRUE(has(check_wine_file(*disk_, dir_, "TEST"), ChainProblemKind::ShortChainHeadFile));
}

// create() is not called, so read_control throws before missing files are looked for.
TEST_F(ChainCheckTest, NoControlFileIsADiskError) { EXPECT_THROW(check_wine_file(*disk_, dir_, "TEST"), DiskError); }

}  // namespace
}  // namespace corklore::test
