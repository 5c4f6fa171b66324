/*
 * Adds a few wines to a fixture cellar, walks them in an index order and compares the wine numbers
 * and buckets that come out with the expected ones. The run helper drives a walk as a caller must:
 * get a wine, read it, hand its next link back. It takes the walk state by value, so a test can
 * inspect a prepared state and still run it. Tests that go back, copy the state or change the
 * chains half way call next_wine themselves. The last two tests cover the orders that need no
 * chains.
 */
#include "index/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "index/buckets.h"
#include "testing/cellar_fixture.h"
#include "index/chain_order.h"
#include "index/chains.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

struct Visit {
  int wine;
  int bucket;
  bool operator==(const Visit&) const = default;
};

// Walks as the search does: read each wine, then ask for the next one with its next link.
// With an own-field criterion the walk stops early as the search's early end makes it.
std::vector<Visit> run(CellarFixture& cellar, WalkState walk, const std::string& criterion = "",
                       std::size_t limit = 100) {
  // The limit on visits bounds the loop should a damaged chain go round for ever: the test then
  // fails on a list that is too long instead of hanging.
  std::vector<Visit> visits;
  WineRecord w;
  // The step expression runs after the body, so w still holds the record of wine n when its link
  // is taken.
  for (int n = first_wine(walk, cellar.heads); n != 0 && visits.size() < limit;
       n = next_wine(walk, cellar.heads, n, w.next[walk.index])) {
    cellar.files->read_wine(n, w);
    // Tested after the read and before the push: a wine past the criterion costs a read but is not
    // reported.
    if (walk_is_past(walk.index, criterion, w[kIndexField[walk.index]])) break;
    visits.push_back({n, walk.current_bucket});
  }
  return visits;
}

std::vector<int> wines_of(const std::vector<Visit>& visits) {
  std::vector<int> wines;
  for (const auto& v : visits) wines.push_back(v.wine);
  return wines;
}

class WalkTest : public ::testing::Test {
 protected:
  CellarFixture cellar;
  int records() { return cellar.files->inventory_record_count(); }
};

// Wines 2 and 8 have the same fields, which is why equal keys are allowed in the order check
// below.
TEST_F(WalkTest, WholeIndexWalksVisitEveryWineOnceInOrder) {
  const char* names[][6] = {
      {"MEDOC", "CHATEAU B", "1985", "RED", "FRANCE", "BORDEAUX"},
      {"CHABLIS", "DOMAINE A", "1986", "WHITE", "FRANCE", "BURGUNDY"},
      {"RIOJA", "BODEGAS C", "NV", "RED", "SPAIN", "ALTA"},
      {"MEDOC", "CHATEAU A", "1985", "RED", "FRANCE", "BORDEAUX"},
      {"BAROLO", "CASA D", "1978", "RED", "ITALY", "PIEDMONT"},
      {"CAVA", "CASA E", "2030", "SPARKLING", "SPAIN", ""},
      {"ZINFANDEL", "ACME", "1920", "red", "USA", "SONOMA"},
      {"CHABLIS", "DOMAINE A", "1986", "WHITE", "FRANCE", "BURGUNDY"},
  };
  for (const auto& n : names) cellar.add(make_wine(n[0], n[1], n[2], n[3], n[4], n[5]));
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    // Taken just before the walk, and compared before the loop below reads wines for its own
    // checks, so the difference is the cost of the walk alone.
    long reads = WineFileSetProbe::inventory_reads(*cellar.files);
    std::vector<Visit> visits = run(cellar, whole_index_walk(k, records()));
    ASSERT_EQ(visits.size(), std::size(names));
    EXPECT_EQ(WineFileSetProbe::inventory_reads(*cellar.files) - reads,
              static_cast<long>(visits.size()));  // one read per wine
    // Sorted numbers show that no wine is missing or repeated, whatever the order of the index;
    // the loop below then judges the order.
    std::vector<int> sorted = wines_of(visits);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (std::size_t i = 0; i < visits.size(); ++i) {
      WineRecord w = cellar.read(visits[i].wine);
      EXPECT_EQ(visits[i].bucket, bucket_of(k, w));
      if (i == 0) continue;
      WineRecord before = cellar.read(visits[i - 1].wine);
      // Keys are compared inside one bucket only; across a boundary the bucket numbers settle the
      // order.
      ASSERT_LE(visits[i - 1].bucket, visits[i].bucket);
      if (visits[i - 1].bucket == visits[i].bucket) { EXPECT_LE(compare_chain_keys(k, before, w), 0); }
    }
  }
}

