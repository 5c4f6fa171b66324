#include "forms/field_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace corklore::test {
namespace {

TEST(FieldLayout, ScoreLabelsComeFromTheControlFile) {
  ControlSettings control;
  control.score_label = {"", "Colour (0 - 3):", "Nose (0 - 6):", "Palate (0 - 6):", "Overall (0 - 5):"};
  const auto labels = field_labels(control);
  EXPECT_EQ(labels[38], "Colour (0 - 3):");
  EXPECT_EQ(labels[41], "Overall (0 - 5):");
  EXPECT_EQ(labels[1], "Appellation:");
  EXPECT_EQ(labels[21], "Breathe Time (hh:mm):");
  EXPECT_EQ(labels[35], "");
  EXPECT_EQ(field_label(control, 39), "Nose (0 - 6):");
}

TEST(FieldLayout, DefaultScoreLabels) {
  const ControlSettings control;
  EXPECT_EQ(field_label(control, 38), "Appearance");
  EXPECT_EQ(field_label(control, 39), "Bouquet");
  EXPECT_EQ(field_label(control, 40), "Taste");
  EXPECT_EQ(field_label(control, 41), "Overall Quality");
}

// A label that ran into its entry column would be overwritten by the value.
TEST(FieldLayout, NumberedLabelsEndBeforeTheirEntryColumn) {
  const ControlSettings control;
  for (int f = 1; f <= kLastFormField; ++f) {
    SCOPED_TRACE(f);
    const FieldLayout& l = field_layout(f);
    // Inventory labels read "7. Vendor:" from the label column; tasting labels " 20. Date:"
    // from one column before it.
    const bool inventory = f <= 19;
    const int start = inventory ? l.label_col : l.label_col - 1;
    const int shown = (inventory ? static_cast<int>(std::to_string(f).size()) : 3) + 2 +
                      static_cast<int>(field_label(control, f).size());
    EXPECT_LT(start + shown - 1, l.entry_col);
  }
}

}  // namespace
}  // namespace corklore::test
