#include "tools/bulk_link.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "index/chain_check.h"
#include "index/chains.h"
#include "store/record_layout.h"
#include "tools/create.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One wine file set "BULK" in a fresh directory.
struct Set {
  explicit Set(const NewSetOptions& options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bulklink-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    dir = pattern;
    disk = make_real_disk();
    create_wine_file(*disk, dir, "BULK", options);
    control = new_set_settings(options);
    files = std::make_unique<WineFileSet>(*disk, dir, "BULK");
    files->open();
    files->load_chain_heads(heads);
  }
  ~Set() {
    files.reset();
    std::filesystem::remove_all(dir);
  }

  // What saving wines one by one does: the whole wine with an erased header, then linking.
  // `numbers`: where each wine goes; by default the numbers after the last record.
  std::vector<int> numbers_for(const std::vector<WineRecord>& wines, std::vector<int> numbers) {
    for (int n = files->inventory_record_count() + 1; numbers.size() < wines.size(); ++n) numbers.push_back(n);
    return numbers;
  }
  void link_one_at_a_time(std::vector<WineRecord> wines, std::vector<int> numbers = {}) {
    numbers = numbers_for(wines, numbers);
    for (std::size_t i = 0; i < wines.size(); ++i) {
      files->write_whole_wine(numbers[i], wines[i], true);
      link_wine(*files, heads, control, numbers[i], wines[i]);
    }
  }
  void link_in_bulk(const std::vector<WineRecord>& wines, std::vector<int> numbers = {}) {
    numbers = numbers_for(wines, numbers);
    PackedWines packed;
    for (const auto& w : wines) packed.add(w);
    link_new_wines(*files, heads, control, numbers, packed);
  }
  // Deletes wine n as the record view does: header erased, then unlinked.
  void erase(int n) {
    WineRecord w;
    files->read_wine(n, w);
    const KeyFields keys = key_fields_of(w);
    const WineLinks links = WineLinks::of(w);
    w.status = 0;
    w.next = w.prev = {};
    files->write_header(n, w);
    unlink_wine(*files, heads, control, n, keys, links);
  }
  void patch(long offset, const std::string& bytes) {
    std::fstream f(dir + "/BULK.W", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string bytes(const char* suffix) {
    files->reopen();
    return read_file(dir + "/BULK" + suffix);
  }

  std::string dir;
  std::unique_ptr<Disk> disk;
  ControlSettings control;
  std::unique_ptr<WineFileSet> files;
  ChainHeads heads;
};

WineRecord wine(std::string a, std::string p, std::string v, std::string t = "RED", std::string c = "FRANCE",
                std::string r = "BORDEAUX") {
  WineRecord w;
  w[1] = std::move(a), w[2] = std::move(p), w[3] = std::move(v), w[4] = std::move(t), w[5] = std::move(c),
  w[6] = std::move(r);
  w[7] = "SHOP";
  w[35] = "note " + w[2];
  w[42] = "1";
  return w;
}

// Wines drawn from small vocabularies, so buckets fill up and keys tie often.
std::vector<WineRecord> random_wines(unsigned seed, int count) {
  static const std::vector<std::string> apps = {"BORDEAUX", "BOURGOGNE", "BANDOL", "B", "B X", "CHABLIS", "ZZ", "A"};
  static const std::vector<std::string> producers = {"CHATEAU A", "CHATEAU B", "CLOS", "C", "DOMAINE"};
  static const std::vector<std::string> vintages = {"1985", "1990", "NV", "1930", "2030", "1985"};
  static const std::vector<std::string> types = {"RED", "WHITE", "OTHER", "SPARKLING", "RED"};
  static const std::vector<std::string> countries = {"FRANCE", "USA", "CHILE"};
  static const std::vector<std::string> regions = {"MEDOC", "GRAVES", "MEDOC  X"};
  std::mt19937 rng(seed);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  std::vector<WineRecord> out;
  for (int i = 0; i < count; ++i)
    out.push_back(wine(pick(apps), pick(producers), pick(vintages), pick(types), pick(countries), pick(regions)));
  return out;
}

// Links `batch` one at a time into one set and in bulk into another, both holding
// `existing` first, and compares every record file byte for byte.
void expect_same_bytes(const NewSetOptions& options, const std::vector<WineRecord>& existing,
                       const std::vector<WineRecord>& batch, const std::function<void(Set&)>& damage = nullptr,
                       const std::vector<int>& numbers = {}) {
  Set one(options), bulk(options);
  one.link_one_at_a_time(existing);
  bulk.link_one_at_a_time(existing);
  if (damage) {
    damage(one);
    damage(bulk);
  }
  one.link_one_at_a_time(batch, numbers);
  bulk.link_in_bulk(batch, numbers);
  for (const char* suffix : {".W", ".WA", ".WPO"}) {
    const std::string a = one.bytes(suffix), b = bulk.bytes(suffix);
    ASSERT_EQ(a.size(), b.size()) << suffix;
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(a[i], b[i]) << suffix << " differs first at byte " << i << " (record "
                            << i / (suffix == std::string(".W")    ? 274
                                    : suffix == std::string(".WA") ? 227
                                                                   : 2) +
                                   1
                            << ")";
  }
  EXPECT_EQ(one.heads.entry, bulk.heads.entry);
}

NewSetOptions options(std::array<int, 5> on = {0, 1, 1, 1, 1}) {
  NewSetOptions o;
  o.title = "BULK TEST";
  o.index_on = on;
  return o;
}

TEST(BulkLink, SameBytesAsOneAtATimeIntoAnEmptySet) { expect_same_bytes(options(), {}, random_wines(1, 300)); }

TEST(BulkLink, SameBytesAsOneAtATimeIntoAFilledSet) {
  for (unsigned seed : {2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    expect_same_bytes(options(), random_wines(seed, 80), random_wines(seed + 100, 150));
  }
}

TEST(BulkLink, FreedNumbersAreFilledAsLinkingOneAtATimeWouldFillThem) {
  // Wines deleted from the middle, the start and the end of the file; the batch takes their
  // numbers in an order of its own, then numbers past the end.
  const std::vector<int> freed = {40, 1, 80, 17};
  expect_same_bytes(options(), random_wines(30, 80), random_wines(31, 10),
                    [&](Set& s) {
                      for (int n : freed) s.erase(n);
                    },
                    {17, 80, 1, 40, 81, 82, 83, 84, 85, 86});
}

TEST(BulkLink, TiesGoInFrontOfEqualWinesLatestFirst) {
  const auto same = wine("BORDEAUX", "CHATEAU A", "1985");
  expect_same_bytes(options(), {same, wine("BORDEAUX", "CHATEAU B", "1985")},
                    {same, wine("BORDEAUX", "CHATEAU C", "1985"), same, same});
}

TEST(BulkLink, OneWineAndIndexesSwitchedOff) {
  expect_same_bytes(options(), random_wines(5, 10), {wine("CHABLIS", "DOMAINE", "1990", "WHITE")});
  expect_same_bytes(options({0, 1, 0, 0, 1}), random_wines(6, 40), random_wines(7, 60));
  expect_same_bytes(options({0, 0, 0, 0, 0}), random_wines(8, 5), random_wines(9, 5));
}

TEST(BulkLink, AChainOutOfOrderIsMergedAsLinkingWouldDoIt) {
  // Bucket 8 holds BORDEAUX wines of producers A, M, Z. Renaming the middle one's producer
  // to ZZZ puts the chain out of order; new wines must land where linking would put them.
  const std::vector<WineRecord> existing = {wine("BORDEAUX", "A", "1985"), wine("BORDEAUX", "M", "1985"),
                                            wine("BORDEAUX", "Z", "1985")};
  const std::vector<WineRecord> batch = {wine("BORDEAUX", "N", "1985"), wine("BORDEAUX", "ZZ", "1985"),
                                         wine("BORDEAUX", "B", "1985"), wine("BORDEAUX", "ZZZZ", "1985"),
                                         wine("BORDEAUX", "ZZZ", "1985")};
  expect_same_bytes(options({0, 1, 0, 0, 0}), existing, batch, [](Set& s) { s.patch(274 * 1 + 64, "ZZZ"); });
  // Many chains put out of order by rewriting producers and vintages behind the index's back.
  for (unsigned seed : {20u, 21u}) {
    SCOPED_TRACE(seed);
    expect_same_bytes(options(), random_wines(seed, 60), random_wines(seed + 50, 120), [seed](Set& s) {
      std::mt19937 rng(seed);
      for (int i = 0; i < 20; ++i) {
        const int n = static_cast<int>(rng() % 60);
        s.patch(274L * n + 64, std::string(1, static_cast<char>('A' + rng() % 26)));
        s.patch(274L * n + 95, rng() % 2 ? "1970" : "NV  ");
      }
    });
  }
}

TEST(BulkLink, ResultPassesTheChainCheck) {
  Set set(options());
  set.link_one_at_a_time(random_wines(10, 50));
  auto batch = random_wines(11, 200);
  set.link_in_bulk(batch);
  set.erase(7);
  set.link_in_bulk(random_wines(12, 1), {7});
  set.heads.entry[kWineCountEntry] = 250;
  set.heads.entry[kHighestNumberEntry] = 250;
  set.files->write_counters(set.heads);
  set.files->close();
  EXPECT_EQ(describe(check_wine_file(*set.disk, set.dir, "BULK")), "");
}

TEST(BulkLink, ReadsEachExistingWineAtMostTwice) {
  Set set(options());
  set.link_one_at_a_time(random_wines(12, 100));
  set.files->reopen();
  WineFileSet counted(*set.disk, set.dir, "BULK");
  counted.open();
  ChainHeads heads;
  counted.load_chain_heads(heads);
  PackedWines batch;
  std::vector<int> numbers;
  for (const auto& w : random_wines(13, 400)) {
    batch.add(w);
    numbers.push_back(101 + static_cast<int>(numbers.size()));
  }
  link_new_wines(counted, heads, set.control, numbers, batch);
  // Every existing wine is read at most once to learn its keys, and once more before its
  // header is rewritten; one at a time would read whole chains for every new wine.
  EXPECT_LE(WineFileSetProbe::inventory_reads(counted), 2 * 100);
  EXPECT_EQ(WineFileSetProbe::tasting_writes(counted), 400);
}

TEST(BulkLink, RefusesNumbersThatAreNotFree) {
  Set set(options());
  set.link_one_at_a_time(random_wines(14, 3));
  set.erase(2);
  for (const std::vector<int>& numbers : {std::vector<int>{3}, {2, 2}, {0}, {10000}}) {
    EXPECT_THROW(set.link_in_bulk(random_wines(15, static_cast<int>(numbers.size())), numbers), std::invalid_argument)
        << numbers.front();
  }
  EXPECT_NO_THROW(set.link_in_bulk(random_wines(15, 1), {2}));
}

}  // namespace
}  // namespace corklore::test
