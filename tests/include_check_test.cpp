// The layer rule: the layers stand in one order, lowest first; a folder declares in CMake
// only layers below its own, and includes only itself and the folders it depends on (directly
// or through them). Product code never includes testing/; tests, benchmarks and fuzz targets
// may. The build writes the order and the declarations to layer_table.txt, one line per
// layer, lowest first: "folder=library:dep,dep" (dependencies as library names).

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

struct LayerTable {
  std::vector<std::string> order;                            // folders, lowest first
  std::map<std::string, std::vector<std::string>> declared;  // folder -> libraries it declares
  std::map<std::string, std::string> folder_of_library;

  bool contains(const std::string& folder) const { return declared.contains(folder); }
  int rank(const std::string& folder) const {
    return static_cast<int>(std::find(order.begin(), order.end(), folder) - order.begin());
  }
  // The layers a folder declares; libraries that are no layer (system ones) are left out.
  std::vector<std::string> dependencies(const std::string& folder) const {
    std::vector<std::string> folders;
    for (const std::string& library : declared.at(folder))
      if (auto it = folder_of_library.find(library); it != folder_of_library.end()) folders.push_back(it->second);
    return folders;
  }
};

LayerTable read_layer_table(const fs::path& file) {
  LayerTable table;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('='), colon = line.find(':');
    if (eq == std::string::npos || colon == std::string::npos || colon < eq) continue;
    const std::string folder = line.substr(0, eq);
    table.order.push_back(folder);
    table.folder_of_library[line.substr(eq + 1, colon - eq - 1)] = folder;
    std::vector<std::string>& deps = table.declared[folder];
    std::stringstream list(line.substr(colon + 1));
    std::string dep;
    while (std::getline(list, dep, ','))
      if (!dep.empty()) deps.push_back(dep);
  }
  return table;
}

// Every declared dependency on a layer that is not below the folder's own, as
// "folder: dep/ is not below it", in the table's order.
std::vector<std::string> misplaced_dependencies(const LayerTable& table) {
  std::vector<std::string> problems;
  for (const std::string& folder : table.order)
    for (const std::string& dep : table.dependencies(folder))
      if (table.rank(dep) >= table.rank(folder)) problems.push_back(folder + ": " + dep + "/ is not below it");
  return problems;
}

std::set<std::string> reachable(const LayerTable& table, const std::string& folder) {
  std::set<std::string> seen;
  std::vector<std::string> todo = {folder};
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    if (!seen.insert(f).second || !table.contains(f)) continue;
    for (const std::string& dep : table.dependencies(f)) todo.push_back(dep);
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
      if (!table.contains(used)) continue;  // a header beside the file, or outside the layers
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

TEST(LayerRule, EveryDeclaredDependencyOfTheTreePointsDown) {
  const LayerTable table = read_layer_table(fs::path(CORKLORE_BUILD_DIR) / "layer_table.txt");
  ASSERT_LT(table.rank("base"), table.rank("shell")) << "no layer table in the build";
  const std::vector<std::string> problems = misplaced_dependencies(table);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A dependency declared upward makes its includes pass the include check, so the order
// itself must refuse it.
TEST(LayerRule, APlantedUpwardDependencyIsFound) {
  TempDir dir;
  const fs::path root = dir.path();
  std::ofstream(root / "layer_table.txt")
      << "base=corklore_base:\n"
         "store=corklore_store:corklore_base,corklore_search,util\n"  // search is above store
         "index=corklore_index:corklore_store,corklore_index\n"       // and no layer is below itself
         "search=corklore_search:corklore_index,corklore_base,dl\n";
  fs::create_directories(root / "store");
  std::ofstream(root / "store/record.cpp") << "#include \"search/matching.h\"\n";

  const LayerTable table = read_layer_table(root / "layer_table.txt");
  EXPECT_EQ(table.order, (std::vector<std::string>{"base", "store", "index", "search"}));
  EXPECT_TRUE(forbidden_includes(root, table).empty());  // declared, so the includes alone pass
  EXPECT_EQ(misplaced_dependencies(table),
            (std::vector<std::string>{"store: search/ is not below it", "index: index/ is not below it"}));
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
  write("store/record.h", "#include \"index/walk.h\"\n");  // upward
  write("store/record.cpp", "#include \"store/record.h\"\n#include <vector>\n");
  write("index/walk.cpp", "// nothing\n  #include \"store/record.h\"\n");  // downward: fine
  write("index/walk_test.cpp", "#include \"testing/temp_dir.h\"\n");       // a test may use doubles
  write("index/chains.cpp", "#include \"testing/temp_dir.h\"\n");          // product code may not
  write("kit/frame.cpp", "#include \"index/walk.h\"\n");                   // not a declared dep

  const LayerTable table = read_layer_table(root / "layer_table.txt");
  EXPECT_EQ(forbidden_includes(root, table),
            (std::vector<std::string>{"index/chains.cpp:1: testing/", "kit/frame.cpp:1: index/",
                                      "store/record.h:1: index/"}));
}

}  // namespace
}  // namespace corklore::test
