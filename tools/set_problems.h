#pragma once
// Everything that is wrong with a wine file set, as `winefile check` lists it: missing files,
// chains, counters and free numbers, record lengths, values no form would store, names held by
// no plain file. Read only: the set is taken as it stands.

#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

// The problems of the set `base_name` in `directory`, one line each; empty for a sound set.
// A control file that cannot be read is a DiskError.
std::vector<std::string> set_problems(Disk& disk, const std::string& directory, const std::string& base_name);

}  // namespace corklore
