#pragma once
// What a wine file set keeps inside, for tests and benchmarks only: the record reads and
// writes it made since it was constructed (operations 8, 9 and 12 read; 10 and 14 write),
// the raw tasting record last read or assembled, a switch that turns its journal off, and one
// that has its walks go by the file alone.

#include <string>

#include "store/wine_file_set.h"

namespace corklore::test {

class WineFileSetProbe {
 public:
  static long inventory_reads(const WineFileSet& files) { return files.inventory_reads_; }
  static long tasting_reads(const WineFileSet& files) { return files.tasting_reads_; }
  static long inventory_writes(const WineFileSet& files) { return files.inventory_writes_; }
  static long tasting_writes(const WineFileSet& files) { return files.tasting_writes_; }
  static const std::string& tasting_bytes(const WineFileSet& files) { return files.tasting_bytes_; }
  // Off, writes go straight into the files and a commit only flushes all four record files,
  // as before there was a journal: for measuring what the journal costs, never for use.
  static void set_journalled(WineFileSet& files, bool on) { files.journalled_ = on; }
  // The image of the inventory file dropped until the set is opened again: walks then go by
  // the file alone, for comparing walks with the image and without it.
  static void drop_image(WineFileSet& files) { files.drop_image(); }
};

}  // namespace corklore::test
