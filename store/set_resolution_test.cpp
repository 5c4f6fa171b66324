// The links of a set on the real disk: each layout of a drive's directory is either taken,
// with the plain files every access of the set then goes to, or refused naming the link and
// what it leads to.

#include "store/set_resolution.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

// A drive's directory holding FRIEND (no inventory file yet) beside MYCELLAR, a plain file of
// no set, and a sub-directory; a file outside the drive.
struct Layout {
  // Each file holds its own name as its text, so a later read shows whether anything was written
  // through a link. FRIEND.W is left out for the tests to make. mycellar.wj and MYCELLAR.W.part
  // stand there as targets in another set's family that differ in case or carry a longer ending.
  Layout() {
    fs::create_directory(drive());
    fs::create_directory(drive() + "/sub");
    for (const char* name : {"FRIEND.WNA", "FRIEND.WA", "FRIEND.WPO", "FRIEND.WAV", "MYCELLAR.WNA", "MYCELLAR.W",
                             "MYCELLAR.WA", "MYCELLAR.WPO", "MYCELLAR.WAV", "MYCELLAR.W3", "mycellar.wj",
                             "MYCELLAR.W.part", "FRIEND.WJ", "data.bin", "sub/data.bin"})
      put(name);
    root.write("OUTSIDE.W", "outside");
  }
  std::string drive() const { return root.file("drive"); }
  void put(const std::string& name) const { root.write("drive/" + name, name); }
  // Any old entry goes first, since a symbolic link cannot be made over a name that exists;
  // removing a name that is not there is no error. The target is stored as given and not looked
  // at, so links that lead nowhere or to themselves can be laid too.
  void link(const std::string& name, const std::string& target) const {
    fs::remove(drive() + "/" + name);
    fs::create_symlink(target, drive() + "/" + name);
  }
  ResolvedSet resolve(const std::string& base) { return ResolvedSet::resolve(*disk, drive(), base); }

  TempDir root;
  std::unique_ptr<Disk> disk = make_real_disk();
};

// Layout is a base so that the tests call put, link and resolve directly, each in a directory of
// its own. It also stands alone, which lets the table of refusals build one per case.
class SetResolution : public testing::Test, public Layout {};

TEST_F(SetResolution, LinksToPlainFilesOfNoOtherSetAreFollowed) {
  put("FRIEND.W");
  // FRIEND.WJ is in the directory too, yet it is missing from the list: the journal is no member
  // of the set.
  EXPECT_EQ(resolve("FRIEND").files(),
            (std::vector<std::string>{"FRIEND.W", "FRIEND.WA", "FRIEND.WAV", "FRIEND.WNA", "FRIEND.WPO"}));

  link("FRIEND.W", "data.bin");
  // Three spellings of a target are taken: a bare name, a full path, and a path that leaves the
  // drive's directory and comes back. What counts is where the link ends. The targets may be made
  // after the links, as only the state at resolve matters.
  link("FRIEND.WA", drive() + "/FRIEND.tasting");
  put("FRIEND.tasting");
  link("FRIEND.WPO", "../drive/heads");
  put("heads");
  const ResolvedSet set = resolve("FRIEND");
  EXPECT_EQ(set.identity(), "FRIEND");
  EXPECT_EQ(set.journal_name(), "FRIEND.WJ");
  EXPECT_EQ(set.member(".W")->file, "data.bin");
  EXPECT_EQ(set.member(".wa")->file, "FRIEND.tasting");
  EXPECT_EQ(set.member(".WPO")->file, "heads");
  EXPECT_EQ(set.file_for("FRIEND.W"), "data.bin");
  EXPECT_EQ(set.file_for("FRIEND.W5"), "FRIEND.W5") << "made under its own name";
  EXPECT_EQ(set.file_for("MYCELLAR.W"), std::nullopt);
  EXPECT_EQ(set.file_for("notes.txt"), std::nullopt);
}

// A set stored in small letters keeps its journal in them, whatever case its name is asked in.
TEST_F(SetResolution, TheJournalIsNamedAsTheControlFileIsStored) {
  // The set is asked for as LOW but stored as low: the stem comes from the stored control file,
  // while the journal's own ending stays in capitals.
  for (const char* suffix : {".wna", ".w", ".wa"}) put(std::string("low") + suffix);
  const ResolvedSet set = resolve("LOW");
  EXPECT_EQ(set.journal_name(), "low.WJ");
  EXPECT_EQ(set.files(), (std::vector<std::string>{"low.w", "low.wa", "low.wna"}));
  EXPECT_EQ(set.file_for("low.w1"), "low.w1");
  // With no control file on the disk there is no stored spelling to follow, so the journal takes
  // the base name as it was asked for.
  EXPECT_EQ(resolve("NEW").journal_name(), "NEW.WJ");
}

// A whole set under a second name is the set it leads to: its files and its journal.
TEST_F(SetResolution, ASetWhoseControlFileLeadsToAnotherIsThatSetUnderASecondName) {
  for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV"})
    link(std::string("X") + suffix, std::string("MYCELLAR") + suffix);
  const ResolvedSet set = resolve("X");
  EXPECT_EQ(set.identity(), "MYCELLAR");
  EXPECT_EQ(set.journal_name(), "MYCELLAR.WJ");
  EXPECT_EQ(set.files(), (std::vector<std::string>{"MYCELLAR.W", "MYCELLAR.W3", "MYCELLAR.WA", "MYCELLAR.WAV",
                                                   "MYCELLAR.WNA", "MYCELLAR.WPO"}));
  // No link X.W3 was laid. The member is found in MYCELLAR's family all the same and is given the
  // name it would have under X.
  EXPECT_EQ(set.member(".W3")->name, "X.W3");
  EXPECT_EQ(set.file_for("X.W"), "MYCELLAR.W");
  // A file still to be made goes under the family's name, so that it is found from both X and
  // MYCELLAR.
  EXPECT_EQ(set.file_for("X.W7"), "MYCELLAR.W7");
}

