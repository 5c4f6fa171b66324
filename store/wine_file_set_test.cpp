/*
 * Drives WineFileSet against a temporary directory and checks both what the set reads back and the
 * raw bytes on disk. The fixture's set works through a disk that counts operations and can make a
 * chosen one fail. The early tests pin down record layouts, refusals and names. The later ones
 * cover the change journal, injected failures, and the in-memory image and version number, which
 * must keep step with the inventory file. Where a test opens the set again, the order of commit
 * and open matters, because an open undoes any change not yet committed.
 */
#include "store/wine_file_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/little_endian.h"
#include "testing/fault_injecting_disk.h"
#include "testing/temp_dir.h"
#include "testing/wine_file_fixture.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

using little_endian::int16_bytes;

// Member order matters here: the fault disk refers to the real disk and the set refers to the
// fault disk, so each is built after what it uses and destroyed before it.
class WineFileSetTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<Disk> real = make_real_disk();
  FaultInjectingDisk disk{*real};
  WineFileSet set{disk, dir.path(), "CELLAR"};
  ChainHeads heads;

  // The wine file is laid down first because open() must be able to read the control file. Each
  // test therefore begins with an open set and no wines.
  void SetUp() override {
    create_empty_wine_file(disk, dir.path(), "CELLAR");
    set.open();
  }

  // Record n (1-based) of a file of the set, as bytes on disk.
  std::string record(const std::string& name, int n, int size) { return dir.read(name).substr((n - 1) * size, size); }
  // Reads the file directly rather than through the set, so a write must have reached the file by
  // the time its operation returns, even before a commit. Record 5 starts at byte 4 * 274 = 1096.
  // A file ending before the start makes substr throw; one ending inside the record gives a short
  // string.
  std::string inventory(int n) { return record("CELLAR.W", n, kInventoryRecordSize); }
  std::string tasting(int n) { return record("CELLAR.WA", n, kTastingRecordSize); }
};

TEST_F(WineFileSetTest, OpenCreatesMissingRecordFilesEmpty) {
  for (auto name : {"CELLAR.W", "CELLAR.WA", "CELLAR.WPO", "CELLAR.WAV"}) {
    EXPECT_TRUE(fs::exists(dir.file(name))) << name;
    EXPECT_EQ(fs::file_size(dir.file(name)), 0u) << name;
  }
  EXPECT_TRUE(set.is_open());
}

TEST_F(WineFileSetTest, HeaderHoldsStatusAndFourDigitLinks) {
  WineRecord wine = make_wine("BORDEAUX", "CHATEAU X");
  wine.status = 1;
  // Each of the four chains takes eight digits after the status, next link first and then previous
  // link. Chain 2 therefore starts at offset 1 + 8 = 9, and 27 becomes "0027" there.
  wine.next[2] = 27;
  // The body has to be assembled first because write_header writes the held body along with the
  // header. An assembled body belongs to no record yet, so it is not replaced by what record 5
  // holds on disk.
  set.assemble_body(wine);
  set.write_header(5, wine);
  EXPECT_EQ(inventory(5).substr(0, kHeaderSize),
            "1"
            "00000000"
            "00270000"
            "00000000"
            "00000000");

  // Slot 0 of both arrays belongs to no chain and is not stored. Chain 3, with next 333 and
  // previous 7, becomes "03330007"; 9999 is the largest link four digits can hold.
  wine.next = {0, 1, 22, 333, 9999};
  wine.prev = {0, 4444, 0, 7, 10};
  set.write_header(5, wine);
  EXPECT_EQ(inventory(5).substr(0, kHeaderSize),
            "1"
            "00014444"
            "00220000"
            "03330007"
            "99990010");
  WineRecord back;
  set.read_header(5, back);
  EXPECT_EQ(back.status, 1);
  EXPECT_EQ(back.next, wine.next);
  EXPECT_EQ(back.prev, wine.prev);
}

