/*
 * Keeps the status, links and two names of each inventory record in separate arrays and follows
 * name chains through them. assign cuts these parts out of a stored record, growing the arrays
 * first through hold_records; the lookups then read them by wine number. chain_run builds its
 * result on first use and stores it in runs_, so whatever changes a record or the number held must
 * clear runs_.
 */
#include "store/inventory_image.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>
#include <string>

#include "store/record_layout.h"
#include "store/stored_digits.h"

namespace corklore {

namespace {

// Has static storage because stored_name returns a view of it.
const std::string kBlankName(31, ' ');

}  // namespace

void InventoryImage::hold_records(int n) {
  const auto count = static_cast<std::size_t>(std::clamp(n, 0, kMaxWineNumber));
  if (count <= status_.size()) return;
  // A run that ended at a link beyond the old count could now go on, so the stored runs no longer
  // hold.
  runs_.clear();
  status_.resize(count, 0);
  for (auto& links : next_) links.resize(count, 0);
  names_.resize(count * 2 * kNameWidth, '\0');
}

void InventoryImage::assign(int n, std::string_view record) {
  if (n < 1 || n > kMaxWineNumber || record.size() != static_cast<std::size_t>(kInventoryRecordSize))
    throw std::out_of_range("inventory record " + std::to_string(n));
  static_assert(kFieldWidth[field::kAppellation] == 31 && kFieldWidth[field::kProducer] == 31);
  hold_records(n);
  // Needed even after hold_records, which returns early when record n is already held.
  runs_.clear();  // any link or name may have changed
  const std::size_t i = index_of(n);
  status_[i] = static_cast<std::uint8_t>(stored_digits_value(record.substr(0, 1)));
  // The links lie 8 bytes apart, 4 digits each, after the status digit: offsets 1, 9, 17 and 25.
  for (std::size_t k = 0; k < next_.size(); ++k)
    next_[k][i] = static_cast<std::uint16_t>(stored_digits_value(record.substr(1 + 8 * k, 4)));
  std::copy_n(record.data() + kHeaderSize, 2 * kNameWidth, names_.data() + i * 2 * kNameWidth);
}

std::string_view InventoryImage::stored_name(int field, int n) const {
  if (field != field::kAppellation && field != field::kProducer)
    throw std::out_of_range("name field " + std::to_string(field));
  if (!held(n)) return kBlankName;
  // For wine 2's Producer the offset is 1 * 62 + 31 = 93.
  return std::string_view(
      names_.data() + index_of(n) * 2 * kNameWidth + static_cast<std::size_t>(field - 1) * kNameWidth, kNameWidth);
}

std::string_view InventoryImage::name_key(int field, int n) const {
  std::string_view name = stored_name(field, n);
  if (name.front() == '\\') return {};
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

const InventoryImage::ChainRun& InventoryImage::chain_run(int index, int head) const {
  if (index != 1 && index != 2) throw std::out_of_range("name index " + std::to_string(index));
  // Adding to a std::map moves no other element, so references handed out earlier last until runs_
  // is cleared.
  auto [at, made] = runs_.try_emplace({index, head});
  ChainRun& run = at->second;
  if (!made) return run;
  std::bitset<kMaxWineNumber + 1> in_run;
  bool ascending = true;
  std::string_view last_key;
  // The bitset ends a chain that loops: 3 -> 5 -> 3 gives {3, 5}. A head that is not held gives an
  // empty run, which counts as ascending.
  for (int wine = head; held(wine) && !in_run.test(static_cast<std::size_t>(wine)); wine = next(index, wine)) {
    in_run.set(static_cast<std::size_t>(wine));
    run.wines.push_back(static_cast<std::uint16_t>(wine));
    const std::string_view name = stored_name(index, wine);
    const std::string_view key = name_key(index, wine);
    // Equal names may follow each other. A wine that fails here still stays in the run and the
    // walk goes on; only the flag changes.
    if (status(wine) == 0 || name.find_first_not_of(' ') == std::string_view::npos ||
        (run.wines.size() > 1 && key < last_key))
      ascending = false;
    last_key = key;
  }
  run.ascending = ascending;
  return run;
}

}  // namespace corklore
