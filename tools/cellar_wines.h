#pragma once
// Every wine of a set, read once for the reports and the listing: its number and its fields
// as stored (code page 437), trailing blanks and the empty-field mark removed.

#include <string>
#include <vector>

#include "platform/disk.h"
#include "store/control_settings.h"
#include "store/wine_file_set.h"
#include "store/wine_record.h"

namespace corklore {

struct CellarWines {
  ControlSettings control;
  std::vector<WineRecord> wines;  // in number order; WineRecord::number is set
};

// The wines of the set `base_name` in `directory`. Nothing is created: a missing file of
// the set, a control file that cannot be read or a disk failure is a DiskError. The caller
// holds the set's lock.
CellarWines read_cellar_wines(Disk& disk, const std::string& directory, const std::string& base_name);

// Before a set is read: every file it needs is there, else a DiskError naming the one
// missing. Reading must not create anything, and opening the set would make missing record
// files.
void expect_every_file(Disk& disk, const std::string& directory, const std::string& base_name,
                       const WineFileSet& files);

}  // namespace corklore