// Follows one wine through write_whole_wine to its bytes in both record files, then back through
// read_wine and read_tasting. Filled, padded and empty fields are mixed so that a field of the
// wrong width would shift those after it.
TEST_F(WineFileSetTest, WholeWineIsStoredFieldByFieldAtItsBytes) {
  WineRecord wine = make_wine("BORDEAUX", "CHATEAU MARGAUX", "1985", "RED", "FRANCE", "");
  wine[field::kTastingDate] = "04/01/89";
  wine[field::kFirstDescriptor] = "3";
  wine[field::kComment1] = "FIRM";
  wine[field::kFirstScore] = "4";
  wine.status = 1;
  wine.next[1] = 3;
  set.write_whole_wine(2, wine, /*erased_header=*/false);

  std::string inv = inventory(2);
  ASSERT_EQ(inv.size(), 274u);
  // Turns an inclusive range counted from 1 into a substring: bytes(34, 64) is substr(33, 31), the
  // 31 characters of the Appellation just after the 33-byte header.
  auto bytes = [&](int from, int to) { return inv.substr(from - 1, to - from + 1); };  // numbered from 1
  EXPECT_EQ(bytes(1, 33),
            "1"
            "00030000" +
                std::string(24, '0'));
  EXPECT_EQ(bytes(34, 64), "BORDEAUX" + std::string(23, ' '));
  EXPECT_EQ(bytes(65, 95), "CHATEAU MARGAUX" + std::string(16, ' '));
  EXPECT_EQ(bytes(96, 99), "1985");
  EXPECT_EQ(bytes(100, 108), "RED      ");
  EXPECT_EQ(bytes(109, 118), "FRANCE    ");
  EXPECT_EQ(bytes(119, 138), "\\" + std::string(19, ' '));  // empty Region
  EXPECT_EQ(bytes(139, 165), "CORNER SHOP" + std::string(16, ' '));
  EXPECT_EQ(bytes(166, 173), "03/15/88");
  EXPECT_EQ(bytes(174, 179), "12.50 ");
  EXPECT_EQ(bytes(180, 185), "\\     ");  // empty Value
  EXPECT_EQ(bytes(190, 193), "A1  ");
  EXPECT_EQ(bytes(274, 274), "\\");  // Sweetness, one character

  std::string tst = tasting(2);
  ASSERT_EQ(tst.size(), 227u);
  EXPECT_EQ(tst.substr(0, 8), "04/01/89");
  EXPECT_EQ(tst.substr(8, 4), "\\   ");
  // One-character fields sit side by side with no padding: the first descriptor holds "3" and the
  // empty one after it holds just the mark.
  EXPECT_EQ(tst.substr(12, 2), "3\\");
  EXPECT_EQ(tst.substr(27, 65), "FIRM" + std::string(61, ' '));
  EXPECT_EQ(tst.substr(222, 2), "4\\");
  EXPECT_EQ(tst.substr(226, 1), "1");  // colour code, stored as it is

  // The buffer now holds the marks too; unmark_empty turns them back.
  EXPECT_EQ(wine[field::kRegion], "\\");
  WineRecord back;
  set.read_wine(2, back);
  EXPECT_EQ(back[field::kRegion], "\\" + std::string(19, ' '));
  // Fields come back at full stored width. unmark_empty turns a leading mark into an empty string
  // whatever padding follows, but leaves other text padded: BORDEAUX keeps its 23 blanks to make
  // 31 characters.
  EXPECT_EQ(unmark_empty(back[field::kRegion]), "");
  EXPECT_EQ(unmark_empty(back[field::kAppellation]), "BORDEAUX" + std::string(23, ' '));
  EXPECT_EQ(back.number, 2);
  set.read_tasting(2, back);
  EXPECT_EQ(back[field::kComment1], "FIRM" + std::string(61, ' '));
  EXPECT_EQ(back[field::kColourCode], "1");
}

TEST_F(WineFileSetTest, ColourCodeOfAnUntastedWineIsKeptAndAnEmptyOneIsABlank) {
  WineRecord wine = make_wine("CHABLIS", "DOMAINE Y", "1986", "WHITE");
  wine[field::kColourCode] = "2";
  set.write_whole_wine(1, wine, true);
  EXPECT_EQ(tasting(1).substr(226), "2");
  EXPECT_EQ(tasting(1).substr(0, 8), "\\       ");
  // The marking covers fields 1 to 41 and the colour code is field 42, so an empty one is padded
  // to a blank instead of becoming "\". The other empty fields already carry their marks from the
  // first write.
  wine[field::kColourCode] = "";
  set.write_whole_wine(1, wine, true);
  EXPECT_EQ(tasting(1).substr(226), " ");
}

