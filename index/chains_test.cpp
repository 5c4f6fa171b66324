/*
 * Drives linking and unlinking against real wine files in a temporary cellar, then compares the
 * chains, the stored bytes and the neighbours' links with what the sort order demands. Wines in a
 * fresh cellar are numbered from 1 in the order they are added, and several tests rely on that.
 * Many tests finish with the whole-file checker, which looks beyond the chain a test inspects.
 * Deleting and re-filing are spelled out step by step, since the order of erasing, unlinking,
 * writing and linking belongs to the caller.
 */
#include "index/chains.h"

#include <gtest/gtest.h>

#include "index/buckets.h"
#include "testing/cellar_fixture.h"
#include "index/chain_check.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

// Buckets used below: appellation MEDOC (M=13, E -> group 1) is bucket 61; producer CHATEAU ...
// (C, H -> group 2) is 142; RED FRANCE 261; 1985 -> 366.
constexpr int kMedocBucket = 61, kChateauBucket = 142, kRedFrance = 261, k1985 = 366;

class ChainsTest : public ::testing::Test {
 protected:
  CellarFixture cellar;

  void expect_sound() {
    auto problems = check_wine_file(*cellar.disk, cellar.dir.path(), "CELLAR");
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }
  // Reads the head from disk, not from memory, to show it was written through. Each head takes two
  // bytes, low byte first: bucket 61 starts at offset 120.
  std::string stored_head(int b) { return cellar.dir.read("CELLAR.WPO").substr(2 * (b - 1), 2); }
  // A record is 274 bytes, a 33-byte link header and a 241-byte body; the body of wine 2 starts at
  // 274 + 33 = 307.
  std::string body(int n) { return cellar.dir.read("CELLAR.W").substr(274 * (n - 1) + 33, 241); }
};

// The other tests use these bucket constants directly, so a changed bucket formula shows up here
// first.
TEST_F(ChainsTest, BucketNumbersUsedHereAreRight) {
  WineRecord w = make_wine("MEDOC", "CHATEAU A");
  EXPECT_EQ(bucket_of(1, w), kMedocBucket);
  EXPECT_EQ(bucket_of(2, w), kChateauBucket);
  EXPECT_EQ(bucket_of(3, w), kRedFrance);
  EXPECT_EQ(bucket_of(4, w), k1985);
}

TEST_F(ChainsTest, FirstWineOfABucketBecomesItsHeadWithNoLinks) {
  WineRecord w = make_wine("MEDOC", "CHATEAU A");
  int n = cellar.add(w);
  for (int b : {kMedocBucket, kChateauBucket, kRedFrance, k1985}) {
    EXPECT_EQ(cellar.heads.head(b), n) << b;
    EXPECT_EQ(stored_head(b), std::string("\x01\x00", 2)) << b;
  }
  WineRecord back = cellar.read(n);
  EXPECT_EQ(back.status, 1);
  EXPECT_EQ(back.next, (std::array<int, 5>{}));
  EXPECT_EQ(back.prev, (std::array<int, 5>{}));
  // The header is the status digit followed by eight links of four digits, all zero for a wine
  // alone in its buckets.
  EXPECT_EQ(cellar.dir.read("CELLAR.W").substr(0, 33), "1" + std::string(32, '0'));
  EXPECT_EQ(back[field::kAppellation], "MEDOC" + std::string(26, ' '));
  EXPECT_EQ(back[field::kRegion], "\\" + std::string(19, ' '));  // empty fields as "\"
  expect_sound();
}

// The wines get numbers C=1, A=2, D=3, B=4, so a chain in order of number would fail. A takes over
// the head, D is appended after A and C, and B is put between A and C, which covers all three ways
// of inserting into a chain that has members.
TEST_F(ChainsTest, WinesLineUpInOrderWhateverOrderTheyCameIn) {
  int c = cellar.add(make_wine("MEDOC", "CHATEAU C", "1985"));
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A", "1985"));
  int d = cellar.add(make_wine("MEDOC", "CHATEAU D", "1985"));
  int b = cellar.add(make_wine("MEDOC", "CHATEAU B", "1985"));
  EXPECT_EQ(cellar.chain(1, kMedocBucket), (std::vector<int>{a, b, c, d}));
  EXPECT_EQ(cellar.chain(2, kChateauBucket), (std::vector<int>{a, b, c, d}));
  // Region, appellation and producer tie in index 3 until the producer: same order.
  EXPECT_EQ(cellar.chain(3, kRedFrance), (std::vector<int>{a, b, c, d}));
  WineRecord wb = cellar.read(b);
  EXPECT_EQ(wb.prev[1], a);
  EXPECT_EQ(wb.next[1], c);
  expect_sound();
}

