/*
 * Loads a set into memory in one pass: the presence check, the control file, then the numbered
 * records. A record whose status is not 1 is passed over, so the numbers in the result can have
 * gaps. The check has to stay ahead of open().
 */
#include "tools/cellar_wines.h"

#include "store/record_layout.h"
#include "store/wine_file_set.h"

namespace corklore {

void expect_every_file(Disk& disk, const std::string& directory, const std::string& base_name,
                       const WineFileSet& files) {
  for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV"})
    if (!WineFileSet::is_valid_base_name(base_name) || !disk.exists(directory, files.file_name(suffix)))
      throw DiskError("the file " + base_name + suffix + " is missing in " + directory);
}

CellarWines read_cellar_wines(Disk& disk, const std::string& directory, const std::string& base_name) {
  WineFileSet files(disk, directory, base_name);
  expect_every_file(disk, directory, base_name, files);
  CellarWines cellar;
  cellar.control = files.read_control();
  files.open();
  const WineFileSet::Operation operation(files);
  const int records = files.inventory_record_count();
  WineRecord wine;
  for (int n = 1; n <= records && n <= kMaxWineNumber; ++n) {
    files.read_wine(n, wine);
    // The tasting record is read only for a wine that stands, after its status is known.
    if (wine.status != 1) continue;
    files.read_tasting(n, wine);
    WineRecord kept;
    kept.number = n;
    kept.status = 1;
    for (int f = 1; f <= field::kColourCode; ++f) {
      std::string text = wine[f];
      while (!text.empty() && text.back() == ' ') text.pop_back();
      // Blanks go first, so that a mark padded to the field's width is recognised as well.
      if (text == "\\") text.clear();
      kept[f] = std::move(text);
    }
    cellar.wines.push_back(std::move(kept));
  }
  files.close();
  return cellar;
}

}  // namespace corklore
