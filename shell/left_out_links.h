#pragma once
// Why a wine file of the drive is missing from start-up's file list: its name is a symbolic
// link that leads out of the drive's directory, or to nothing that can be opened, or the name
// is held by something that is no plain file. One line a name, for the names that would have
// been listed.

#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

// "DEMO.WNA is left out: it links to a file outside B:." and the like, sorted as the list is.
std::vector<std::string> left_out_link_lines(const std::vector<LinkLeftOut>& links, const std::string& drive_prefix);

}  // namespace corklore