TEST_F(ChainsTest, EqualWinesGoInFrontOfTheirEqualsMostRecentFirst) {
  int first = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  int second = cellar.add(make_wine("MEDOC", "CHATEAU A"));  // ties with the head: new head
  EXPECT_EQ(cellar.chain(1, kMedocBucket), (std::vector<int>{second, first}));
  EXPECT_EQ(cellar.heads.head(kMedocBucket), second);
  int z = cellar.add(make_wine("MEDOC", "CHATEAU Z"));
  // The walk passes both A wines, then stops at the first member that is equal or greater, which
  // is z; the new wine takes the place between first and z.
  int third = cellar.add(make_wine("MEDOC", "CHATEAU Z"));  // ties with the last: just in front of it
  EXPECT_EQ(cellar.chain(1, kMedocBucket), (std::vector<int>{second, first, third, z}));
  expect_sound();
}

// Here the walk runs out of members: the last one read gets the new number as its next link, and
// the bucket head stays as it was.
TEST_F(ChainsTest, AppendingGivesTheFormerLastWineTheNextLink) {
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  int b = cellar.add(make_wine("MEDOC", "CHATEAU B"));
  EXPECT_EQ(cellar.read(a).next[1], b);
  EXPECT_EQ(cellar.read(b).prev[1], a);
  EXPECT_EQ(cellar.read(b).next[1], 0);
  EXPECT_EQ(cellar.heads.head(kMedocBucket), a);
}

TEST_F(ChainsTest, LinkingRewritesOnlyTheHeadersOfItsNeighbours) {
  // The regions run against the producers, so index 3 holds c before a while the other indexes
  // hold a before c.
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A", "1985", "RED", "FRANCE", "PAUILLAC"));
  int c = cellar.add(make_wine("MEDOC", "CHATEAU C", "1985", "RED", "FRANCE", "MARGAUX"));
  // Only the bodies are compared, because the neighbours' headers are meant to change.
  std::string body_a = body(a), body_c = body(c);
  long reads = WineFileSetProbe::inventory_reads(*cellar.files);
  cellar.add(make_wine("MEDOC", "CHATEAU B", "1985"));
  EXPECT_EQ(body(a), body_a);
  EXPECT_EQ(body(c), body_c);
  // One read per member passed, plus the predecessor rewritten. Indexes 1, 2 and 4: a, c,
  // then a again. Index 3 (region first): its empty region is stored as "\", which sorts
  // after MARGAUX and PAUILLAC, so it is appended after reading both.
  EXPECT_EQ(WineFileSetProbe::inventory_reads(*cellar.files) - reads, 3 + 3 + 2 + 3);
  expect_sound();
}