TEST_F(WineFileSetTest, ErasedHeaderIsThirtyThreeZeros) {
  WineRecord wine = make_wine("CHABLIS", "DOMAINE Y");
  wine.status = 1;
  wine.next = {0, 1, 2, 3, 4};
  // The erased header overrides the status and links set in the wine, but the body is still
  // written from its fields, which is why CHABLIS is found right after the 33 zeros.
  set.write_whole_wine(1, wine, /*erased_header=*/true);
  EXPECT_EQ(inventory(1).substr(0, 33), std::string(33, '0'));
  EXPECT_EQ(inventory(1).substr(33, 7), "CHABLIS");
}

TEST_F(WineFileSetTest, RecordsBeyondTheEndReadAsErasedBlankWines) {
  WineRecord wine = make_wine("X", "Y");
  // Status and link are given nonzero values first, so the zeros expected below can only come from
  // the read overwriting them, not from a record that was blank to begin with.
  wine.status = 1;
  wine.next[1] = 5;
  set.read_wine(40, wine);
  EXPECT_EQ(wine.status, 0);
  EXPECT_EQ(wine.next, (std::array<int, 5>{}));
  EXPECT_EQ(wine[field::kAppellation], std::string(31, ' '));
  set.read_tasting(40, wine);
  EXPECT_EQ(wine[field::kComment3], std::string(65, ' '));
  EXPECT_EQ(fs::file_size(dir.file("CELLAR.W")), 0u);  // reading wrote nothing
}

TEST_F(WineFileSetTest, HeaderRewriteKeepsTheRestOfTheRecord) {
  WineRecord wine = make_wine("RIOJA", "BODEGAS Z", "1982", "RED", "SPAIN", "ALTA");
  wine.status = 1;
  set.write_whole_wine(3, wine, false);
  std::string body = inventory(3).substr(33);

  WineRecord header;
  // Reading the header makes record 3 the owner of the held body, so the write below puts the same
  // 241 body bytes back behind the new header.
  set.read_header(3, header);
  header.status = 0;
  header.next = header.prev = {};
  set.write_header(3, header);
  EXPECT_EQ(inventory(3), std::string(33, '0') + body);
}

// Writing a header writes the body bytes held with it; if those came from another record,
// wine 1's fields must not be copied into wine 2's record.
TEST_F(WineFileSetTest, HeaderWriteNeverCopiesAnotherWinesBody) {
  WineRecord first = make_wine("MEDOC", "ONE"), second = make_wine("GRAVES", "TWO");
  set.write_whole_wine(1, first, false);
  set.write_whole_wine(2, second, false);
  WineRecord header;
  set.read_header(2, header);
  WineRecord other;
  // This read comes between the header read and the header write on purpose: it leaves wine 1's
  // body in the buffer. write_header(2) must notice the different owner and fetch record 2's own
  // body before writing.
  set.read_wine(1, other);
  header.status = 1;
  set.write_header(2, header);
  EXPECT_EQ(inventory(2).substr(33, 6), "GRAVES");
  EXPECT_EQ(inventory(1).substr(33, 5), "MEDOC");
}

TEST_F(WineFileSetTest, OverlongFieldsAndLinksBeyondFourDigitsAreRefusedUnwritten) {
  // The Appellation is 31 characters wide, so 32 is the shortest text that does not fit. It is
  // refused with length_error rather than cut.
  WineRecord wine = make_wine(std::string(32, 'A'), "P");
  EXPECT_THROW(set.write_whole_wine(1, wine, false), std::length_error);
  wine = make_wine("A", "P");
  wine.next[3] = 10000;
  EXPECT_THROW(set.write_whole_wine(1, wine, false), std::out_of_range);
  wine.next[3] = -1;
  EXPECT_THROW(set.write_whole_wine(1, wine, false), std::out_of_range);
  // A size of 0 shows that the range and length checks come before any record byte is written, so
  // a refused wine leaves no partial record.
  EXPECT_EQ(fs::file_size(dir.file("CELLAR.W")), 0u);
  EXPECT_THROW(set.read_wine(0, wine), std::out_of_range);
  EXPECT_THROW(set.read_wine(10000, wine), std::out_of_range);
}

