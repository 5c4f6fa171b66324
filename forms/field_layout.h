#pragma once
// Where every field of the two forms lives: label, length, screen row, label column and entry
// column, indexed by field number (1-19 inventory, 20-41 tasting, 42 the hidden colour code).

#include <array>
#include <string>
#include <string_view>

#include "store/control_settings.h"

namespace corklore {

struct FieldLayout {
  std::string_view label;  // the built-in label; 38-41 are replaced by the control file's
  int length = 0;          // characters the field holds (its width in the record too)
  int row = 0;             // 0 for field 42, which is never shown
  int label_col = 0;
  int entry_col = 0;
};

inline constexpr int kLastFormField = 41;

// Entry 0 unused; entry 42 is the colour code (length 1, no screen position).
inline constexpr std::array<FieldLayout, 43> kFieldLayout = {{
    {},
    {"Appellation:", 31, 2, 10, 28},
    {"Producer:", 31, 3, 10, 28},
    {"Vintage:", 4, 4, 10, 28},
    {"Type:", 9, 4, 50, 59},
    {"Country:", 10, 5, 10, 28},
    {"Region:", 20, 6, 10, 28},
    {"Vendor:", 27, 8, 10, 28},
    {"Purchase Date:", 8, 9, 10, 28},
    {"Price:", 6, 10, 10, 28},
    {"Value:", 6, 11, 9, 28},
    {"Quantity:", 4, 12, 9, 28},
    {"Bin #:", 4, 12, 49, 60},
    {"Occasion:", 26, 14, 9, 28},
    {"Food:", 40, 15, 9, 28},
    {"Year Ready:", 4, 16, 9, 28},
    {"Breathe Time:", 4, 16, 44, 62},
    {"Drink by:", 4, 17, 9, 28},
    {"Rating:", 2, 17, 44, 56},
    {"Sweetness:", 1, 18, 9, 28},
    {"Date:", 8, 2, 7, 17},
    {"Breathe Time (hh:mm):", 4, 2, 40, 66},
    {"Color:", 1, 4, 7, 22},
    {"Intensity:", 1, 4, 40, 57},
    {"Clarity:", 1, 5, 7, 22},
    {"Aroma:", 1, 7, 7, 22},
    {"Intensity:", 1, 7, 40, 57},
    {"Sweetness:", 1, 9, 7, 22},
    {"Body:", 1, 9, 40, 57},
    {"Softness:", 1, 10, 7, 22},
    {"Acidity:", 1, 10, 40, 57},
    {"Flavor:", 1, 11, 7, 22},
    {"Balance:", 1, 11, 40, 57},
    {"Finish:", 1, 12, 7, 22},
    {"Aftertaste:", 3, 12, 40, 57},
    {"", 65, 14, 7, 11},
    {"", 65, 15, 7, 11},
    {"", 65, 16, 7, 11},
    {"Appearance", 1, 18, 7, 31},
    {"Bouquet", 1, 18, 40, 69},
    {"Taste", 1, 19, 7, 31},
    {"Overall Quality", 1, 19, 40, 69},
    {"", 1, 0, 0, 0},
}};

inline const FieldLayout& field_layout(int field) { return kFieldLayout.at(field); }

// The label of one field as this wine file shows it: fields 38-41 take the control file's
// four score labels, every other field its built-in label.
std::string field_label(const ControlSettings& control, int field);

// All labels at once (entry 0 unused, entry 42 empty).
std::array<std::string, 43> field_labels(const ControlSettings& control);

}  // namespace corklore
