#pragma once
// What the searching loop makes of one candidate, decided in one place for the loop itself
// and for the sieve that passes wines over in memory: the wine's status digit, the early end
// of orders 1 and 2, and the criteria.

#include <string_view>

#include "search/display_preparation.h"
#include "search/matching.h"
#include "state/app_state.h"
#include "store/record_layout.h"
#include "store/wine_record.h"

namespace corklore {

enum class CandidateVerdict {
  PassOver,    // erased, or failing a criterion: the walk moves on
  Show,        // a match (in wine-number order every wine that is stored)
  PastTheEnd,  // the own field sorts after the criterion: no later wine of the order can match
};

// The criterion fields of a stored wine prepared into `wine` from their stored bytes,
// `stored(f)` giving field f at its full width: all that candidate_verdict looks at besides
// the status digit, and all a candidate that is not shown has read.
template <class StoredField>
void prepare_criterion_fields(const CriterionFields& fields, StoredField stored, WineRecord& wine) {
  for (const int f : fields) prepare_field(stored(f), f, wine);
}

// `wine` holds the status digit and, unless it is 0 or the order is wine-number order, the
// criterion fields (`fields` of `criteria`) as prepare_criterion_fields leaves them.
CandidateVerdict candidate_verdict(int order, const Criteria& criteria, const CriterionFields& fields,
                                   const WineRecord& wine);

}  // namespace corklore