TEST_F(WineFileSetTest, ChainHeadsAreSixteenBitLowByteFirst) {
  // The file holds 411 entries in 822 bytes. Entry 411 sits at offset 2 * 410 = 820, its last two
  // bytes, so entries 412 and 413 lie past the end.
  std::string file(kChainHeadRecords * 2 - 4, '\0');  // two records short: they read as 0
  file.replace(0, 2, int16_bytes(7));
  file.replace(2 * 410, 2, int16_bytes(-2));
  dir.write("CELLAR.WPO", file);
  set.reopen();
  set.load_chain_heads(heads);
  EXPECT_EQ(heads.head(1), 7);
  EXPECT_EQ(heads.head(411), -2);
  EXPECT_EQ(heads.wine_count(), 0);

  // 258 is 0x0102, whose two bytes differ, so swapping low and high would give 513 instead.
  set.set_chain_head(heads, 300, 258);
  EXPECT_EQ(heads.head(300), 258);
  EXPECT_EQ(record("CELLAR.WPO", 300, 2), int16_bytes(258));
  heads.entry[kWineCountEntry] = 12;
  heads.entry[kHighestNumberEntry] = 9999;
  set.write_counters(heads);
  EXPECT_EQ(record("CELLAR.WPO", 412, 2), int16_bytes(12));
  EXPECT_EQ(record("CELLAR.WPO", 413, 2), int16_bytes(9999));
  // Entry 414 is one past the table, and 40000 is above 32767, the largest signed 16-bit value.
  // The fresh load below also shows that neither refusal changed the table or the file.
  EXPECT_THROW(set.set_chain_head(heads, 414, 1), std::out_of_range);
  EXPECT_THROW(set.set_chain_head(heads, 1, 40000), std::out_of_range);

  ChainHeads again;
  set.load_chain_heads(again);
  EXPECT_EQ(again.entry, heads.entry);
}

TEST_F(WineFileSetTest, ChainHeadTableIsLoadedInOneRead) {
  long reads = disk.operations(DiskOp::read);
  set.load_chain_heads(heads);
  EXPECT_EQ(disk.operations(DiskOp::read) - reads, 1);
}

// An operation checks the data disk at its first access, and record files reopened inside it
// join it; once it ends, every access checks again, so a disk taken out in between is noticed.
TEST_F(WineFileSetTest, OperationChecksTheDiskOnceAndAccessesCheckAgainAfterIt) {
  // The set is constructed before its directory exists, which works because its files are first
  // looked at by open().
  WineFileSet files{*real, dir.path() + "/drive", "CELLAR"};
  fs::create_directory(dir.path() + "/drive");
  create_empty_wine_file(*real, dir.path() + "/drive", "CELLAR");
  files.open();
  WineRecord wine = make_wine("A", "B");
  {
    WineFileSet::Operation save(files);
    files.write_whole_wine(1, wine, false);
    // The reopen commits the wine just written and replaces the open record files. The new ones
    // join the operation still alive, and the nested operation ends without ending the outer one.
    files.reopen();
    WineFileSet::Operation nested(files);
    files.read_wine(1, wine);
  }
  // Renaming the directory stands for taking the disk out. On POSIX systems open files stay
  // readable through a rename, so the failure has to come from the presence check, not from the
  // read itself.
  fs::rename(dir.path() + "/drive", dir.path() + "/away");
  EXPECT_THROW(files.read_wine(1, wine), DiskError);
  {
    WineFileSet::Operation walk(files);
    EXPECT_THROW(files.read_wine(1, wine), DiskError);
  }
  fs::rename(dir.path() + "/away", dir.path() + "/drive");
  {
    WineFileSet::Operation walk(files);
    files.read_wine(1, wine);
    EXPECT_EQ(wine[2], "B" + std::string(30, ' '));
  }
}