TEST_F(ChainsTest, IndexesThatAreOffAreNeitherLinkedNorTouched) {
  ControlSettings only_vintage;
  // Entry 0 is unused; the single 1 switches on index 4.
  only_vintage.index_on = {0, 0, 0, 0, 1};
  CellarFixture off(only_vintage);
  int n = off.add(make_wine("MEDOC", "CHATEAU A"));
  off.add(make_wine("MEDOC", "CHATEAU B"));
  // Buckets 1 to 310 belong to indexes 1 to 3; the fifty type and country buckets end at 310, and
  // the vintages come after them.
  for (int b = 1; b <= 310; ++b) ASSERT_EQ(off.heads.head(b), 0) << b;
  EXPECT_EQ(off.heads.head(k1985), n);
  WineRecord w = off.read(n);
  EXPECT_EQ(w.next[1] + w.next[2] + w.next[3], 0);
  EXPECT_EQ(w.next[4], 2);
  auto problems = check_wine_file(*off.disk, off.dir.path(), "CELLAR");
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

// Removing the head exercises the branch that writes the bucket head, removing the middle wine
// rewrites both neighbours, and removing the last leaves no successor to rewrite. All three
// producers begin with CHATEAU, so the wines share a bucket in every index and one expected list
// serves all four.
TEST_F(ChainsTest, UnlinkAtHeadMiddleEndAndOnlyWine) {
  struct Case {
    const char* what;
    int remove;  // position 0..2 in a chain of three, or -1 for a chain of one
    std::vector<int> left;
  } cases[] = {
      {"head: the successor becomes head", 0, {2, 3}},
      {"middle", 1, {1, 3}},
      {"end: the predecessor ends the chain", 2, {1, 2}},
      {"only wine: the bucket empties", -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CellarFixture fresh;
    int count = c.remove < 0 ? 1 : 3;
    for (const char* p : {"CHATEAU A", "CHATEAU B", "CHATEAU C"}) {
      // The test comes before the decrement, so a count of 1 adds one wine and stops at the second
      // name.
      if (count-- == 0) break;
      fresh.add(make_wine("MEDOC", p));
    }
    // Position 0 is wine 1, since the numbers follow the order of adding.
    int w = c.remove < 0 ? 1 : c.remove + 1;
    WineRecord gone = fresh.read(w);
    // As a delete does it: erase on disk first, then unlink with the links it had.
    WineRecord erased = gone;
    erased.status = 0;
    erased.next = erased.prev = {};
    // Unlinking leaves the wine's own record alone, so its header has to be erased separately. The
    // links survive in `gone`, which was read before the erase.
    fresh.files->write_header(w, erased);
    unlink_wine(*fresh.files, fresh.heads, fresh.control, w, key_fields_of(gone), WineLinks::of(gone));
    // Unlinking does not hand the number back for reuse either; that is a step of its own.
    fresh.files->push_freed_number(fresh.heads, w);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(fresh.chain(k, bucket_of(k, gone)), c.left) << "index " << k;
    if (!c.left.empty()) {
      // The new ends must be closed: with wine 1 removed, wine 2 takes over its previous link 0,
      // and with wine 3 removed, wine 2 takes over its next link 0.
      EXPECT_EQ(fresh.read(c.left.front()).prev[1], 0);
      EXPECT_EQ(fresh.read(c.left.back()).next[1], 0);
    }
    auto problems = check_wine_file(*fresh.disk, fresh.dir.path(), "CELLAR");
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }
}

TEST_F(ChainsTest, ReFilingAWineMovesItInEveryIndex) {
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A", "1985"));
  int b = cellar.add(make_wine("MEDOC", "CHATEAU B", "1985"));
  int c = cellar.add(make_wine("MEDOC", "CHATEAU C", "1985"));
  // As a save does it: unlink with the old keys as shown (trailing blanks removed), write
  // with an erased header, link with the new keys.
  WineRecord shown = cellar.read(a);
  KeyFields old_keys = key_fields_of(shown);
  // The record read back has this field blank-padded. The trimmed form must lead to the same
  // bucket, or unlinking would change the wrong head.
  old_keys[field::kAppellation] = "MEDOC";
  WineLinks links = WineLinks::of(shown);
  WineRecord edited = make_wine("PAUILLAC", "CHATEAU Z", "NV", "WHITE", "ITALY");
  // Links and old keys were copied beforehand, because `edited` carries neither and the record on
  // disk is about to be overwritten.
  unlink_wine(*cellar.files, cellar.heads, cellar.control, a, old_keys, links);
  cellar.files->write_whole_wine(a, edited, /*erased_header=*/true);
  link_wine(*cellar.files, cellar.heads, cellar.control, a, edited);

  EXPECT_EQ(cellar.chain(1, kMedocBucket), (std::vector<int>{b, c}));
  EXPECT_EQ(cellar.chain(1, bucket_of(1, edited)), (std::vector<int>{a}));
  // The producer still falls in bucket 142, so the wine moves within one chain, from the front to
  // the end, because CHATEAU Z sorts after B and C.
  EXPECT_EQ(cellar.chain(2, kChateauBucket), (std::vector<int>{b, c, a}));
  EXPECT_EQ(cellar.chain(3, kRedFrance), (std::vector<int>{b, c}));
  // WHITE is type 2 and ITALY is country 4.
  EXPECT_EQ(cellar.chain(3, type_country_bucket(2, 4)), (std::vector<int>{a}));
  EXPECT_EQ(cellar.chain(4, 411), (std::vector<int>{a}));
  EXPECT_EQ(edited.status, 1);
  // Linking copies the new links back into the caller's record, so it need not be read again.
  EXPECT_EQ(edited.prev[2], c);
  expect_sound();
}

// Index walks compare this counter with the value they last saw to notice that wines may have
// moved, so both linking and unlinking must change it.
TEST_F(ChainsTest, LinkingChangesTheChainsCounter) {
  unsigned before = cellar.heads.changes;
  WineRecord w = make_wine("MEDOC", "CHATEAU A");
  int n = cellar.add(w);
  EXPECT_NE(cellar.heads.changes, before);
  before = cellar.heads.changes;
  unlink_wine(*cellar.files, cellar.heads, cellar.control, n, key_fields_of(w), WineLinks::of(cellar.read(n)));
  EXPECT_NE(cellar.heads.changes, before);
}

// A chain damaged by other programs must not make linking run for ever or write outside the file.
TEST_F(ChainsTest, LinkingIntoADamagedChainEnds) {
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  int b = cellar.add(make_wine("MEDOC", "CHATEAU B"));
  struct Case {
    const char* what;
    int bad_next;
  } cases[] = {{"a cycle back to the head", a}, {"a link beyond the file", 9000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WineRecord wb = cellar.read(b);
    wb.next[1] = c.bad_next;
    // Only the next link of index 1 is damaged; the other three chains stay whole.
    cellar.files->write_header(b, wb);
    int records = cellar.files->inventory_record_count();
    int z = cellar.add(make_wine("MEDOC", "CHATEAU Z"));  // sorts after both
    // In both cases the walk treats b as the last member and overwrites its bad link with z, which
    // also mends the chain.
    EXPECT_EQ(cellar.read(b).next[1], z);
    EXPECT_EQ(cellar.read(z).prev[1], b);
    // Growth by exactly one record shows that nothing was written at number 9000.
    EXPECT_EQ(cellar.files->inventory_record_count(), records + 1);
    // put the chain back as it was for the next case
    unlink_wine(*cellar.files, cellar.heads, cellar.control, z, key_fields_of(cellar.read(z)),
                WineLinks::of(cellar.read(z)));
  }
}

// Both the number and the lengths are checked before the first neighbour is rewritten, so the two
// files must be byte for byte what they were.
TEST_F(ChainsTest, BadWinesAreRefusedBeforeAnyChainChanges) {
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  std::string before = cellar.dir.read("CELLAR.W") + cellar.dir.read("CELLAR.WPO");
  WineRecord too_long = make_wine("MEDOC", "CHATEAU B");
  // Food is not a key field: the length check covers all 19 fields, not just the ones that chains
  // compare.
  too_long[field::kFood] = std::string(41, 'X');
  EXPECT_THROW(link_wine(*cellar.files, cellar.heads, cellar.control, 2, too_long), std::length_error);
  WineRecord fine = make_wine("MEDOC", "CHATEAU B");
  EXPECT_THROW(link_wine(*cellar.files, cellar.heads, cellar.control, 10000, fine), std::out_of_range);
  EXPECT_EQ(cellar.dir.read("CELLAR.W") + cellar.dir.read("CELLAR.WPO"), before);
  EXPECT_EQ(cellar.heads.head(kMedocBucket), a);
}

TEST_F(ChainsTest, UnlinkNeverWritesNeighboursOutsideTheFile) {
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  WineLinks links = WineLinks::of(cellar.read(a));
  // The file holds one record, so 9000 and 8000 both lie beyond the limit and are neither read nor
  // rewritten as neighbours.
  links.next[1] = 9000;
  links.prev[2] = 8000;
  int records = cellar.files->inventory_record_count();
  unlink_wine(*cellar.files, cellar.heads, cellar.control, a, key_fields_of(cellar.read(a)), links);
  EXPECT_EQ(cellar.files->inventory_record_count(), records);
}

}  // namespace
}  // namespace corklore::test
