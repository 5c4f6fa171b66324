#include "store/journal.h"

#include <gtest/gtest.h>

#include <string>

#include "store/control_file.h"
#include "store/wine_file_set.h"
#include "testing/crash_disk.h"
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

  JournalFiles names() const {
    JournalFiles j;
    j.directory = kDir;
    j.journal_name = "CELLAR.WJ";
    for (int f = 0; f < journal::kFileCount; ++f) j.names[f] = "CELLAR" + std::string(journal::kSuffix[f]);
    return j;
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

// A second handle on the set (as the chain checker opens one) leaves a change that is still
// under way alone; once it is committed there is no journal.
TEST_F(JournalTest, AChangeUnderWayIsNotRolledBackByAnotherOpener) {
  WineFileSet writer(disk, kDir, "CELLAR");
  writer.open();
  WineRecord w = make_wine("BAROLO", "CONTI");
  writer.write_whole_wine(1, w, false);
  ASSERT_TRUE(disk.exists(kDir, "CELLAR.WJ"));
  WineFileSet reader(disk, kDir, "CELLAR");
  reader.open();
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

}  // namespace
}  // namespace corklore::test
