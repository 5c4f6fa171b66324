/*
 * Lists the problems of a set's record files as lines of text. It compares the sizes of the
 * inventory and tasting files first, then opens the set and walks the records in number order.
 * Each wine in use is read, brought to the form the forms hold, and tested against the field
 * rules, for control characters and for letters stored otherwise than the forms would store them.
 * The walk ends at the inventory count the size tests worked out.
 */
#include "tools/record_check.h"

#include <algorithm>

#include "base/letters.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/wine_checks.h"
#include "tools/wine_csv.h"

namespace corklore {
namespace {

// Opened with a record length of 1, the file's record count is its length in bytes, so a part
// record at the end shows.
std::int64_t file_bytes(Disk& disk, const std::string& directory, const std::string& name) {
  return disk.open_record_file(directory, name, 1, false)->record_count();
}

// A stored field as the forms hold it: "\" for empty, trailing blanks dropped.
std::string as_held(const std::string& stored) {
  if (!stored.empty() && stored[0] == '\\') return {};
  std::string text = stored;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::vector<std::string> check_records(Disk& disk, const std::string& directory, const std::string& base_name,
                                       const ControlSettings& control) {
  std::vector<std::string> problems;
  WineFileSet files(disk, directory, base_name);
  const std::string inventory_name = files.file_name(".W"), tasting_name = files.file_name(".WA");
  const std::int64_t inventory_bytes = file_bytes(disk, directory, inventory_name);
  const std::int64_t tasting_bytes = file_bytes(disk, directory, tasting_name);
  // Whole records only: three records and 10 bytes more give 3 here, and the message below then
  // says the file ends 10 bytes into record 4.
  const std::int64_t inventory_records = inventory_bytes / kInventoryRecordSize;
  const std::int64_t tasting_records = tasting_bytes / kTastingRecordSize;
  if (inventory_bytes % kInventoryRecordSize != 0)
    problems.push_back("the inventory file " + inventory_name + " ends " +
                       std::to_string(inventory_bytes % kInventoryRecordSize) + " bytes into record " +
                       std::to_string(inventory_records + 1) + " (records are " + std::to_string(kInventoryRecordSize) +
                       " bytes)");
  if (tasting_bytes % kTastingRecordSize != 0)
    problems.push_back("the tasting file " + tasting_name + " ends " +
                       std::to_string(tasting_bytes % kTastingRecordSize) + " bytes into record " +
                       std::to_string(tasting_records + 1) + " (records are " + std::to_string(kTastingRecordSize) +
                       " bytes)");
  // A longer tasting file is not reported. With 5 inventory and 3 tasting records the line names
  // wines 4 to 5.
  if (tasting_records < inventory_records)
    problems.push_back("the tasting file " + tasting_name + " holds " + std::to_string(tasting_records) +
                       " records; the inventory file holds " + std::to_string(inventory_records) + " (wines " +
                       std::to_string(tasting_records + 1) + " to " + std::to_string(inventory_records) +
                       " have no tasting record)");

  files.open(WineFileSet::Recovery::kNone);       // read as it stands: the caller undid a change first
  const WineFileSet::Operation operation(files);  // the disk's presence checked once, not per record
  WineRecord stored, held;
  // The cap is applied in 64 bits, before the cast to int.
  const int last = static_cast<int>(std::min<std::int64_t>(inventory_records, kMaxWineNumber));
  for (int n = 1; n <= last; ++n) {
    files.read_wine(n, stored);
    // A record whose first byte is not '1' is passed over, so whatever its fields still hold is
    // not judged.
    if (files.inventory_bytes()[0] != '1') continue;
    files.read_tasting(n, stored);
    for (int f = 1; f <= kColourCodeField; ++f) held[f] = as_held(stored[f]);
    const std::string wine = "wine " + std::to_string(n) + ", ";
    for (const FieldFault& fault : check_wine(held, control)) {
      const std::string& value = held[fault.field];
      problems.push_back(wine + std::string(kColumnNames[fault.field]) + ": " +
                         (value.empty() ? "" : "\"" + value + "\" ") + fault.message);
    }
    // The lambda takes unsigned char so that accented letters pass: 0x83 is 131 here, but as a
    // negative signed char it would fall below 0x20.
    for (int f = 1; f <= kColourCodeField; ++f)
      if (std::any_of(held[f].begin(), held[f].end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        problems.push_back(wine + std::string(kColumnNames[f]) + ": \"" + held[f] +
                           "\" holds control characters, which no form can type");
    for (int f = 1; f < field::kSweetness; ++f) {
      // Compared with the held text, not the stored bytes, so trailing blanks alone are no
      // difference.
      const std::string stored = restored_text(held[f], letter_rule_for_field(f), kFieldWidth[f]);
      if (stored != held[f])
        problems.push_back(wine + std::string(kColumnNames[f]) + ": \"" + held[f] +
                           "\" is not as the forms store it (\"" + stored + "\"); \"winefile rebuild\" mends it");
    }
  }
  files.close();
  return problems;
}

}  // namespace corklore
