/*
 * Holds the free-number stack in memory, top first, and writes each change back through the set,
 * so that list and file stay in step.
 */
#include "tools/free_numbers.h"

namespace corklore {

FreeNumbers::FreeNumbers(WineFileSet& files) : files_(files) {
  top_ = files_.read_free_number_record(1);
  if (top_ < 2) top_ = 0;
  for (int r = top_; r >= 2; --r) numbers_.push_back(files_.read_free_number_record(r));
}

void FreeNumbers::take(int count) {
  if (count <= 0) return;
  top_ -= count;
  // With entries in records 2 to 4, taking three leaves 1, which is no entry, so 0 is stored for
  // an empty stack.
  if (top_ < 2) top_ = 0;
  files_.write_free_number_record(1, top_);
  numbers_.erase(numbers_.begin(), numbers_.begin() + count);
}

void FreeNumbers::replace(const std::vector<int>& numbers) {
  numbers_ = numbers;
  top_ = numbers.empty() ? 0 : static_cast<int>(numbers.size()) + 1;
  // Entries bottom first: the last number lies in record 2, the first on top.
  for (std::size_t i = 0; i < numbers.size(); ++i)
    files_.write_free_number_record(top_ - static_cast<int>(i), numbers[i]);
  files_.write_free_number_record(1, top_);
}

}  // namespace corklore
