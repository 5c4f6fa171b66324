#pragma once
// The free-number stack (BASE.WAV) as the tools use it: record 1 holds the record number of
// the top entry (0 for an empty stack), entries are records 2, 3, ..., each a wine number
// freed by deleting a wine; 16-bit integers, low byte first.

#include <vector>

#include "platform/disk.h"

namespace corklore {

class FreeNumbers {
 public:
  FreeNumbers(Disk& disk, const std::string& directory, const std::string& file_name);
  // The numbers on the stack, the top first (the order in which they are taken back).
  const std::vector<int>& top_first() const { return numbers_; }
  // Takes `count` numbers off the top: record 1 then names the entry below them, or 0.
  void take(int count);
  // Replaces the stack by `numbers`, the first of them on top.
  void replace(const std::vector<int>& numbers);
  void sync() { file_->sync(); }

 private:
  void write(int record, int value);
  std::unique_ptr<RecordFile> file_;
  std::vector<int> numbers_;
  int top_ = 0;
};

}  // namespace corklore