TEST_F(SetResolution, EveryOtherLinkRefusesTheSetNamingTheLinkAndWhereItLeads) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> links;
    std::string refused;  // the reason, after "the wine file FRIEND is refused: "
    // An empty link means that only the message is compared for this case.
    std::string link, target;
  };
  // The cases change one thing at a time in a fresh layout. In the last two the control file leads
  // to MYCELLAR.WNA, so the stricter rule for a second name applies: data.bin, a target taken
  // elsewhere, is refused for FRIEND.WAV. Where FRIEND.WA is a plain file, the link reported is
  // still the control file's, as FRIEND.WA has no target to name.
  const Case cases[] = {
      {{{"FRIEND.W", "MYCELLAR.W"}},
       "FRIEND.W links to MYCELLAR.W, a file of the wine file MYCELLAR",
       "FRIEND.W",
       "MYCELLAR.W"},
      {{{"FRIEND.W", "MYCELLAR.W3"}}, "FRIEND.W links to MYCELLAR.W3, a file of the wine file MYCELLAR", "", ""},
      {{{"FRIEND.W3", "MYCELLAR.W3"}}, "FRIEND.W3 links to MYCELLAR.W3, a file of the wine file MYCELLAR", "", ""},
      {{{"FRIEND.W", "mycellar.wj"}}, "FRIEND.W links to mycellar.wj, a file of the wine file mycellar", "", ""},
      {{{"FRIEND.W", "MYCELLAR.W.part"}},
       "FRIEND.W links to MYCELLAR.W.part, a file of the wine file MYCELLAR",
       "",
       ""},
      {{{"FRIEND.WNA", "MYCELLAR.W"}}, "FRIEND.WNA links to MYCELLAR.W, a file of the wine file MYCELLAR", "", ""},
      {{{"FRIEND.W", "FRIEND.WA"}}, "FRIEND.W links to FRIEND.WA, another file of the wine file FRIEND", "", ""},
      {{{"FRIEND.W", "FRIEND.WJ"}}, "FRIEND.W links to FRIEND.WJ, another file of the wine file FRIEND", "", ""},
      {{{"L2", "data.bin"}, {"FRIEND.W", "L2"}}, "FRIEND.W links to L2, which is a link itself", "FRIEND.W", "L2"},
      {{{"FRIEND.W", "FRIEND.W"}}, "FRIEND.W links to FRIEND.W, which is a link itself", "", ""},
      {{{"FRIEND.W", "sub"}}, "FRIEND.W links to sub, which is no plain file", "", ""},
      {{{"FRIEND.W", "sub/data.bin"}}, "FRIEND.W links to sub/data.bin, outside the drive's directory", "", ""},
      {{{"FRIEND.W", "../OUTSIDE.W"}}, "FRIEND.W links to ../OUTSIDE.W, outside the drive's directory", "", ""},
      {{{"FRIEND.W", "GONE"}}, "FRIEND.W links to GONE, which does not exist", "", ""},
      {{{"FRIEND.W", "data.bin"}, {"FRIEND.WA", "data.bin"}},
       "FRIEND.WA links to data.bin, which FRIEND.W stands for already",
       "",
       ""},
      {{{"FRIEND.WJ", "data.bin"}}, "FRIEND.WJ links to data.bin, and the journal of a change is never a link", "", ""},
      {{{"FRIEND.WNA", "MYCELLAR.WNA"}},
       "FRIEND.WNA links to MYCELLAR.WNA of the wine file MYCELLAR, but FRIEND.WA is no link",
       "FRIEND.WNA",
       "MYCELLAR.WNA"},
      {{{"FRIEND.WNA", "MYCELLAR.WNA"},
        {"FRIEND.WA", "MYCELLAR.WA"},
        {"FRIEND.WPO", "MYCELLAR.WPO"},
        {"FRIEND.WAV", "data.bin"}},
       "FRIEND.WAV links to data.bin, not to MYCELLAR.WAV, though FRIEND.WNA links to MYCELLAR.WNA of the wine file "
       "MYCELLAR",
       "FRIEND.WAV",
       "data.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    Layout layout;  // a fresh directory for each case
    for (const auto& [name, target] : c.links) layout.link(name, target);
    try {
      layout.resolve("FRIEND");
      // This records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "taken";
    } catch (const SetLinkRefused& e) {
      EXPECT_EQ(std::string(e.what()), "the wine file FRIEND is refused: " + c.refused);
      if (!c.link.empty()) {
        EXPECT_EQ(e.link, c.link);
        EXPECT_EQ(e.target, c.target);
      }
    }
    // The text is still the file's own name: the refusal came before anything was written through
    // the link.
    EXPECT_EQ(layout.root.read("drive/MYCELLAR.W"), "MYCELLAR.W");
  }
}

}  // namespace
}  // namespace corklore::test
