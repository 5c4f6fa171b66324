#include "store/journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "store/control_file.h"
#include "store/wine_file_set.h"
#include "testing/crash_disk.h"
#include "testing/temp_dir.h"
#include "testing/wine_file_fixture.h"

namespace corklore::test {
namespace {

constexpr const char* kDir = "/J";

// A set of three wines on an in-memory disk, every file flushed.
class JournalTest : public ::testing::Test {
 protected:
  JournalTest() {
    disk.put_directory(kDir);
    create_empty_wine_file(disk, kDir, "CELLAR");
    WineFileSet files(disk, kDir, "CELLAR");
    files.open();
    for (int n = 1; n <= 3; ++n) {
      WineRecord w = make_wine("BORDEAUX", "CHATEAU " + std::to_string(n));
      files.write_whole_wine(n, w, false);
    }
    ChainHeads heads;
    files.set_chain_head(heads, 8, 1);
    files.close();
    before = disk.files(kDir);
  }

  // The journal of a change that rewrites wine 2 and a chain head, as a kill just before the
  // journal's removal leaves it: the change on disk, the journal beside it.
  std::string journal_of_a_change() {
    WineFileSet files(disk, kDir, "CELLAR");
    files.open();
    WineRecord w = make_wine("BAROLO", "CONTI");
    files.write_whole_wine(2, w, false);
    WineRecord extra = make_wine("RIOJA", "ALTA");
    files.write_whole_wine(4, extra, false);  // beyond the old end: undone by cutting the file
    ChainHeads heads;
    files.set_chain_head(heads, 8, 2);
    const std::string journal = disk.files(kDir).at("CELLAR.WJ");
    files.close();
    return journal;
  }

  void put_journal(const std::string& bytes) {
    WineFileSet files(disk, kDir, "CELLAR");
    auto handle = disk.open_record_file(kDir, "CELLAR.WJ", 1, true);
    handle->write(0, bytes);
    handle->sync();
  }

  CrashDisk disk;
  CrashDisk::Files before;
};

// The largest read ever made of a journal on this disk.
class JournalReadsWatched : public CrashDisk {
 public:
  std::unique_ptr<RecordFile> open_record_file(const std::string& dir, const std::string& name, int record_size,
                                               bool create) override {
    auto file = CrashDisk::open_record_file(dir, name, record_size, create);
    if (!name.ends_with(".WJ")) return file;
    return std::make_unique<Watched>(std::move(file), largest_read);
  }
  std::size_t largest_read = 0;

 private:
  class Watched : public RecordFile {
   public:
    Watched(std::unique_ptr<RecordFile> inner, std::size_t& largest) : inner_(std::move(inner)), largest_(largest) {}
    void read(std::int64_t index, std::span<char> out, char fill) override {
      largest_ = std::max(largest_, out.size());
      inner_->read(index, out, fill);
    }
    void write(std::int64_t index, std::span<const char> bytes) override { inner_->write(index, bytes); }
    std::int64_t record_count() override { return inner_->record_count(); }
    void sync() override { inner_->sync(); }
    std::int64_t size_in_bytes() override { return inner_->size_in_bytes(); }
    void truncate(std::int64_t bytes) override { inner_->truncate(bytes); }

