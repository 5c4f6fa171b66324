#pragma once
// The checks of a wine file set beyond its chains (which index/chain_check makes): record
// files that end inside a record, a tasting file shorter than the inventory file, and wines
// whose stored fields the forms could not have typed. Only reads.

#include <string>
#include <vector>

#include "platform/disk.h"
#include "store/control_settings.h"

namespace corklore {

// One line per problem; stored bytes appear in them as they are (code page 437), for the
// caller to show as the screen would. The four record files must exist.
std::vector<std::string> check_records(Disk& disk, const std::string& directory, const std::string& base_name,
                                       const ControlSettings& control);

}  // namespace corklore