TEST_F(WineFileSetTest, FreedNumbersGoOntoTheStackAndLowerTheHighestOnlyForTheHighest) {
  heads.entry[kWineCountEntry] = 5;
  heads.entry[kHighestNumberEntry] = 5;
  // Record 1 of the stack file holds the number of the record with the top entry. On an empty file
  // the first push stores 5 in record 2 and sets the top to 2. Over the three pushes the wine
  // count goes 5, 4, 3, 2 and the highest number 5, 4, 4, 3.
  set.push_freed_number(heads, 5);  // the highest: 5 -> 4
  EXPECT_EQ(dir.read("CELLAR.WAV"), int16_bytes(2) + int16_bytes(5));
  EXPECT_EQ(heads.wine_count(), 4);
  EXPECT_EQ(heads.highest_number(), 4);

  set.push_freed_number(heads, 2);  // not the highest
  EXPECT_EQ(dir.read("CELLAR.WAV"), int16_bytes(3) + int16_bytes(5) + int16_bytes(2));
  EXPECT_EQ(heads.highest_number(), 4);

  set.push_freed_number(heads, 4);  // the highest again: lowered by one
  EXPECT_EQ(heads.highest_number(), 3);
  EXPECT_EQ(heads.wine_count(), 2);
  EXPECT_EQ(record("CELLAR.WPO", 412, 2), int16_bytes(2));
  EXPECT_EQ(record("CELLAR.WPO", 413, 2), int16_bytes(3));
  EXPECT_EQ(record("CELLAR.WAV", 4, 2), int16_bytes(4));
}

TEST_F(WineFileSetTest, ControlFileRoundTripLeavesRecordFilesUsable) {
  ControlSettings s = set.read_control();
  EXPECT_EQ(s.title, "CELLAR");
  s.printer_flag = 'N';
  s.notice_line[0] = "HOLDER";
  set.write_control(s);
  ControlSettings back = set.read_control();
  EXPECT_EQ(back.printer_flag, 'N');
  EXPECT_EQ(back.notice_holder(), "HOLDER");
  EXPECT_EQ(dir.read("CELLAR.WNA").substr(0, 12), "CELLAR,N,Y\r\n");
  WineRecord wine = make_wine("A", "B");
  EXPECT_NO_THROW(set.write_whole_wine(1, wine, true));
}

TEST_F(WineFileSetTest, NamesInOtherCaseAreFound) {
  TempDir lower;
  real->write_lines(lower.path(), "cellar.wna", format_control_lines(ControlSettings{}));
  lower.write("cellar.w", std::string(274, ' '));
  WineFileSet upper(*real, lower.path(), "CELLAR");
  upper.open();
  EXPECT_EQ(upper.file_name(".WNA"), "cellar.wna");
  EXPECT_EQ(upper.inventory_record_count(), 1);
  // The existing lower-case file must be used rather than a second one made. This check needs a
  // file system that tells case apart; elsewhere the upper-case name would find the same file.
  EXPECT_FALSE(fs::exists(lower.file("CELLAR.W")));
  EXPECT_TRUE(fs::exists(lower.file("CELLAR.WA")));  // made under the name typed
}

TEST_F(WineFileSetTest, BadBaseNamesAndMissingControlFilesAreMissingFiles) {
  // The base name "." plus ".WNA" gives "..WNA". With that file present, "." can only be refused
  // by the name check, not because its control file is missing. The check for "..W" further down
  // shows that no record file was made for it either.
  dir.write("..WNA", "X,Y,Y\r\n");
  // The explicit length 7 keeps the NUL inside the string; without it the constructor would stop
  // there and test the plain name "CEL".
  for (std::string base : {std::string(""), std::string("."), std::string(".."), std::string("../CELLAR"),
                           std::string("A/B"), std::string("CEL\0LAR", 7), std::string("NOTHERE")}) {
    SCOPED_TRACE(base);
    WineFileSet bad(disk, dir.path(), base);
    EXPECT_THROW(bad.open(), DiskError);
    EXPECT_THROW(bad.read_control(), DiskError);
    EXPECT_FALSE(bad.is_open());
  }
  EXPECT_FALSE(fs::exists(dir.file("..W")));
  // A control file that exists but holds no first value is refused like a missing one.
  dir.write("EMPTY.WNA", "");
  WineFileSet empty(disk, dir.path(), "EMPTY");
  EXPECT_THROW(empty.open(), DiskError);
}

