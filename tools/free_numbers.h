#pragma once
// The free-number stack (BASE.WAV) as the tools use it: record 1 holds the record number of
// the top entry (0 for an empty stack), entries are records 2, 3, ..., each a wine number
// freed by deleting a wine. Written through the set, so a change to it is guarded like any.

#include <vector>

#include "store/wine_file_set.h"

namespace corklore {

class FreeNumbers {
 public:
  explicit FreeNumbers(WineFileSet& files);
  // The numbers on the stack, the top first (the order in which they are given out again).
  const std::vector<int>& top_first() const { return numbers_; }
  // Takes `count` numbers off the top: record 1 then names the entry below them, or 0.
  void take(int count);
  // Replaces the stack by `numbers`, the first of them on top.
  void replace(const std::vector<int>& numbers);

 private:
  WineFileSet& files_;
  std::vector<int> numbers_;
  int top_ = 0;
};

}  // namespace corklore
