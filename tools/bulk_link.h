#pragma once
// Files many new wines at once, with exactly the bytes that linking them one at a time in
// their given order would leave (inventory, tasting and chain-head files), but without
// walking a chain once per wine.
//
// Linking one wine puts it in front of the first chain member whose keys are equal or
// greater. For a batch this means, per bucket: sort the batch by key, later wines first
// among equals, and merge it into the existing chain in one pass. Even a chain that is out
// of order is merged exactly as one-at-a-time linking would do it. The work is a sort per
// bucket and one pass over its chain: O(n log n) for n wines, each existing member read once
// for its keys and once more when its header is rewritten.

#include <vector>

#include "store/chain_heads.h"
#include "store/control_settings.h"
#include "store/wine_file_set.h"
#include "tools/packed_wines.h"

namespace corklore {

// Links wine i of `wines` under numbers[i] into every index that is on and writes its whole
// record: inventory (status 1, its links, fields 1..19) and tasting (fields 20..42).
// Existing wines whose links change are rewritten with only their link headers changed,
// and changed bucket heads go to the chain-head file. Each number must be free: an erased
// record of the inventory file or one beyond its end (std::invalid_argument otherwise), and
// no number twice. The wine count and highest number are left to the caller.
void link_new_wines(WineFileSet& files, ChainHeads& heads, const ControlSettings& control,
                    const std::vector<int>& numbers, const PackedWines& wines);

}  // namespace corklore
