/*
 * Reads a section count from the first index line and the subjects from the lines after it; the
 * count from the first function is the argument of the second.
 */
#include "info/section_index.h"

#include "base/number_text.h"
#include "platform/disk.h"

namespace corklore {

int section_count(const std::vector<std::string>& index_lines) {
  if (index_lines.empty()) throw DiskError("the index file is empty");
  const std::string& first = index_lines.front();
  const double value = numeric_value(std::string_view(first).substr(0, first.find(',')));
  // The negated test also sends a NaN to 0, and 0.5 gives 0 as well.
  if (!(value >= 1)) return 0;
  // Any count beyond the menu's room stays beyond it, for section_subjects to refuse.
  return value > kMaxSections ? kMaxSections + 1 : static_cast<int>(value);
}

std::vector<std::string> section_subjects(const std::vector<std::string>& index_lines, int n) {
  if (n > kMaxSections) throw DiskError("the index file lists more than 42 sections");
  // For n = 3 there must be four lines; lines beyond them are ignored.
  if (index_lines.size() < static_cast<std::size_t>(n) + 1)
    throw DiskError("the index file ends before the subject of section " + std::to_string(n));
  return std::vector<std::string>(index_lines.begin() + 1, index_lines.begin() + 1 + n);
}

}  // namespace corklore
