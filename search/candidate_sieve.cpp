/*
 * Runs the searching loop's own verdict over the inventory in one pass and keeps the answers as
 * bits, which must_read gives back for as long as serves holds.
 */
#include "search/candidate_sieve.h"

#include <string_view>

#include "search/candidate_verdict.h"
#include "store/stored_digits.h"

namespace corklore {

void CandidateSieve::make(WineFileSet& files, int order, const Criteria& criteria) {
  // Stays false until the pass is complete, so one cut short by an exception leaves nothing that
  // serves would accept.
  made_ = false;
  read_.set();
  const CriterionFields fields(criteria);
  WineRecord wine;
  files.scan_inventory([&](int n, std::string_view record) {
    wine.status = stored_digits_value(record.substr(0, 1));
    if (wine.status != 0)
      prepare_criterion_fields(
          fields,
          [&](int f) {
            return record.substr(static_cast<std::size_t>(kFieldOffset[f]), static_cast<std::size_t>(kFieldWidth[f]));
          },
          wine);
    // PastTheEnd keeps its bit as well: the walk must still read that wine to learn that it can
    // stop.
    if (candidate_verdict(order, criteria, fields, wine) == CandidateVerdict::PassOver)
      read_.reset(static_cast<std::size_t>(n));
  });
  files_ = &files;
  version_ = files.inventory_version();
  order_ = order;
  made_ = true;
}

bool CandidateSieve::serves(const WineFileSet& files, int order) const {
  return made_ && files_ == &files && order_ == order && version_ == files.inventory_version();
}

bool CandidateSieve::must_read(int wine) const {
  return wine < 1 || wine > kMaxWineNumber || read_.test(static_cast<std::size_t>(wine));
}

}  // namespace corklore