// BOURGUEIL is added before BORDEAUX, so their order in the results comes from the chain and not
// from the record numbers.
TEST_F(WalkTest, OneLetterCoversTheLettersFiveBucketsAndTwoLettersOneWithAnEarlyEnd) {
  int bandol = cellar.add(make_wine("BANDOL", "P"));        // bucket 6
  int bourgueil = cellar.add(make_wine("BOURGUEIL", "P"));  // 8
  int bordeaux = cellar.add(make_wine("BORDEAUX", "P"));    // 8
  int brouilly = cellar.add(make_wine("BROUILLY", "P"));    // 8: R is in the M-R group too
  int buzet = cellar.add(make_wine("BUZET", "P"));          // 9
  cellar.add(make_wine("CAHORS", "P"));                     // 11
  cellar.add(make_wine("ANJOU", "P"));                      // 1

  WalkCriteria b;
  b.appellation = "B";
  WalkState walk = start_walk(1, b, records());
  EXPECT_EQ(walk.current_bucket, 6);
  EXPECT_EQ(walk.end_bucket, 10);
  EXPECT_EQ(run(cellar, walk, "B"),
            (std::vector<Visit>{{bandol, 6}, {bordeaux, 8}, {bourgueil, 8}, {brouilly, 8}, {buzet, 9}}));
  WalkCriteria bo;
  bo.appellation = "BO";
  // The second letter narrows the span from 6-10 to bucket 8 alone. BROUILLY is in it too, but cut
  // to BR it is greater than BO, so the early end keeps it out, not the bucket.
  walk = start_walk(1, bo, records());
  EXPECT_EQ(walk.current_bucket, 8);
  EXPECT_EQ(walk.end_bucket, 8);
  EXPECT_EQ(wines_of(run(cellar, walk, "BO")), (std::vector<int>{bordeaux, bourgueil}));  // ends at BROUILLY
}

TEST_F(WalkTest, ProducerCriterionWalksTheProducerBuckets) {
  int a = cellar.add(make_wine("MEDOC", "ANTINORI"));
  // Has the searched name as its appellation, so a walk by the wrong field would return this wine.
  cellar.add(make_wine("ANTINORI", "ZONIN"));
  WalkCriteria c;
  c.producer = "ANTINORI";
  c.appellation = "ANTINORI";  // another index's criterion changes nothing here
  WalkState walk = start_walk(2, c, records());
  // The appellations take 26 letters x 5 = 130 buckets, and AN falls in the third group of A: 130
  // + 3 = 133.
  EXPECT_EQ(walk.current_bucket, 133);
  EXPECT_EQ(wines_of(run(cellar, walk, "ANTINORI")), (std::vector<int>{a}));
}

