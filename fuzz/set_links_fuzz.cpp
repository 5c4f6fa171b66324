// Random layouts of a drive's directory on the real disk: plain files, directories and links
// (to links, to another set's files, to directories, out of the drive) under the names of a
// set FRIEND beside a set MYCELLAR. Resolving FRIEND either refuses it, naming one of its
// links, or gives plain files of the directory, no two the same, none of another set's family;
// and opening FRIEND and writing a wine never changes a byte of MYCELLAR or outside the drive
// (unless FRIEND is MYCELLAR under a second name).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/letters.h"
#include "store/control_file.h"
#include "store/set_files.h"
#include "store/wine_file_set.h"
#include "testing/temp_dir.h"
#include "testing/wine_file_fixture.h"

using namespace corklore;
namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"FRIEND.WNA", "FRIEND.W",  "FRIEND.WA",  "FRIEND.WPO", "FRIEND.WAV",
                              "FRIEND.W0",  "FRIEND.W1", "FRIEND.WJ",  "friend.w",   "L1",
                              "L2",         "data.bin",  "MYCELLAR.W3"};
const char* const kTargets[] = {"MYCELLAR.WNA", "MYCELLAR.W",  "MYCELLAR.WA", "MYCELLAR.WPO", "MYCELLAR.WAV",
                                "FRIEND.WA",    "FRIEND.W",    "friend.w",    "L1",           "L2",
                                "data.bin",     "sub",         "sub/inner",   "../OUTSIDE",   "GONE",
                                "./data.bin",   "../drive/L1", "FRIEND.WNA",  "MYCELLAR.WJ",  "mycellar.w"};

std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_symlink() || !e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    all[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::TempDir root;
  const std::string drive = root.file("drive");
  fs::create_directory(drive);
  fs::create_directory(drive + "/sub");
  root.write("drive/sub/inner", "inner");
  root.write("OUTSIDE", "outside");
  auto disk = make_real_disk();
  test::create_empty_wine_file(*disk, drive, "MYCELLAR");
  test::create_empty_wine_file(*disk, drive, "FRIEND");
  root.write("drive/data.bin", "data");

  // Two bytes a name: what stands under it, and where a link leads.
  for (std::size_t i = 0; i + 1 < size && i / 2 < std::size(kNames); i += 2) {
    const std::string path = drive + "/" + kNames[i / 2];
    const std::uint8_t what = data[i] % 4;
    if (what == 0) continue;  // as made
    std::error_code ignored;
    fs::remove(path, ignored);
    if (what == 1) fs::create_directory(path, ignored);
    if (what == 2) fs::create_symlink(kTargets[data[i + 1] % std::size(kTargets)], path, ignored);
    if (what == 3 && data[i + 1] % 2) root.write("drive/" + std::string(kNames[i / 2]), "plain");
  }

  const auto mine = contents(drive);
  const std::string outside = root.read("OUTSIDE");
  std::optional<ResolvedSet> set;
  try {
    set = ResolvedSet::resolve(*disk, drive, "FRIEND");
  } catch (const SetLinkRefused& e) {
    struct stat st {};
    if (::lstat((drive + "/" + e.link).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) std::abort();
  } catch (const DiskError&) {
    return 0;  // a name held by a directory: refused by every open
  }
  if (set) {
    std::vector<std::string> files = set->files();
    for (std::size_t i = 0; i < files.size(); ++i) {
      struct stat st {};
      if (::lstat((drive + "/" + files[i]).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) std::abort();
      const auto family = family_of(files[i]);
      if (family && ascii_upper(family->stem) != ascii_upper(set->identity())) std::abort();
      if (i > 0 && files[i] == files[i - 1]) std::abort();
    }
  }

  try {
    WineFileSet friend_set(*disk, drive, "FRIEND");
    friend_set.open();
    WineRecord w = test::make_wine("BAROLO", "CONTI");
    friend_set.write_whole_wine(1, w, false);
    friend_set.close();
  } catch (const std::exception&) {}
  if (root.read("OUTSIDE") != outside || root.read("drive/sub/inner") != "inner") std::abort();
  if (set && ascii_upper(set->identity()) == "MYCELLAR") return 0;  // FRIEND is MYCELLAR by another name
  const auto after = contents(drive);
  for (const auto& [name, bytes] : mine)
    if (ascii_upper(name).starts_with("MYCELLAR.") && (!after.count(name) || after.at(name) != bytes)) std::abort();
  return 0;
}
