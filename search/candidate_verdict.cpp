/*
 * Settles a candidate by the first test that applies: status, wine-number order, early end, then
 * criteria.
 */
#include "search/candidate_verdict.h"

#include "index/walk.h"
#include "search/search_order.h"

namespace corklore {

CandidateVerdict candidate_verdict(int order, const Criteria& criteria, const CriterionFields& fields,
                                   const WineRecord& wine) {
  if (wine.status == 0) return CandidateVerdict::PassOver;
  if (order == kRecordOrder) return CandidateVerdict::Show;
  if (order == 1 || order == 2) {
    const int own = kIndexField[order];  // tested only when it has a criterion
    // Asked before the criteria: a wine past the end could fail them too, and PassOver would keep
    // the walk going.
    if (walk_is_past(order, criteria.text[own], wine[own])) return CandidateVerdict::PastTheEnd;
  }
  return matches_criteria(wine, criteria, fields) ? CandidateVerdict::Show : CandidateVerdict::PassOver;
}

}  // namespace corklore
