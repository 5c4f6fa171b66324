/*
 * Checks that wine history entries survive encoding, parsing and storage, and that damage costs no
 * more than the entries it hits. The ChangeHistoryBytes tests work on strings in memory: they
 * build entries with two helpers, encode them behind a header and compare what parse_history
 * finds. The ChangeHistoryFile tests go through a wine file set on a CrashDisk, where
 * append_history gives out the sequence numbers and read_history reads them back. In the byte
 * tests the sequence must be set by hand before encoding wherever the test compares it.
 */
#include "store/change_history.h"

#include <gtest/gtest.h>

#include "base/little_endian.h"
#include "testing/crash_disk.h"
#include "testing/wine_file_fixture.h"

namespace corklore::test {
namespace {

using history::Kind;
using history::Program;

// Fills both images, the largest shape of entry used here; the sequence is left for the caller or
// append_history to set.
ChangeEntry deleted_wine(int n) {
  WineRecord w = make_wine("BAROLO", "CONTI", "1990");
  w[field::kComment1] = "long finish";
  w[field::kFirstScore] = "4";
  ChangeEntry e = change_entry(Kind::kDelete, Program::kCrkmain, "delete", n);
  e.today = "12/24/26";
  e.inventory = inventory_image(w);
  e.tasting = tasting_image(w);
  return e;
}

// Carries an inventory image but sets no tasting image, so the two helpers together cover entries
// with one image and with two. A negative bottle count is allowed: the round trip uses -2.
ChangeEntry drink(int n, int bottles) {
  ChangeEntry e = change_entry(Kind::kDrink, Program::kWinefile, "drink", n);
  e.drunk_on = "12/20/26";
  e.bottles = bottles;
  e.note = "with the goose";
  e.inventory = inventory_image(make_wine("RIOJA", "CASA NOVA"));
  return e;
}

TEST(ChangeHistoryBytes, EntriesComeBackAsTheyWereWritten) {
  // 9999 is the highest wine number an entry takes; 10000 is refused further down.
  ChangeEntry added = change_entry(Kind::kAdd, Program::kWinefile, "add", 9999);
  added.existed = false;
  ChangeEntry undeleted = change_entry(Kind::kUndelete, Program::kWinefile, "undelete", 12);
  undeleted.existed = false;
  undeleted.from_wine = 7;
  undeleted.refers = 3;
  std::vector<ChangeEntry> entries = {deleted_wine(7), drink(3, -2), added, undeleted};
  std::string bytes = history_header();
  // Starting at 41 shows that the numbers come from the bytes: a parser that counted entries from
  // 1 would fail the comparison.
  std::uint32_t seq = 41;
  for (ChangeEntry& e : entries) {
    e.sequence = seq++;
    e.clock = CrashDisk::kClockSeconds;
    bytes += encode_history_entry(e);
  }
  const ParsedHistory parsed = parse_history(bytes);
  EXPECT_TRUE(parsed.damage.empty());
  ASSERT_EQ(parsed.entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(parsed.entries[i], entries[i]) << i;
  // A whole wine costs its two images and the entry's own 60 bytes and command.
  EXPECT_EQ(encode_history_entry(entries[0]).size(), 241u + 227u + 60u + 6u);
}

TEST(ChangeHistoryBytes, ImagesHoldTheFieldsAtTheirStoredWidths) {
  WineRecord w = make_wine("CHABLIS", "DOMAINE VERNAY");
  w[field::kComment3] = "flinty";
  const std::string inventory = inventory_image(w);
  const std::string tasting = tasting_image(w);
  ASSERT_EQ(inventory.size(), 241u);
  ASSERT_EQ(tasting.size(), 227u);
  // The name is padded with blanks to its stored width: 7 letters and 24 blanks make 31.
  EXPECT_EQ(inventory.substr(0, 31), "CHABLIS" + std::string(24, ' '));
  WineRecord back;
  apply_inventory_image(back, inventory);
  apply_tasting_image(back, tasting);
  // Images are compared rather than records, because fields come back padded to their stored width
  // and so differ from the short strings put in.
  EXPECT_EQ(inventory_image(back), inventory);
  EXPECT_EQ(tasting_image(back), tasting);
  EXPECT_EQ(back[field::kComment3], "flinty" + std::string(59, ' '));
}

TEST(ChangeHistoryBytes, DamageIsNamedAndPassedOver) {
  ChangeEntry a = deleted_wine(1), b = drink(2, 1), c = drink(3, 1);
  a.sequence = 1, b.sequence = 2, c.sequence = 3;
  const std::string ea = encode_history_entry(a), eb = encode_history_entry(b), ec = encode_history_entry(c);
  const std::string whole = history_header() + ea + eb + ec;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::uint32_t> sequences;
    std::size_t damage;
  };
  std::string flipped = whole;
  // The header takes 16 bytes, so 16 + ea.size() is where the second entry starts. Flipping one
  // bit leaves the length of the file alone, and the third entry stays where it was.
  flipped[16 + ea.size() + 100] ^= 0x20;  // a byte inside the second entry
  std::string header = whole;
  header[3] = 'X';
  // Each case gives the sequences that must still be found and the number of damaged stretches
  // reported. A spoiled header costs no entry, and an entry behind a header cut to 9 bytes is
  // found although it no longer starts at offset 16.
  const Case cases[] = {
      {"whole", whole, {1, 2, 3}, 0},
      {"a byte of the second entry changed", flipped, {1, 3}, 1},
      {"the last entry cut short", whole.substr(0, whole.size() - 10), {1, 2}, 1},
      {"the header damaged", header, {1, 2, 3}, 1},
      {"a header alone, cut short", whole.substr(0, 9), {}, 1},
      {"a header cut short, then an entry", whole.substr(0, 9) + eb, {2}, 1},
      {"garbage after the last entry", whole + "WHE1 and more", {1, 2, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedHistory parsed = parse_history(c.bytes);
    std::vector<std::uint32_t> sequences;
    for (const ChangeEntry& e : parsed.entries) sequences.push_back(e.sequence);
    EXPECT_EQ(sequences, c.sequences);
    EXPECT_EQ(parsed.damage.size(), c.damage);
  }
  // The damage must span the second entry from its first byte to its last, not just the changed
  // byte.
  const ParsedHistory parsed = parse_history(flipped);
  ASSERT_EQ(parsed.damage.size(), 1u);
  EXPECT_EQ(parsed.damage[0].offset, static_cast<std::int64_t>(16 + ea.size()));
  EXPECT_EQ(parsed.damage[0].bytes, static_cast<std::int64_t>(eb.size()));
}

TEST(ChangeHistoryBytes, EntriesThatDoNotFitAreRefused) {
  ChangeEntry e = drink(1, 1);
  // Each case spoils one thing in an entry that would otherwise encode, and e is built anew each
  // time so that an earlier fault cannot cause the throw.
  e.note = std::string(1001, 'x');
  EXPECT_THROW(encode_history_entry(e), std::invalid_argument);
  e = drink(10000, 1);
  EXPECT_THROW(encode_history_entry(e), std::invalid_argument);
  e = drink(1, 1);
  // Five bytes are neither an absent image nor the 227 of a whole one.
  e.tasting = "short";
  EXPECT_THROW(encode_history_entry(e), std::invalid_argument);
}

class ChangeHistoryFile : public ::testing::Test {
 protected:
  CrashDisk disk;
  void SetUp() override {
    disk.put_directory("/B");
    create_empty_wine_file(disk, "/B", "CELLAR");
  }
  // Opens and closes the set around every call, so nothing held in memory carries the numbering
  // from one append to the next; it has to come from the disk.
  void append(std::vector<ChangeEntry> entries) {
    WineFileSet files(disk, "/B", "CELLAR");
    files.open();
    append_history(files, std::move(entries));
    files.close();
  }
  std::vector<std::uint32_t> sequences() {
    std::vector<std::uint32_t> out;
    for (const ChangeEntry& e : read_history(disk, "/B", "CELLAR").entries) out.push_back(e.sequence);
    return out;
  }
};

TEST_F(ChangeHistoryFile, IsMadeByTheFirstChangeAndNumberedOn) {
  EXPECT_TRUE(read_history(disk, "/B", "CELLAR").entries.empty()) << "a set without the file";
  append({deleted_wine(4)});
  EXPECT_EQ(disk.files("/B").at("CELLAR.WH").substr(0, 8), "CORKWH1\n");
  append({drink(2, 1), drink(3, 1)});
  // The second append used a new WineFileSet, so 2 and 3 can only follow from the 1 already
  // stored.
  EXPECT_EQ(sequences(), (std::vector<std::uint32_t>{1, 2, 3}));
  const ParsedHistory h = read_history(disk, "/B", "CELLAR");
  EXPECT_EQ(h.entries[0].clock, CrashDisk::kClockSeconds);
  EXPECT_FALSE(disk.exists("/B", "CELLAR.WJ")) << "each append committed";
}

TEST_F(ChangeHistoryFile, AppendsAfterADamagedTailNumberedOnFromTheHighestWholeEntry) {
  append({drink(1, 1), drink(2, 1), drink(3, 1)});
  // This is a copy; the cut reaches the disk with put_directory below.
  CrashDisk::Files files = disk.files("/B");
  std::string& bytes = files.at("CELLAR.WH");
  bytes.resize(bytes.size() - 7);  // the last entry cut short, by a tool that knows nothing of it
  disk.put_directory("/B", files);
  append({drink(4, 1)});
  const ParsedHistory h = read_history(disk, "/B", "CELLAR");
  // Entry 3 lost its tail, so the highest whole entry is 2 and the new one gets 2 + 1 = 3 again.
  // The wine number, 4 instead of 3, tells it from the lost entry.
  EXPECT_EQ(sequences(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(h.entries.back().wine, 4) << "the new entry, after the damage";
  EXPECT_EQ(h.damage.size(), 1u);
}

}  // namespace
}  // namespace corklore::test
