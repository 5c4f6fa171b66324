/*
 * Checks the in-chain order as pure string work, with no wine files: records built by one helper
 * go through the insertion test, and the padding helper is checked by itself. Most cases give the
 * later fields the opposite order, so a field compared too early or too late flips the result.
 */
#include "index/chain_order.h"

#include <gtest/gtest.h>

#include "store/record_layout.h"

namespace corklore::test {
namespace {

// Pads each key field, because the comparison expects stored widths. An omitted region becomes
// twenty blanks here, not the "\" mark that linking stores for an empty field.
WineRecord keys(const char* appellation, const char* producer, const char* vintage, const char* type = "RED",
                const char* region = "") {
  WineRecord w;
  w[field::kAppellation] = padded_key(field::kAppellation, appellation);
  w[field::kProducer] = padded_key(field::kProducer, producer);
  w[field::kVintage] = padded_key(field::kVintage, vintage);
  w[field::kType] = padded_key(field::kType, type);
  w[field::kCountry] = padded_key(field::kCountry, "FRANCE");
  w[field::kRegion] = padded_key(field::kRegion, region);
  return w;
}

// In "appellation decides" the sixth characters are a blank and X, so MEDOC goes first although
// its producer Z is greater than A. NV follows the years because N is code 78 and the digit 2 is
// code 50; byte 0x90 is 144 and so follows Z, code 90.
TEST(ChainOrder, EachIndexComparesItsFieldsInTurnAndEqualsGoFirst) {
  struct Case {
    const char* what;
    int index;
    WineRecord x, c;
    bool before;
  } cases[] = {
      {"equal keys go in front", 1, keys("MEDOC", "A", "1985"), keys("MEDOC", "A", "1985"), true},
      {"appellation decides", 1, keys("MEDOC", "Z", "2000"), keys("MEDOCX", "A", "1900"), true},
      {"then producer", 1, keys("MEDOC", "B", "1900"), keys("MEDOC", "A", "2000"), false},
      {"then vintage", 1, keys("MEDOC", "A", "1986"), keys("MEDOC", "A", "1985"), false},
      {"producer before type", 2, keys("Z", "CHATEAU", "1985", "WHITE"), keys("A", "CHATEAUX", "1985", "RED"), true},
      {"type before appellation", 2, keys("Z", "CHATEAU", "1985", "RED"), keys("A", "CHATEAU", "1985", "WHITE"), true},
      {"then appellation", 2, keys("B", "P", "1985"), keys("A", "P", "1985"), false},
      {"region first in index 3", 3, keys("Z", "Z", "2000", "RED", "ALSACE"), keys("A", "A", "1900", "RED", "BURGUNDY"),
       true},
      {"then appellation in index 3", 3, keys("B", "A", "1900", "RED", "X"), keys("A", "Z", "2000", "RED", "X"), false},
      {"vintage first in index 4", 4, keys("Z", "Z", "1970"), keys("A", "A", "1985"), true},
      {"NV after the years", 4, keys("A", "A", "NV"), keys("Z", "Z", "2028"), false},
      {"upper case before lower case", 1, keys("MEDOC", "A", "1985"), keys("Medoc", "A", "1985"), true},
      {"a blank before every letter", 1, keys("BORDEAUX", "A", "1985"), keys("BORDEAUX BLANC", "A", "1985"), true},
      {"code-page letters after ASCII", 1, keys("\x90TE", "A", "1985"), keys("ZZ", "A", "1985"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(goes_before(c.index, c.x, c.c), c.before) << c.what;
}

TEST(ChainOrder, KeysArePaddedToTheirStoredWidths) {
  EXPECT_EQ(padded_key(field::kVintage, "NV"), "NV  ");
  EXPECT_EQ(padded_key(field::kRegion, ""), std::string(20, ' '));
  // SPARKLING has nine letters and already fills the type field, so nothing is added.
  EXPECT_EQ(padded_key(field::kType, "SPARKLING"), "SPARKLING");
}

}  // namespace
}  // namespace corklore::test
