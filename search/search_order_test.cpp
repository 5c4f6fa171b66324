/*
 * Runs choose_search_order over a table of cases, each pairing a set of filled criteria with a set
 * of switched-on indexes. The cases cover rules competing with each other, rules disabled by their
 * index being off, and the fallback when no rule applies.
 */
#include "search/search_order.h"

#include <gtest/gtest.h>

#include "testing/named_case.h"

#include <string>
#include <vector>

namespace corklore::test {
namespace {

struct OrderCase : NamedCase {
  std::vector<int> fields_given;  // fields with a criterion
  // Subscripted by index number, so slot 0 is only filler and stays 0 in every case.
  std::array<int, 5> index_on;
  int expected;
};

class SearchOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SearchOrderTest, FirstApplicableRuleDecides) {
  const OrderCase& c = GetParam();
  Criteria criteria;
  // The text itself is arbitrary: the chooser looks only at whether a field is empty.
  for (int f : c.fields_given) criteria.text[f] = "X";
  ControlSettings settings;
  settings.index_on = c.index_on;
  EXPECT_EQ(choose_search_order(criteria, settings), c.expected);
}

constexpr std::array<int, 5> kAllOn = {0, 1, 1, 1, 1};

// For example, field 3 with {0, 0, 1, 1, 0}: index 4 is off, so the vintage rule fails; the
// fallback finds 1 off and returns 3, although index 2 is on. The case names become test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rules, SearchOrderTest,
                         ::testing::Values(OrderCase{"ProducerBeatsAppellation", {1, 2}, kAllOn, 2},
                                           OrderCase{"ProducerWithIndex2OffWalksAppellation", {2}, {0, 1, 0, 1, 1}, 1},
                                           OrderCase{"AppellationBeatsTypeAndVintage", {1, 3, 4}, kAllOn, 1},
                                           OrderCase{"TypeOnly", {4}, kAllOn, 3},
                                           OrderCase{"CountryOnly", {5}, kAllOn, 3},
                                           OrderCase{"TypeBeatsVintage", {3, 4}, kAllOn, 3},
                                           OrderCase{"VintageOnly", {3}, kAllOn, 4},
                                           OrderCase{"VintageWithIndex4OffFallsBackToFirstOn", {3}, {0, 0, 1, 1, 0}, 3},
                                           OrderCase{"RegionOnlyWalksAppellation", {6}, kAllOn, 1},
                                           OrderCase{"NothingGivenWalksAppellation", {}, kAllOn, 1},
                                           OrderCase{"FallbackSkipsProducerForTypeCountry", {7}, {0, 0, 1, 1, 1}, 3},
                                           OrderCase{"FallbackToVintage", {}, {0, 0, 1, 0, 1}, 4},
                                           OrderCase{"OnlyProducerIndexOn", {1, 3, 4}, {0, 0, 1, 0, 0}, 2},
                                           OrderCase{"NoIndexOnAtAll", {}, {0, 0, 0, 0, 0}, 2}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corklore::test
