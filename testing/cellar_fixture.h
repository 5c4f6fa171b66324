#pragma once
// A wine file set in a temporary directory, with wines added the way a tool adds them: each at
// the next number, linked into the chains, counters written. For tests and benchmarks.

#include <memory>
#include <string>
#include <vector>

#include "index/chains.h"
#include "platform/disk.h"
#include "testing/temp_dir.h"
#include "testing/wine_file_fixture.h"
#include "store/wine_file_set.h"

namespace corklore::test {

// Adds `wine` to an open set at the next number, links it into the chains and writes the
// counters, as a tool adds a wine; returns its number.
inline int add_linked_wine(WineFileSet& files, ChainHeads& heads, const ControlSettings& control, WineRecord wine) {
  const int n = heads.highest_number() + 1;
  files.write_whole_wine(n, wine, /*erased_header=*/true);
  link_wine(files, heads, control, n, wine);
  heads.entry[kWineCountEntry] = static_cast<std::int16_t>(heads.wine_count() + 1);
  heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(n);
  files.write_counters(heads);
  return n;
}

// A set "CELLAR" in a temporary directory, open, with its chain heads loaded.
struct CellarFixture {
  TempDir dir;
  std::unique_ptr<Disk> disk;
  ControlSettings control;
  std::unique_ptr<WineFileSet> files;
  ChainHeads heads;

  explicit CellarFixture(ControlSettings settings = ControlSettings{}, std::unique_ptr<Disk> use = make_real_disk())
      : disk(std::move(use)), control(std::move(settings)) {
    create_empty_wine_file(*disk, dir.path(), "CELLAR", control);
    files = std::make_unique<WineFileSet>(*disk, dir.path(), "CELLAR");
    files->open();
    files->load_chain_heads(heads);
  }

  // Adds `wine` at the next number and links it; returns its number.
  int add(WineRecord wine) { return add_linked_wine(*files, heads, control, std::move(wine)); }

  // The wines of bucket b's chain in index k, following next links from the head (at most
  // `limit`, so a damaged chain shows as a long list rather than a hang).
  std::vector<int> chain(int k, int b, std::size_t limit = 100) {
    std::vector<int> wines;
    WineRecord w;
    for (int n = heads.head(b); n != 0 && wines.size() < limit; n = w.next[k]) {
      wines.push_back(n);
      files->read_header(n, w);
    }
    return wines;
  }

  WineRecord read(int n) {
    WineRecord w;
    files->read_wine(n, w);
    return w;
  }
};

}  // namespace corklore::test
