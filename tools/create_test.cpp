/*
 * Creates wine file sets in temporary directories through a real disk and compares the files with
 * literal bytes. The first two tests check what a good call writes; the others check what is
 * refused. Those also look at the directory after the refusals, because a refused call must leave
 * no file behind. Wherever the same base name is created again, a fresh TempDir is used, since a
 * second create in one directory would be refused for the files of the first.
 */
#include "tools/create.h"

#include <gtest/gtest.h>

#include "index/chain_check.h"
#include "testing/temp_dir.h"
#include "store/wine_file_set.h"

namespace corklore::test {
namespace {

NewSetOptions titled(std::string title) {
  NewSetOptions o;
  o.title = std::move(title);
  return o;
}

TEST(CreateWineFile, WritesAnEmptySetByteForByte) {
  TempDir dir;
  auto disk = make_real_disk();
  create_wine_file(*disk, dir.path(), "CELLAR", titled("MY CELLAR"));
  // The line " 20 " is the sum of the four score maxima above it: 4 + 5 + 6 + 5.
  EXPECT_EQ(dir.read("CELLAR.WNA"),
            "MY CELLAR,Y,Y\r\n"
            " 1 \r\n 1 \r\n 1 \r\n 1 \r\n"
            "Appearance (0 - 4):, 4 \r\n"
            "Bouquet (0 - 5):, 5 \r\n"
            "Taste (0 - 6):, 6 \r\n"
            "Overall Quality (0 - 5):, 5 \r\n"
            " 20 \r\n"
            "\r\n\r\n\r\n\r\n");
  EXPECT_EQ(dir.read("CELLAR.WPO"), std::string(413 * 2, '\0'));
  EXPECT_EQ(dir.read("CELLAR.WAV"), std::string(2, '\0'));
  EXPECT_EQ(dir.read("CELLAR.W0"), " 0 \r\n");
  // Existence is checked apart from the content, because the content expected here is empty.
  EXPECT_TRUE(std::filesystem::exists(dir.file("CELLAR.W")));
  EXPECT_EQ(dir.read("CELLAR.W"), "");
  EXPECT_EQ(dir.read("CELLAR.WA"), "");
  EXPECT_EQ(describe(check_wine_file(*disk, dir.path(), "CELLAR")), "");

  // The program reads it back as written.
  WineFileSet files(*disk, dir.path(), "CELLAR");
  const ControlSettings settings = files.read_control();
  EXPECT_EQ(settings.title, "MY CELLAR");
  EXPECT_EQ(settings.score_label[4], "Overall Quality (0 - 5):");
  EXPECT_EQ(settings.total_max, 20);
}

TEST(CreateWineFile, OptionsReachTheControlFile) {
  struct Case {
    std::array<int, 5> indexes;
    bool printer, auto_line_feed;
    std::string first_lines;
  };
  // After the title come the printer flag and the line-feed flag, then one line for each of
  // indexes 1 to 4. Element 0 of `indexes` is 0 in each row and has no line in the file.
  const Case cases[] = {
      {{0, 1, 0, 1, 0}, true, true, "T,Y,Y\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n"},
      {{0, 1, 1, 1, 1}, true, false, "T,Y,N\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n"},
      // Without a printer the line-feed flag is always Y.
      {{0, 0, 0, 0, 1}, false, false, "T,N,Y\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto disk = make_real_disk();
    NewSetOptions o = titled("T");
    o.index_on = c.indexes;
    o.printer = c.printer;
    o.auto_line_feed = c.auto_line_feed;
    create_wine_file(*disk, dir.path(), "X", o);
    EXPECT_EQ(dir.read("X.WNA").substr(0, c.first_lines.size()), c.first_lines);
  }
}

TEST(CreateWineFile, NeverOverwritesAnyFileOfASet) {
  // Two of the names differ in case from what the create asks for, so on a file system that tells
  // case apart they are found only through resolve_case.
  for (const char* existing : {"CELLAR.WNA", "cellar.w", "Cellar.WA", "CELLAR.WPO", "CELLAR.WAV", "CELLAR.W0"}) {
    SCOPED_TRACE(existing);
    TempDir dir;
    auto disk = make_real_disk();
    dir.write(existing, "precious");
    EXPECT_THROW(create_wine_file(*disk, dir.path(), "CELLAR", titled("T")), CreateError);
    EXPECT_EQ(dir.read(existing), "precious");
    const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(entries, 1);  // nothing was added either
  }
}

TEST(CreateWineFile, RefusesTitlesAndNamesTheFilesCannotHold) {
  EXPECT_EQ(title_fault("DEMO CELLAR"), "");
  EXPECT_EQ(title_fault(std::string(20, 'A')), "");
  // The 21 characters are one more than the longest title, which passes just above.
  for (const std::string& bad : {std::string(), std::string(21, 'A'), std::string("A,B"), std::string(" A"),
                                 std::string("\"A"), std::string("A\tB")})
    EXPECT_NE(title_fault(bad), "") << bad;

  TempDir dir;
  auto disk = make_real_disk();
  EXPECT_THROW(create_wine_file(*disk, dir.path(), "A,B", titled("A,B")), CreateError);
  // NINECHARS is one character over the limit of 8.
  for (const std::string& bad : std::vector<std::string>{"", "NINECHARS", "..", "A/B"})
    EXPECT_THROW(create_wine_file(*disk, dir.path(), bad, titled("T")), CreateError) << bad;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Start-up lists a drive's wine files by the name before the first dot and takes the name typed
// in the field editor (no double quote, code page 437 from the keyboard): a set whose name it
// could not list or type would be lost to the program.
TEST(CreateWineFile, RefusesNamesStartUpCannotListOrType) {
  TempDir dir;
  auto disk = make_real_disk();
  // Each of these is at most 8 bytes long, so the length check is not what refuses them. The
  // accented name is 5 bytes, two of them above 0x7E.
  for (const std::string& bad : std::vector<std::string>{"A.B", "CELLAR.", "A\"B", "CAF\xC3\x89", "A\tB"})
    EXPECT_THROW(create_wine_file(*disk, dir.path(), bad, titled("T")), CreateError) << bad;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // The three sets can share one directory because their base names differ.
  for (const std::string& good : std::vector<std::string>{"A B", "WINE-86", "X_1"})
    EXPECT_NO_THROW(create_wine_file(*disk, dir.path(), good, titled("T"))) << good;
}

}  // namespace
}  // namespace corklore::test
