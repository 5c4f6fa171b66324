#include "tools/free_numbers.h"

#include <cstdint>

namespace corklore {
namespace {

int read_integer(RecordFile& file, int record) {
  char bytes[2];
  file.read(record - 1, bytes, '\0');
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8));
}

}  // namespace

FreeNumbers::FreeNumbers(Disk& disk, const std::string& directory, const std::string& file_name)
    : file_(disk.open_record_file(directory, file_name, 2, false)) {
  top_ = read_integer(*file_, 1);
  if (top_ < 2) top_ = 0;
  for (int r = top_; r >= 2; --r) numbers_.push_back(read_integer(*file_, r));
}

void FreeNumbers::write(int record, int value) {
  const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
  file_->write(record - 1, bytes);
}

void FreeNumbers::take(int count) {
  if (count <= 0) return;
  top_ -= count;
  if (top_ < 2) top_ = 0;
  write(1, top_);
  numbers_.erase(numbers_.begin(), numbers_.begin() + count);
}

void FreeNumbers::replace(const std::vector<int>& numbers) {
  numbers_ = numbers;
  top_ = numbers.empty() ? 0 : static_cast<int>(numbers.size()) + 1;
  // Entries bottom first: the last number lies in record 2, the first on top.
  for (std::size_t i = 0; i < numbers.size(); ++i) write(top_ - static_cast<int>(i), numbers[i]);
  write(1, top_);
}

}  // namespace corklore
