/*
 * Turns the digit stored for a descriptor into its word. vocabulary_for picks a fixed list by
 * field, and for field 22 also by the colour code; the Vocabulary it returns is a view of that
 * list, and word_of parses the stored text and looks the number up in it. Text or fields without a
 * match yield an empty view rather than an error.
 */
#include "forms/vocabulary.h"

#include <array>
#include <cmath>

#include "base/number_text.h"

namespace corklore {

namespace {
using namespace std::string_view_literals;

// Records store a word's position, so reordering or inserting words changes what saved wines say.
// The colour code is needed to read the digit back: Brown is 5 here, 7 for white and 6 for rose.
constexpr std::array kColorRed = {"Purple"sv, "Purple-Red"sv, "Red"sv, "Red-Brown"sv, "Brown"sv, "Amber-Brown"sv};
constexpr std::array kColorWhite = {"Yellow-Green"sv, "Pale Yellow"sv,  "Yellow"sv, "Yellow-Gold"sv,
                                    "Gold"sv,         "Golden Brown"sv, "Brown"sv};
constexpr std::array kColorRose = {"Red-Pink"sv, "Pink"sv, "Orange-Pink"sv, "Orange"sv, "Orange-Brown"sv, "Brown"sv};
constexpr std::array kAppearanceIntensity = {"Pale"sv,        "Medium-Pale"sv, "Medium"sv,
                                             "Medium-Deep"sv, "Deep"sv,        "Opaque"sv};
constexpr std::array kClarity = {"Cloudy"sv, "Hazy"sv, "Dull"sv, "Clear"sv, "Bright"sv, "Very Bright"sv, "Brilliant"sv};
constexpr std::array kAroma = {"Very Unpleasant"sv, "Unpleasant"sv,    "Neutral"sv,
                               "Pleasant"sv,        "Very Pleasant"sv, "Exceptional"sv};
constexpr std::array kBouquetIntensity = {"Nonexistent"sv, "Light"sv,           "Moderate"sv,
                                          "Pronounced"sv,  "Very Pronounced"sv, "Extreme"sv};
constexpr std::array kSweetness = {"Very Sweet"sv,   "Sweet"sv, "Slightly Sweet"sv,
                                   "Slightly Dry"sv, "Dry"sv,   "Very Dry"sv};
constexpr std::array kBody = {"Extra Light"sv, "Light"sv, "Medium"sv, "Medium Full"sv, "Full"sv, "Heavy"sv};
constexpr std::array kSoftness = {"Very Soft"sv,  "Soft"sv,  "Slightly Firm"sv, "Firm"sv,
                                  "Quite Firm"sv, "Harsh"sv, "Very Harsh"sv};
constexpr std::array kAcidity = {"Flabby"sv, "Light Acid"sv, "Balanced"sv, "Acid"sv, "Heavy Acid"sv};
constexpr std::array kFlavor = {"Unpleasant"sv, "None"sv, "Light"sv, "Moderate"sv, "Full"sv, "Very Full"sv};
// The longest words here have 18 characters, the width the descriptor fields have on the tasting
// form; a longer word would not fit.
constexpr std::array kBalance = {"Very Unbalanced"sv, "Unbalanced"sv,    "Slightly Unbalan'd"sv,
                                 "Balanced"sv,        "Well balanced"sv, "Perfectly Balanced"sv};
constexpr std::array kFinish = {"Very Rough"sv, "Rough"sv, "Slightly Rough"sv, "Mild"sv, "Smooth"sv, "Very Smooth"sv};
}  // namespace

// The range check comes before the index, so word 0 and numbers past the end give an empty view
// instead of reading outside the list.
std::string_view Vocabulary::word(int n) const {
  if (n < 1 || n > count()) return {};
  return words_[n - 1];
}

std::string_view Vocabulary::word_of(std::string_view value) const {
  // The number at the start of the text counts, so "5 " still finds word 5. A value of "-1" passes
  // the whole-number test below and is turned away by the range check in word().
  double v = numeric_value(value);
  // Stored values are whole digits; anything else (a fraction, a sign) names no word.
  if (v != std::floor(v)) return {};
  return word(static_cast<int>(v));
}

// Must name the same fields as the cases of vocabulary_for; a list added there needs its field
// added here.
bool has_vocabulary(int field) { return field == 19 || (field >= 22 && field <= 33); }

// The result refers to arrays that live as long as the program, so it can be copied and kept
// freely.
Vocabulary vocabulary_for(int field, std::string_view colour_code) {
  switch (field) {
    case 22:
      if (colour_code == "2") return Vocabulary(kColorWhite);
      if (colour_code == "3") return Vocabulary(kColorRose);
      return Vocabulary(kColorRed);
    case 23: return Vocabulary(kAppearanceIntensity);
    case 24: return Vocabulary(kClarity);
    case 25: return Vocabulary(kAroma);
    case 26: return Vocabulary(kBouquetIntensity);
    case 19:
    case 27: return Vocabulary(kSweetness);
    case 28: return Vocabulary(kBody);
    case 29: return Vocabulary(kSoftness);
    case 30: return Vocabulary(kAcidity);
    case 31: return Vocabulary(kFlavor);
    case 32: return Vocabulary(kBalance);
    case 33: return Vocabulary(kFinish);
    default: return Vocabulary();
  }
}

std::string_view descriptor_word(int field, std::string_view value, std::string_view colour_code) {
  return vocabulary_for(field, colour_code).word_of(value);
}

}  // namespace corklore
