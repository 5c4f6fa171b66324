#pragma once
// Which index order a search walks: the narrowest order its criteria allow.

#include "state/app_state.h"
#include "store/control_settings.h"

namespace corklore {

// Search orders: 1..4 the indexes; 0 browses by wine number after a wine asked for by number.
inline constexpr int kRecordOrder = 0;

// The first rule that applies: Producer criterion and index 2 on -> 2; Appellation and
// index 1 -> 1; Type or Country and index 3 -> 3; Vintage and index 4 -> 4; otherwise the
// first of indexes 1, 3, 4 that is on, else 2 (the whole index is walked and every criterion
// is left to the matching).
int choose_search_order(const Criteria& criteria, const ControlSettings& settings);

}  // namespace corklore