   private:
    std::unique_ptr<RecordFile> inner_;
    std::size_t& largest_;
  };
};

// A change of wines all over a large set: a journal of many hundred records, rolled back
// exactly, and read a region at a time, never whole.
TEST(JournalInPieces, ALongJournalIsRolledBackReadingItInPiecesOfARegion) {
  JournalReadsWatched disk;
  disk.put_directory(kDir);
  create_empty_wine_file(disk, kDir, "BIG");
  {
    WineFileSet files(disk, kDir, "BIG");
    files.open();
    for (int n = 1; n <= kMaxWineNumber; n += 7) {
      WineRecord w = make_wine("BORDEAUX", "CHATEAU " + std::to_string(n));
      files.write_whole_wine(n, w, false);
    }
    files.close();
  }
  const CrashDisk::Files before = disk.files(kDir);
  std::string journal;
  {
    WineFileSet files(disk, kDir, "BIG");
    files.open();
    for (int n = kMaxWineNumber; n >= 1; n -= 5) {
      WineRecord w = make_wine("BAROLO", "CONTI " + std::to_string(n));
      files.write_whole_wine(n, w, false);
    }
    journal = disk.files(kDir).at("BIG.WJ");
    files.close();
  }
  ASSERT_GT(parse_journal(journal).records.size(), 1000u);
  {
    auto handle = disk.open_record_file(kDir, "BIG.WJ", 1, true);
    handle->write(0, journal);
    handle->sync();
  }
  disk.largest_read = 0;
  WineFileSet files(disk, kDir, "BIG");
  files.open();
  EXPECT_TRUE(files.take_undone_change());
  EXPECT_EQ(disk.files(kDir), before);
  EXPECT_GT(disk.largest_read, 0u);
  EXPECT_LE(disk.largest_read, static_cast<std::size_t>(journal::kRegionSize));
}

TEST_F(JournalTest, RollingBackPutsEveryByteAndLengthBackAndRemovesTheJournal) {
  const std::string journal = journal_of_a_change();
  ASSERT_NE(disk.files(kDir), before);
  put_journal(journal);
  WineFileSet files(disk, kDir, "CELLAR");
  files.open();
  EXPECT_TRUE(files.take_undone_change());
  EXPECT_FALSE(files.take_undone_change()) << "told once";
  EXPECT_EQ(disk.files(kDir), before);
}

// A journal cut anywhere is read as far as its whole records go; what follows a record that
// fails its checksum is ignored with it.
TEST_F(JournalTest, TornTailsAreIgnoredAndNeverMisread) {
  const std::string journal = journal_of_a_change();
  const ParsedJournal whole = parse_journal(journal);
  ASSERT_GE(whole.records.size(), 4u);
  EXPECT_EQ(whole.torn_bytes, 0);
  std::size_t seen = 0;
  for (std::size_t cut = 0; cut <= journal.size(); ++cut) {
    const ParsedJournal part = parse_journal(journal.substr(0, cut));
    EXPECT_EQ(part.header_torn, cut < static_cast<std::size_t>(journal::kHeaderSize)) << cut;
    ASSERT_GE(part.records.size(), seen) << cut;
    seen = part.records.size();
    for (std::size_t r = 0; r < part.records.size(); ++r) EXPECT_EQ(part.records[r].data, whole.records[r].data);
  }
  std::string flipped = journal;
  flipped[journal::kHeaderSize + journal::kPositionOffset] ^= 0x40;  // the first record's own bytes
  EXPECT_TRUE(parse_journal(flipped).records.empty());
}

// A journal that cannot be read or applied is reported; the files and the journal stay as
// they are.
TEST_F(JournalTest, UnreadableJournalsAreRefusedAndLeftAlone) {
  const std::string journal = journal_of_a_change();
  const CrashDisk::Files after = disk.files(kDir);
  std::string bad_magic = journal, bad_header = journal;
  bad_magic[0] = 'X';
  bad_header[journal::kSaltOffset] ^= 1;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a journal", "hello, this is some other file"},
      {"wrong magic", bad_magic},
      {"header checksum", bad_header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_journal(c.bytes);
    CrashDisk::Files now = disk.files(kDir);
    WineFileSet files(disk, kDir, "CELLAR");
    EXPECT_THROW(files.open(), JournalError);
    EXPECT_EQ(disk.files(kDir), now);
    EXPECT_EQ(disk.files(kDir).at("CELLAR.WJ"), c.bytes);
    disk.remove(kDir, "CELLAR.WJ");
  }
  EXPECT_EQ(disk.files(kDir), after);
}

// A second handle on the set opened without rollback (as the chain checker opens one) leaves a
// change that is still under way alone; once it is committed there is no journal.
TEST_F(JournalTest, AChangeUnderWayIsNotRolledBackByAnOpenerThatReadsItAsItIs) {
  WineFileSet writer(disk, kDir, "CELLAR");
  writer.open();
  WineRecord w = make_wine("BAROLO", "CONTI");
  writer.write_whole_wine(1, w, false);
  ASSERT_TRUE(disk.exists(kDir, "CELLAR.WJ"));
  WineFileSet reader(disk, kDir, "CELLAR");
  reader.open(WineFileSet::Recovery::kNone);
  EXPECT_FALSE(reader.take_undone_change());
  WineRecord seen;
  reader.read_wine(1, seen);
  EXPECT_EQ(seen[field::kAppellation].substr(0, 6), "BAROLO");
  writer.reopen();
  EXPECT_FALSE(disk.exists(kDir, "CELLAR.WJ"));
}

// The control file written on its own is a change of its own; written during a change it
// stands or falls with it.
TEST_F(JournalTest, ControlFileWritesJoinTheChangeUnderWay) {
  WineFileSet files(disk, kDir, "CELLAR");
  files.open();
  ControlSettings settings = files.read_control();
  settings.title = "ALONE";
  files.write_control(settings);
  EXPECT_FALSE(files.change_under_way());
  EXPECT_FALSE(disk.exists(kDir, "CELLAR.WJ"));

  WineRecord w = make_wine("BAROLO", "CONTI");
  files.write_whole_wine(1, w, false);
  settings.title = "WITH THE WINE";
  files.write_control(settings);
  EXPECT_TRUE(files.change_under_way());
  files.open();  // as the recovery does after an error: the change is dropped and undone
  EXPECT_TRUE(files.take_undone_change());
  EXPECT_EQ(files.read_control().title, "ALONE");
  WineRecord back;
  files.read_wine(1, back);
  EXPECT_EQ(back[field::kAppellation].substr(0, 8), "BORDEAUX");
}

// One change over files of every kind: a section file made, the index replaced, a section
// removed, a record file written in place. Cut short (the journal left, as a kill before the
// commit leaves it), the rollback gives back exactly the files there were, bytes and names.
TEST_F(JournalTest, AChangeOfMadeReplacedAndRemovedFilesIsUndoneToTheSetAsItWas) {
  disk.write_lines(kDir, "CELLAR.W0", {" 2 ", "OLD SECTION", "Return to the Main Menu"});
  disk.write_lines(kDir, "CELLAR.W1", {"old text", ""});
  const CrashDisk::Files start = disk.files(kDir);
  {
    WineFileSet files(disk, kDir, "CELLAR");
    files.open();
    files.begin_change();
    files.write_text_file("CELLAR.W2", {"new text", ""});
    files.write_text_file("CELLAR.W0", {" 3 ", "OLD SECTION", "NEW", "Return to the Main Menu"});
    files.remove_file("CELLAR.W1");
    WineRecord w = make_wine("BAROLO", "CONTI");
    files.write_whole_wine(2, w, false);
    ASSERT_FALSE(disk.exists(kDir, "CELLAR.W1"));
    const std::string journal = disk.files(kDir).at("CELLAR.WJ");
    files.open();  // drops the change: its journal stays, and the open rolls it back
    EXPECT_TRUE(files.take_undone_change());
    EXPECT_EQ(disk.files(kDir), start);
    put_journal(journal);  // rolling back once more changes nothing
  }
  WineFileSet again(disk, kDir, "CELLAR");
  again.open();
  EXPECT_EQ(disk.files(kDir), start);
}

// A journal is applied only to the state of the set it was made in: a file it never touched
// that has changed since means the journal is left over from another state, or copied in.
TEST_F(JournalTest, AJournalOfAnotherStateOfTheSetIsRefusedAndNeverApplied) {
  const std::string journal = journal_of_a_change();  // touches CELLAR.W, .WA and .WPO
  WineFileSet files(disk, kDir, "CELLAR");
  files.open();
  ControlSettings control = files.read_control();
  control.printer_flag = 'N';
  files.write_control(control);  // a printer setup since
  files.close();
  const CrashDisk::Files now = disk.files(kDir);
  put_journal(journal);
  WineFileSet opener(disk, kDir, "CELLAR");
  try {
    opener.open();
    ADD_FAILURE() << "the journal was applied";
  } catch (const JournalError& e) {
    EXPECT_NE(std::string(e.what()).find("another state of the set"), std::string::npos) << e.what();
  }
  CrashDisk::Files expected = now;
  expected["CELLAR.WJ"] = journal;
  EXPECT_EQ(disk.files(kDir), expected);
}

// A journal whose header never reached the disk guards nothing: whatever its length, it is
// removed and the set stays as it is.
TEST_F(JournalTest, AJournalWithoutAWholeHeaderIsRemovedAndTold) {
  for (const std::string& bytes : {std::string(), std::string(7, 'C'), std::string(16, '\0'), std::string(600, '\0')}) {
    SCOPED_TRACE(bytes.size());
    put_journal(bytes);
    WineFileSet files(disk, kDir, "CELLAR");
    files.open();
    EXPECT_FALSE(files.take_undone_change());
    EXPECT_TRUE(files.take_empty_journal_removed());
    EXPECT_EQ(disk.files(kDir), before);
  }
}

// A change broken off by the program before the file table (one byte a file, five files) is
// still undone.
TEST_F(JournalTest, AJournalOfTheFirstVersionIsStillRolledBack) {
  auto le = [](std::uint64_t v, int width) {
    std::string out;
    for (int i = 0; i < width; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  const std::string salt = le(7, 4);
  std::string journal = std::string(journal::kFirstMagic) + salt;
  journal += le(crc32(journal), 4);
  auto record = [&](journal::Kind kind, int file, std::uint64_t position, const std::string& data) {
    std::string head = std::string(1, static_cast<char>(kind)) + static_cast<char>(file) + std::string(2, '\0') +
                       le(position, 8) + le(data.size(), 4) + std::string(4, '\0');
    head += le(crc32(data, crc32(head, crc32(salt))), 4);
    return head + data;
  };
  const std::string old_inventory = before.at("CELLAR.W");
  const std::string old_control = before.at("CELLAR.WNA");
  journal += record(journal::kLength, 0, old_inventory.size(), "");
  journal += record(journal::kRegion, 0, 0, old_inventory);
  journal += record(journal::kLength, 4, old_control.size(), "");
  journal += record(journal::kRegion, 4, 0, old_control);
  {
    WineFileSet files(disk, kDir, "CELLAR");
    files.open();
    WineRecord w = make_wine("BAROLO", "CONTI");
    files.write_whole_wine(3, w, false);
    ControlSettings control = files.read_control();
    control.title = "CHANGED";
    files.write_control(control);
    files.close();
  }
  put_journal(journal);
  WineFileSet files(disk, kDir, "CELLAR");
  files.open();
  EXPECT_TRUE(files.take_undone_change());
  EXPECT_EQ(disk.files(kDir), before);
}

// A journal copied in while a program holds the set (as CRKMAIN holds it from start-up on) is
// none of that program's changes: it is never applied, and the next change refuses to begin
// over it rather than write beside it.
TEST_F(JournalTest, AJournalCopiedInWhileTheSetIsHeldIsNeverApplied) {
  std::string copied;
  {
    WineFileSet elsewhere(disk, kDir, "CELLAR");
    elsewhere.open();
    WineRecord w = make_wine("BAROLO", "CONTI");
    elsewhere.write_whole_wine(1, w, false);
    copied = disk.files(kDir).at("CELLAR.WJ");
    elsewhere.open();  // the change dropped and undone: the set is as it was
  }
  ASSERT_EQ(disk.files(kDir), before);

  WineFileSet held(disk, kDir, "CELLAR");
  held.open();
  put_journal(copied);
  WineRecord w = make_wine("CHIANTI", "CASA NOVA");
  try {
    held.write_whole_wine(2, w, false);
    ADD_FAILURE() << "the change began over another's journal";
  } catch (const ChangeRefused& e) {
    EXPECT_EQ(std::string(e.what()), "the journal CELLAR.WJ of another change is in the way");
  }
  held.reopen();  // as after every save
  CrashDisk::Files expected = before;
  expected["CELLAR.WJ"] = copied;
  EXPECT_EQ(disk.files(kDir), expected) << "nothing written, nothing rolled back";
}

// A set reached under another name, through a link inside the drive, journals under the name
// of the control file the link leads to: an opener under either name finds the change.
TEST(JournalName, ALinkToTheControlFileJournalsUnderTheFileItLeadsTo) {
  TempDir dir;
  auto real = make_real_disk();
  create_empty_wine_file(*real, dir.path(), "CELLAR");
  {
    WineFileSet files(*real, dir.path(), "CELLAR");
    files.open();
    WineRecord w = make_wine("BORDEAUX", "CHATEAU 1");
    files.write_whole_wine(1, w, false);
    files.close();
  }
  for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV"})
    std::filesystem::create_symlink("CELLAR" + std::string(suffix), dir.file("X" + std::string(suffix)));
  const std::string inventory = dir.read("CELLAR.W");

  WineFileSet through_link(*real, dir.path(), "X");
  EXPECT_EQ(through_link.journal_name(), "CELLAR.WJ");
  through_link.open();
  WineRecord w = make_wine("BAROLO", "CONTI");
  through_link.write_whole_wine(1, w, false);
  EXPECT_TRUE(std::filesystem::exists(dir.file("CELLAR.WJ")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("X.WJ")));

  WineFileSet cellar(*real, dir.path(), "CELLAR");
  cellar.open();  // a program that crashed through X is undone by the opener of CELLAR
  EXPECT_TRUE(cellar.take_undone_change());
  EXPECT_EQ(dir.read("CELLAR.W"), inventory);
  through_link.open(WineFileSet::Recovery::kNone);  // its change is gone already
}

}  // namespace
}  // namespace corklore::test
