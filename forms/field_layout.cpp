#include "forms/field_layout.h"

#include "store/record_layout.h"

namespace corklore {

namespace {
// The table's lengths are the record widths; a mismatch would cut values on disk.
constexpr bool lengths_match_record_widths() {
  for (int f = 1; f <= kColourCodeField; ++f)
    if (kFieldLayout[f].length != kFieldWidth[f]) return false;
  return true;
}
static_assert(lengths_match_record_widths(), "field layout lengths differ from the record widths");
}  // namespace

std::string field_label(const ControlSettings& control, int field) {
  if (field >= field::kFirstScore && field <= field::kLastScore)
    return control.score_label[field - field::kFirstScore + 1];
  return std::string(field_layout(field).label);
}

std::array<std::string, 43> field_labels(const ControlSettings& control) {
  std::array<std::string, 43> labels;
  for (int f = 1; f <= kLastFormField; ++f) labels[f] = field_label(control, f);
  return labels;
}

}  // namespace corklore
