/*
 * Picks an index by testing, in fixed order, which criteria are non-empty and which indexes are
 * on.
 */
#include "search/search_order.h"

#include "store/record_layout.h"

namespace corklore {

int choose_search_order(const Criteria& criteria, const ControlSettings& settings) {
  auto given = [&](int f) { return !criteria.text[f].empty(); };
  if (given(field::kProducer) && settings.index_is_on(2)) return 2;
  if (given(field::kAppellation) && settings.index_is_on(1)) return 1;
  if ((given(field::kType) || given(field::kCountry)) && settings.index_is_on(3)) return 3;
  if (given(field::kVintage) && settings.index_is_on(4)) return 4;
  for (int index : {1, 3, 4})
    if (settings.index_is_on(index)) return index;
  // Index 2 is returned here even when off, so the result is never kRecordOrder.
  return 2;
}

}  // namespace corklore
