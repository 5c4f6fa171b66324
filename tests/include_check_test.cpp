// The layer rule: a folder includes only itself and the folders its CMake declaration depends
// on (directly or through them). The table comes from the build (layer_table.txt, one line
// per folder: "folder=library:dep,dep"); every "#include "folder/..." of the tree is checked
// against it. Product code never includes testing/; tests, benchmarks and fuzz targets may.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

namespace fs = std::filesystem;

using LayerTable = std::map<std::string, std::set<std::string>>;  // folder -> direct deps

// Reads "folder=corklore_lib:corklore_dep,dep" lines (CMake leaves the first dependency
// with its prefix).
LayerTable read_layer_table(const fs::path& file) {
  LayerTable table;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('='), colon = line.find(':');
    if (eq == std::string::npos || colon == std::string::npos) continue;
    std::set<std::string>& deps = table[line.substr(0, eq)];
    std::stringstream list(line.substr(colon + 1));
    std::string dep;
    while (std::getline(list, dep, ',')) {
      if (dep.starts_with("corklore_")) dep = dep.substr(9);
      if (!dep.empty()) deps.insert(dep);
    }
  }
  return table;
}

std::set<std::string> reachable(const LayerTable& table, const std::string& folder) {
  std::set<std::string> seen;
  std::vector<std::string> todo = {folder};
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    if (!seen.insert(f).second) continue;
    if (auto it = table.find(f); it != table.end()) todo.insert(todo.end(), it->second.begin(), it->second.end());
  }
  return seen;
}

bool is_test_code(const std::string& relative) {
  return relative.ends_with("_test.cpp") || relative.starts_with("testing/");
}

// Every include under `root` that its folder may not use, as "file:line: folder/", sorted.
std::vector<std::string> forbidden_includes(const fs::path& root, const LayerTable& table) {
  static const std::regex include_line(R"re(^\s*#\s*include\s*"([a-z_]+)/[^"]*")re");
  std::vector<std::string> problems;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string relative = fs::relative(entry.path(), root).generic_string();
    const std::string folder = relative.substr(0, relative.find('/'));
    if (!table.contains(folder) || folder == "testing") continue;  // tests/, bench/, fuzz/, build trees
    const std::set<std::string> allowed = reachable(table, folder);
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include_line)) continue;
      const std::string used = m[1];
      const bool known = table.contains(used);
      if (!known) continue;  // a header beside the file, or outside the layers
      const bool ok = used == "testing" ? is_test_code(relative) : allowed.contains(used);
      if (!ok) problems.push_back(relative + ":" + std::to_string(number) + ": " + used + "/");
    }
  }
  std::sort(problems.begin(), problems.end());
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(LayerRule, EveryIncludeOfTheTreeIsAllowedByItsFolder) {
  const LayerTable table = read_layer_table(fs::path(CORKLORE_BUILD_DIR) / "layer_table.txt");
  ASSERT_TRUE(table.contains("platform") && table.contains("shell")) << "no layer table in the build";
  const std::vector<std::string> problems = forbidden_includes(CORKLORE_SOURCE_DIR, table);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(LayerRule, APlantedUpwardIncludeAndATestDoubleInProductCodeAreFound) {
  TempDir dir;
  const fs::path root = dir.path();
  auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  write("layer_table.txt",
        "store=corklore_store:\nindex=corklore_index:corklore_store\nkit=corklore_kit:\n"
        "testing=corklore_testing:corklore_store\n");
  write("store/record.h", "#include \"index/walk.h\"\n");          // upward
  write("store/record.cpp", "#include \"store/record.h\"\n#include <vector>\n");
  write("index/walk.cpp", "// nothing\n  #include \"store/record.h\"\n");  // downward: fine
  write("index/walk_test.cpp", "#include \"testing/temp_dir.h\"\n");  // a test may use doubles
  write("index/chains.cpp", "#include \"testing/temp_dir.h\"\n");     // product code may not
  write("kit/frame.cpp", "#include \"index/walk.h\"\n");              // not a declared dep

  const LayerTable table = read_layer_table(root / "layer_table.txt");
  EXPECT_EQ(forbidden_includes(root, table),
            (std::vector<std::string>{"index/chains.cpp:1: testing/", "kit/frame.cpp:1: index/", "store/record.h:1: index/"}));
}

}  // namespace
}  // namespace corklore::test