TEST_F(WineFileSetTest, ClosedSetRefusesRecordOperationsAsDiskErrors) {
  set.close();
  WineRecord wine;
  EXPECT_THROW(set.read_wine(1, wine), DiskError);
  EXPECT_THROW(set.load_chain_heads(heads), DiskError);
  set.reopen();
  EXPECT_NO_THROW(set.read_wine(1, wine));
}

// A change stands once reopen has flushed the files it wrote and removed the journal; a flush
// that fails leaves the journal, and the next open undoes the change.
TEST_F(WineFileSetTest, ReopenFlushesTheFilesOfTheChangeThenRemovesItsJournal) {
  WineRecord wine = make_wine("A", "B");
  set.write_whole_wine(1, wine, false);
  EXPECT_TRUE(fs::exists(dir.file("CELLAR.WJ")));
  long syncs = disk.operations(DiskOp::sync);
  set.reopen();
  // Only files the change wrote are flushed; the chain heads and the free-number stack were not
  // touched and add no sync.
  EXPECT_EQ(disk.operations(DiskOp::sync) - syncs, 2);  // inventory and tasting
  EXPECT_FALSE(fs::exists(dir.file("CELLAR.WJ")));

  WineRecord other = make_wine("C", "D");
  set.write_whole_wine(1, other, false);
  // The first flush fails before the journal is removed, so the change is not committed. The next
  // open brings back wine "A", which the earlier reopen had committed.
  disk.fail_nth(1, DiskOp::sync);
  EXPECT_THROW(set.reopen(), DiskError);
  EXPECT_TRUE(fs::exists(dir.file("CELLAR.WJ")));
  set.open();
  EXPECT_TRUE(set.take_undone_change());
  WineRecord back;
  set.read_wine(1, back);
  EXPECT_EQ(back[field::kAppellation].substr(0, 2), "A ");
}

TEST_F(WineFileSetTest, DirectoryRemovedWhileOpenFailsInsteadOfWritingIntoAGhost) {
  fs::remove_all(dir.path());
  WineRecord wine = make_wine("A", "B");
  EXPECT_THROW(set.write_whole_wine(1, wine, false), DiskError);
  EXPECT_THROW(set.read_wine(1, wine), DiskError);
  EXPECT_THROW(set.reopen(), DiskError);
  fs::create_directory(dir.path());  // the disk comes back
  create_empty_wine_file(*real, dir.path(), "CELLAR");
  EXPECT_NO_THROW(set.open());
}

TEST_F(WineFileSetTest, ReadCountersCountRecordReads) {
  WineRecord wine;
  long inv = WineFileSetProbe::inventory_reads(set), tst = WineFileSetProbe::tasting_reads(set);
  set.read_wine(1, wine);
  set.read_header(2, wine);
  set.read_tasting(1, wine);
  EXPECT_EQ(WineFileSetProbe::inventory_reads(set) - inv, 2);
  EXPECT_EQ(WineFileSetProbe::tasting_reads(set) - tst, 1);
}

// Every disk access of every operation can fail; each failure is a DiskError, and once the
// disk works again the set opens and reads as before.
TEST_F(WineFileSetTest, EveryDiskFailureOfEveryOperationIsADiskError) {
  WineRecord stored = make_wine("MEDOC", "ONE");
  stored.status = 1;
  set.write_whole_wine(1, stored, false);
  // Committing makes this wine the state that each later open rolls back to. Left uncommitted, it
  // would be undone by the first open in the loop.
  set.commit_change();
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"open", [&] { set.open(); }},
      {"reopen", [&] { set.reopen(); }},
      {"read control", [&] { set.read_control(); }},
      {"write control", [&] { set.write_control(set.read_control()); }},
      {"load chain heads", [&] { set.load_chain_heads(heads); }},
      {"set chain head", [&] { set.set_chain_head(heads, 1, 1); }},
      {"read wine and tasting",
       [&] {
         WineRecord w;
         set.read_wine(1, w);
         set.read_tasting(1, w);
       }},
      {"write whole wine",
       [&] {
         WineRecord w = stored;
         set.write_whole_wine(1, w, false);
       }},
      {"rewrite header",
       [&] {
         WineRecord w;
         set.read_header(1, w);
         set.write_header(1, w);
       }},
      {"push freed number",
       [&] {
         ChainHeads h;
         // The table is built anew on each run because push_freed_number lowers its counters; a
         // shared one would drift from run to run.
         h.entry[kWineCountEntry] = 2;
         set.push_freed_number(h, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set.open();
    // A run without faults counts the disk operations of the case. The loop then repeats it once
    // per operation, failing the first, the second and so on to the last.
    long before = disk.operations();
    c.run();
    long ops = disk.operations() - before;
    // With a count of 0 the loop below would not run and the case would pass without testing a
    // failure.
    ASSERT_GT(ops, 0);
    for (long n = 1; n <= ops; ++n) {
      // Opening undoes what the previous attempt left, so each attempt starts from the same files
      // and the n-th operation falls at the same step as in the counted run.
      set.open();
      disk.fail_nth(n);
      EXPECT_THROW(c.run(), DiskError) << "operation " << n << " of " << ops;
      disk.clear_faults();
    }
    set.open();
    WineRecord w;
    set.read_wine(1, w);
    EXPECT_EQ(w[field::kProducer].substr(0, 3), "ONE");
  }
}

}  // namespace
}  // namespace corklore::test

