#include "store/inventory_image.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "store/record_layout.h"
#include "store/stored_digits.h"

namespace corklore {

namespace {

const std::string kBlankName(31, ' ');

}  // namespace

void InventoryImage::hold_records(int n) {
  const auto count = static_cast<std::size_t>(std::clamp(n, 0, kMaxWineNumber));
  if (count <= status_.size()) return;
  status_.resize(count, 0);
  for (auto& links : next_) links.resize(count, 0);
  names_.resize(count * 2 * kNameWidth, '\0');
}

void InventoryImage::assign(int n, std::string_view record) {
  if (n < 1 || n > kMaxWineNumber || record.size() != static_cast<std::size_t>(kInventoryRecordSize))
    throw std::out_of_range("inventory record " + std::to_string(n));
  static_assert(kFieldWidth[field::kAppellation] == 31 && kFieldWidth[field::kProducer] == 31);
  hold_records(n);
  const std::size_t i = index_of(n);
  status_[i] = static_cast<std::uint8_t>(stored_digits_value(record.substr(0, 1)));
  for (std::size_t k = 0; k < next_.size(); ++k)
    next_[k][i] = static_cast<std::uint16_t>(stored_digits_value(record.substr(1 + 8 * k, 4)));
  std::copy_n(record.data() + kHeaderSize, 2 * kNameWidth, names_.data() + i * 2 * kNameWidth);
}

std::string_view InventoryImage::stored_name(int field, int n) const {
  if (field != field::kAppellation && field != field::kProducer)
    throw std::out_of_range("name field " + std::to_string(field));
  if (!held(n)) return kBlankName;
  return std::string_view(
      names_.data() + index_of(n) * 2 * kNameWidth + static_cast<std::size_t>(field - 1) * kNameWidth, kNameWidth);
}

}  // namespace corklore