// The field is cut before it is compared: BROUILLY becomes BR and is past BO, BORDEAUX becomes BO
// and is not. A field shorter than the criterion, B, sorts before it. Bo is past BO because
// lower-case letters follow the capitals in byte order. WHITE and 1999 are greater than their
// criteria, yet indexes 3 and 4 have no early end.
TEST(WalkIsPast, ComparesTheFieldCutToTheCriterionsLength) {
  struct Case {
    int index;
    const char* criterion;
    const char* field;
    bool past;
  } cases[] = {
      {1, "BO", "BORDEAUX", false}, {1, "BO", "BROUILLY", true}, {1, "BO", "BANDOL", false},
      {1, "BO", "B", false},        {2, "BO", "C", true},        {1, "BORDEAUX", "BORDEAUX      ", false},
      {1, "BO", "Bo", true},        {1, "", "ZZZ", false},       {3, "RED", "WHITE", false},
      {4, "1985", "1999", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(walk_is_past(c.index, c.criterion, c.field), c.past) << c.index << " " << c.criterion << " " << c.field;
}

// Puts six wines in six different buckets of index 3. They are added in another order than that of
// the buckets, so the expected lists cannot come from record numbers.
class TypeCountryWalkTest : public WalkTest {
 protected:
  int red_france = 0, red_spain = 0, red_chile = 0, white_spain = 0, rose_usa = 0, other_spain = 0;
  void SetUp() override {
    other_spain = cellar.add(make_wine("RIOJA", "P", "1985", "red", "SPAIN"));  // lower-case type: OTHER
    red_chile = cellar.add(make_wine("MAIPO", "P", "1985", "RED", "CHILE"));
    white_spain = cellar.add(make_wine("RUEDA", "P", "1985", "WHITE", "SPAIN"));
    red_spain = cellar.add(make_wine("RIOJA", "P", "1985", "RED", "SPAIN"));
    rose_usa = cellar.add(make_wine("NAPA", "P", "1985", "ROSE", "USA"));
    red_france = cellar.add(make_wine("MEDOC", "P", "1985", "RED", "FRANCE"));
  }
  std::vector<Visit> walk_with(const char* type, const char* country) {
    WalkCriteria c;
    c.type = type;
    c.country = country;
    return run(cellar, start_walk(3, c, records()));
  }
};

// Each type has a block of ten buckets, the tenth for countries without a bucket of their own: RED
// 261-270, WHITE 271-280, OTHER 301-310. SPAIN is fifth, so RED with SPAIN is 260 + 5 = 265 and
// WHITE with SPAIN 270 + 5 = 275.
TEST_F(TypeCountryWalkTest, EveryShapeOfTheWalk) {
  EXPECT_EQ(walk_with("RED", ""), (std::vector<Visit>{{red_france, 261}, {red_spain, 265}, {red_chile, 270}}));
  EXPECT_EQ(walk_with("", "SPAIN"), (std::vector<Visit>{{red_spain, 265}, {white_spain, 275}, {other_spain, 305}}));
  EXPECT_EQ(walk_with("RED", "SPAIN"), (std::vector<Visit>{{red_spain, 265}}));
  // With both fixed the span is one bucket, 271 here; the walk must not go on from it when it is
  // empty.
  EXPECT_EQ(walk_with("WHITE", "FRANCE"), (std::vector<Visit>{}));
  EXPECT_EQ(walk_with("ROSE", ""), (std::vector<Visit>{{rose_usa, 282}}));  // empty start bucket: moves on
  // A criterion is a name only as typed or padded to the field's width: "RED " is an OTHER type,
  // "SPAIN " an OTHER country.
  EXPECT_EQ(walk_with("RED      ", "SPAIN"), (std::vector<Visit>{{red_spain, 265}}));
  EXPECT_EQ(walk_with("RED ", ""), (std::vector<Visit>{{other_spain, 305}}));
  EXPECT_EQ(walk_with("", "SPAIN "), (std::vector<Visit>{{red_chile, 270}}));
  EXPECT_EQ(walk_with("", ""), (std::vector<Visit>{{red_france, 261},
                                                   {red_spain, 265},
                                                   {red_chile, 270},
                                                   {white_spain, 275},
                                                   {rose_usa, 282},
                                                   {other_spain, 305}}));
}

// The USA buckets are 262, 272, 282, 292 and 302; a step of 1 would run through the other
// countries between them.
TEST_F(TypeCountryWalkTest, CountryOnlyStepsThroughTheFiveTypes) {
  WalkCriteria c;
  c.country = "USA";
  WalkState walk = start_walk(3, c);
  EXPECT_EQ(walk.current_bucket, 262);
  EXPECT_EQ(walk.end_bucket, 302);
  EXPECT_EQ(walk.step, 10);
  // Cleared first: with the country still set, both sides would be fixed and the span a single
  // bucket.
  c = {};
  c.type = "SPARKLING";
  walk = start_walk(3, c);
  EXPECT_EQ(walk.current_bucket, 291);
  EXPECT_EQ(walk.end_bucket, 300);
}

TEST_F(WalkTest, VintageWalksNvAndYearRanges) {
  std::map<std::string, int> by_year;
  for (const char* year :
       {"NV", "1920", "1930", "1931", "1979", "1980", "1985", "1990", "1991", "2028", "2029", "2040", ""})
    by_year[year] = cellar.add(make_wine("MEDOC", "P", year));
  // The text tells NV from a year criterion, while the years themselves travel in the range.
  auto years = [&](const char* text, double from, double to) {
    WalkCriteria c;
    c.vintage = text;
    c.vintage_from = from;
    c.vintage_to = to;
    return wines_of(run(cellar, start_walk(4, c, records())));
  };
  EXPECT_EQ(years("NV", 0, 0), (std::vector<int>{by_year["NV"]}));
  EXPECT_EQ(years("1980-1990", 1980, 1990), (std::vector<int>{by_year["1980"], by_year["1985"], by_year["1990"]}));
  EXPECT_EQ(years("1985", 1985, 1985), (std::vector<int>{by_year["1985"]}));
  // Beyond 2028 ends in bucket 410; before 1931 starts in 311 (which also holds the blank vintage).
  EXPECT_EQ(years("2028-2050", 2028, 2050), (std::vector<int>{by_year["2028"], by_year["2029"], by_year["2040"]}));
  std::vector<int> early = years("1900-1931", 1900, 1931);
  // Some of these wines share a bucket and their order in it is not tested. Sorted numbers match
  // the list below because the wines were added in that order.
  std::sort(early.begin(), early.end());
  EXPECT_EQ(early, (std::vector<int>{by_year["1920"], by_year["1930"], by_year["1931"], by_year[""]}));

  WalkCriteria eleven;
  eleven.vintage = "1980-1990";
  eleven.vintage_from = 1980;
  eleven.vintage_to = 1990;
  WalkState walk = start_walk(4, eleven);
  // One bucket a year, both ends counted: 1990 - 1980 + 1 = 11.
  EXPECT_EQ(walk.end_bucket - walk.current_bucket + 1, 11);
}

TEST_F(WalkTest, AnEmptyOrderYieldsNoWine) {
  for (int k = 1; k <= 4; ++k) {
    WalkState walk = whole_index_walk(k);
    EXPECT_EQ(first_wine(walk, cellar.heads), 0) << k;
  }
}

// A damaged chain ends; the walk goes on with the following buckets.
TEST_F(WalkTest, DamagedChainsEndWithoutRepeatingAWine) {
  // The MEDOC chain runs from a to b. PAUILLAC is in a later bucket, so finding it last proves
  // that the walk went on after the damage.
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  int b = cellar.add(make_wine("MEDOC", "CHATEAU B"));
  int later = cellar.add(make_wine("PAUILLAC", "CHATEAU C"));
  struct Case {
    const char* what;
    int bad_next;
  } cases[] = {{"a cycle", a}, {"a link to itself", b}, {"a link beyond the file", 9000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WineRecord wb = cellar.read(b);
    // Each case overwrites the damage of the one before. The record of wines met stops the cycle
    // and the self link. 9000 could be a wine number, so it takes the record count to stop that
    // one.
    wb.next[1] = c.bad_next;
    cellar.files->write_header(b, wb);
    EXPECT_EQ(wines_of(run(cellar, whole_index_walk(1, records()))), (std::vector<int>{a, b, later}));
  }
  // MEDOC is in bucket 61: the twelve letters before M take 60, and E falls in the first group.
  cellar.heads.entry[61] = -5;  // a head outside the file: its bucket is passed over
  EXPECT_EQ(wines_of(run(cellar, whole_index_walk(1, records()))), (std::vector<int>{later}));
}

TEST_F(WalkTest, GoingOnFromAnEarlierWineVisitsItsSuccessorsAgain) {
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  int b = cellar.add(make_wine("MEDOC", "CHATEAU B"));
  int c = cellar.add(make_wine("MEDOC", "CHATEAU C"));
  WalkState walk = whole_index_walk(2, records());
  EXPECT_EQ(first_wine(walk, cellar.heads), a);
  EXPECT_EQ(next_wine(walk, cellar.heads, a, b), b);
  EXPECT_EQ(next_wine(walk, cellar.heads, b, c), c);
  WalkState saved = walk;
  // Back to a (its bucket from the viewing history), then Forward.
  walk.current_bucket = bucket_of(2, cellar.read(a));
  // Since a is not the wine yielded last, the record of wines met starts afresh; otherwise b would
  // count as a repeat and end the chain.
  EXPECT_EQ(next_wine(walk, cellar.heads, a, b), b);
  EXPECT_EQ(next_wine(walk, cellar.heads, b, c), c);
  EXPECT_EQ(next_wine(walk, cellar.heads, c, 0), 0);
  // A saved copy goes on exactly as the original would have.
  EXPECT_EQ(next_wine(saved, cellar.heads, c, 0), 0);
}

// Forward after an edit goes on from the wine's old place, so a wine that moved further along
// the order is met again there.
TEST_F(WalkTest, AWineReFiledFurtherAlongIsMetAgain) {
  int a = cellar.add(make_wine("MEDOC", "CHATEAU A"));
  int b = cellar.add(make_wine("MEDOC", "CHATEAU B"));
  int d = cellar.add(make_wine("MEDOC", "CHATEAU D"));
  WalkState walk = whole_index_walk(2, records());
  ASSERT_EQ(first_wine(walk, cellar.heads), a);
  WineRecord shown = cellar.read(a);
  // Kept from before the edit, because the record of a will get the links of its new place, and
  // the old link to b is where the walk has to go on.
  WineLinks old_links = WineLinks::of(shown);
  // Unlinking needs the old keys and links, so it comes before the new record is written; linking
  // then files the wine by its new fields.
  unlink_wine(*cellar.files, cellar.heads, cellar.control, a, key_fields_of(shown), old_links);
  WineRecord edited = make_wine("MEDOC", "CHATEAU C");
  cellar.files->write_whole_wine(a, edited, true);
  link_wine(*cellar.files, cellar.heads, cellar.control, a, edited);

  std::vector<int> rest;
  WineRecord w;
  for (int n = next_wine(walk, cellar.heads, a, old_links.next[2]); n != 0;
       n = next_wine(walk, cellar.heads, n, w.next[2])) {
    rest.push_back(n);
    cellar.files->read_wine(n, w);
  }
  // The wine a is still the one yielded last, so it is the change in the chains alone that clears
  // the record of wines met. Otherwise a would be refused after b and d never reached.
  EXPECT_EQ(rest, (std::vector<int>{b, a, d}));
}

TEST_F(WalkTest, RecordNumberOrderPassesOverErasedWinesUpToTheHighestNumber) {
  for (const char* p : {"A", "B", "C", "D", "E"}) cellar.add(make_wine("MEDOC", p));
  WineRecord erased = cellar.read(3);
  erased.status = 0;
  cellar.files->write_header(3, erased);
  // The walk takes its upper bound from this entry, which brings the 9999 asked for down to 5.
  cellar.heads.entry[kHighestNumberEntry] = 5;

  NumberWalk walk = start_number_walk(2, 9999, cellar.heads);
  EXPECT_EQ(walk.last, 5);
  WineRecord w;
  long reads = WineFileSetProbe::inventory_reads(*cellar.files);
  std::vector<int> seen;
  for (int n; (n = next_numbered_wine(walk, *cellar.files, w)) != 0;) {
    seen.push_back(n);
    EXPECT_EQ(w.number, n);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(WineFileSetProbe::inventory_reads(*cellar.files) - reads, 4);  // 2, 3, 4, 5

  // A first number of 0 starts at wine 1. Wine 3 is in the range but erased, so the walk ends
  // there and does not go on to 4.
  walk = start_number_walk(0, 3, cellar.heads);
  seen.clear();
  for (int n; (n = next_numbered_wine(walk, *cellar.files, w)) != 0;) seen.push_back(n);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(WalkTest, MarkedOrderFollowsTheMarkingOrderAndPassesOverErasedWines) {
  for (const char* p : {"A", "B", "C", "D"}) cellar.add(make_wine("MEDOC", p));
  WineRecord erased = cellar.read(3);
  erased.status = 0;
  cellar.files->write_header(3, erased);
  // The repeated 4 is returned twice. The erased 3 and the numbers 0 and 12000 are passed over
  // without ending the walk, so 1 is still reached.
  std::vector<int> marked = {4, 2, 4, 3, 0, 12000, 1};
  MarkedWalk walk;
  WineRecord w;
  std::vector<int> seen;
  for (int n; (n = next_marked_wine(walk, marked, *cellar.files, w)) != 0;) seen.push_back(n);
  EXPECT_EQ(seen, (std::vector<int>{4, 2, 4, 1}));
}

}  // namespace
}  // namespace corklore::test