namespace corklore::test {
namespace {

// A header read leaves the fields in the file until they are asked for; whichever are asked
// for, in or out of an operation, they are the record's own, and a header written back over a
// record read this way leaves every byte of its body as it was.
TEST_F(WineFileSetTest, FieldsAfterAHeaderReadAreTheRecordsOwnAndItsBodyStaysWhole) {
  // Each wine's texts carry its own number, so a field taken from the wrong record shows up at
  // once.
  for (int n = 1; n <= 3; ++n) {
    WineRecord wine = make_wine("APPELLATION " + std::to_string(n), "PRODUCER " + std::to_string(n));
    wine[field::kFood] = "FOOD OF WINE " + std::to_string(n);
    wine.status = 1;
    set.write_whole_wine(n, wine, false);
  }
  WineRecord whole;
  set.read_wine(2, whole);
  const std::string record_2 = inventory(2);

  for (const bool in_operation : {false, true}) {
    SCOPED_TRACE(in_operation ? "in an operation" : "outside an operation");
    // The optional lets the second pass hold an operation until the end of the loop body while the
    // first pass runs without one. Inside an operation fields are fetched singly; outside, the
    // first request brings in the rest of the record.
    std::optional<WineFileSet::Operation> operation;
    if (in_operation) operation.emplace(set);
    WineRecord header;
    set.read_header(3, header);  // another record's bytes held before
    set.read_header(2, header);
    // The fields are asked for out of record order, and Food twice, so both a fetch from the file
    // and an answer from bytes already held are compared.
    for (const int f : {field::kFood, field::kProducer, field::kSweetness, field::kFood})
      EXPECT_EQ(set.stored_field(f), whole[f]) << "field " << f;
    header.next[1] = 7;
    // In the operation only the three fields asked for are held at this point. The others must be
    // fetched before the record is written, or its body would be lost or mixed with record 3's.
    set.write_header(2, header);
    EXPECT_EQ(inventory(2).substr(kHeaderSize), record_2.substr(kHeaderSize));
    EXPECT_EQ(inventory(2).substr(1, 4), "0007");
    // Putting the link back restores record 2 exactly, so the second pass starts from the same
    // bytes.
    header.next[1] = 0;
    set.write_header(2, header);
    EXPECT_EQ(inventory(2), record_2);
  }
}

// The image of what walks read says what the file says after every write, and is gone once a
// write to the inventory file failed, until it is made again from the file.
// What a search learnt from the inventory file's records holds while the version stands: it
// moves at every write of the file (one that failed too), every open or reopen and every image
// dropped, and at nothing that only reads.
TEST_F(WineFileSetTest, InventoryVersionMovesAtEveryChangeOfTheFileAndNothingElse) {
  WineRecord wine = make_wine("MEDOC", "CHATEAU A");
  wine.status = 1;
  set.write_whole_wine(1, wine, false);
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  // The steps run in order on the same set and wine. The reopen commits the writes before it, so
  // the open that follows has nothing to undo, and the failing write comes last because its change
  // can no longer be committed.
  const std::vector<Step> steps = {
      {"a record read", [&] { set.read_wine(1, wine); }, false},
      {"a header read and a field",
       [&] {
         set.read_header(1, wine);
         (void)set.stored_field(2);
       },
       false},
      {"a tasting read", [&] { set.read_tasting(1, wine); }, false},
      {"the image made", [&] { (void)set.image(); }, false},
      {"a scan of every record", [&] { set.scan_inventory([](int, std::string_view) {}); }, false},
      {"a header written",
       [&] {
         set.read_header(1, wine);
         set.write_header(1, wine);
       },
       true},
      {"a whole wine written", [&] { set.write_whole_wine(2, wine, false); }, true},
      {"the set reopened", [&] { set.reopen(); }, true},
      {"the set opened", [&] { set.open(); }, true},
      {"the image dropped", [&] { WineFileSetProbe::drop_image(set); }, true},
      {"a write that failed",
       [&] {
         // The record is read before the fault is armed, so the failure strikes inside
         // write_header and not in this read.
         set.read_wine(1, wine);
         disk.fail_nth(1);
         EXPECT_THROW(set.write_header(1, wine), DiskError);
         disk.clear_faults();
       },
       true},
  };
  for (const Step& step : steps) {
    const unsigned long before = set.inventory_version();
    step.run();
    EXPECT_EQ(set.inventory_version() != before, step.moves) << step.what;
  }
}

TEST_F(WineFileSetTest, ImageFollowsEveryInventoryWriteAndGoesWithAFailedOne) {
  // Compares the image kept up to date through writes with one made from the file by a second set.
  // Both are also checked against read_wine, since two images could share the same mistake.
  auto same_as_file = [&](int highest) {
    WineFileSet fresh{*real, dir.path(), "CELLAR"};
    // The commit must come before the second set opens: that open would take a journal still lying
    // there for an interrupted change and roll it back.
    set.commit_change();
    fresh.open();
    const InventoryImage* image = set.image();
    ASSERT_NE(image, nullptr);
    // Going two numbers past the highest wine checks that the image answers for records beyond the
    // end as a read does, with blanks.
    for (int n = 1; n <= highest + 2; ++n) {
      EXPECT_EQ(image->status(n), fresh.image()->status(n)) << n;
      for (int k = 1; k <= kIndexCount; ++k) EXPECT_EQ(image->next(k, n), fresh.image()->next(k, n)) << n;
      for (const int f : {field::kAppellation, field::kProducer})
        EXPECT_EQ(image->stored_name(f, n), fresh.image()->stored_name(f, n)) << n;
      WineRecord w;
      fresh.read_wine(n, w);
      EXPECT_EQ(image->status(n), w.status) << n;
      EXPECT_EQ(image->next(2, n), w.next[2]) << n;
      EXPECT_EQ(image->stored_name(field::kProducer, n), w[field::kProducer]) << n;
    }
  };
  // Asking for the image now is what makes the writes below update it. First asked for later, it
  // would simply be made from the finished file.
  ASSERT_NE(set.image(), nullptr);  // made from the empty file, then kept in step
  WineRecord wine = make_wine("MEDOC", "CHATEAU A");
  wine.status = 1;
  wine.next = {0, 4, 3, 2, 1};
  set.write_whole_wine(5, wine, false);  // beyond the end: records 1..4 read blank
  same_as_file(5);
  wine[field::kProducer] = "CHATEAU B";
  wine.next[2] = 9;
  // With the erased header the image must show status 0 and no links for wine 2, although the
  // record passed in has status 1 and a next link of 9.
  set.write_whole_wine(2, wine, true);
  set.read_header(5, wine);
  wine.status = 0;
  set.write_header(5, wine);
  same_as_file(5);

  set.read_wine(2, wine);
  disk.fail_nth(1);
  EXPECT_THROW(set.write_header(2, wine), DiskError);
  disk.clear_faults();
  // After a failed write it is unknown what the file holds, so the image is given up rather than
  // kept. Only opening the record files again allows a new one.
  EXPECT_EQ(set.image(), nullptr);
  set.open();  // made again from the file as the open left it
  same_as_file(5);
}

}  // namespace
}  // namespace corklore::test
