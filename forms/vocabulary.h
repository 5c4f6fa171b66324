#pragma once
// The fixed word lists behind the Sweetness field (19) and the tasting descriptors (22-33):
// the user picks a word by its number and the record stores that number as one digit.

#include <span>
#include <string_view>

namespace corklore {

class Vocabulary {
 public:
  constexpr Vocabulary() = default;
  constexpr explicit Vocabulary(std::span<const std::string_view> words) : words_(words) {}

  // 5, 6 or 7 for the real lists; 0 for a field without a list.
  constexpr int count() const { return static_cast<int>(words_.size()); }
  // Word number n (1-based); empty outside 1..count.
  std::string_view word(int n) const;
  // The word of a stored value: the number at its start picks it; an empty, zero or
  // out-of-range value has no word.
  std::string_view word_of(std::string_view value) const;
  std::span<const std::string_view> words() const { return words_; }

 private:
  std::span<const std::string_view> words_;
};

// True for field 19 and fields 22-33.
bool has_vocabulary(int field);

// The list of a field: 19 shares the list of 27; 22 (Color) picks red, white or rose by the
// colour code, where anything but "2" (white) and "3" (rose) gives red. An empty Vocabulary
// for fields without a list.
Vocabulary vocabulary_for(int field, std::string_view colour_code = {});

// Shorthand: the word of `value` in the list of `field`.
std::string_view descriptor_word(int field, std::string_view value, std::string_view colour_code = {});

}  // namespace corklore
