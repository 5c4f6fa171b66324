#pragma once
// What a walk reads of each inventory record, held in memory: its status digit, its four next
// links, and its Appellation and Producer as stored. The wine file set makes it in one pass
// over the inventory file when a walk first asks for it and keeps it in step with every
// inventory record it writes, so it always says what a read of the file would say; a write
// that fails drops it until the set is opened again. Records the file does not hold read as
// blank records do: status 0, no links, blank names; those a write past the end skipped over
// are the file's gap, zero bytes.
//
// Each part is an array of its own, so that following links touches a few kilobytes only.

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace corklore {

class InventoryImage {
 public:
  // Records 1..n held, those not yet assigned as zero bytes (a gap in the file).
  void hold_records(int n);
  // Record n (1..9999) is `record`, all 274 bytes of it.
  void assign(int n, std::string_view record);

  int status(int n) const { return held(n) ? status_[index_of(n)] : 0; }
  // Next link in index 1..4.
  int next(int index, int n) const { return held(n) ? next_[static_cast<std::size_t>(index - 1)][index_of(n)] : 0; }
  // Field 1 (Appellation) or 2 (Producer) at its full stored width.
  std::string_view stored_name(int field, int n) const;
  // The same name as an index 1 or 2 walk's early end compares it: without its trailing
  // blanks, and empty when it is stored empty ("\" first).
  std::string_view name_key(int field, int n) const;

  // The wines of an Appellation (index 1) or Producer (index 2) chain from `head`, in the
  // order its next links give: it ends before a link of 0, one beyond the records held, or
  // one back to a wine already in it. `ascending` when every wine of it is stored (status not
  // 0) under a name that is not all blanks, and the names, by name_key, never fall along it.
  // Made when first asked for, and kept until a record is assigned or more are held, so that
  // searches that begin at the same head find it made.
  struct ChainRun {
    std::vector<std::uint16_t> wines;
    bool ascending = false;
  };
  const ChainRun& chain_run(int index, int head) const;

 private:
  static constexpr std::size_t kNameWidth = 31;
  static std::size_t index_of(int n) { return static_cast<std::size_t>(n - 1); }
  bool held(int n) const { return n >= 1 && static_cast<std::size_t>(n) <= status_.size(); }
  std::vector<std::uint8_t> status_;
  std::array<std::vector<std::uint16_t>, 4> next_;
  std::vector<char> names_;                               // per record: Appellation, then Producer
  mutable std::map<std::pair<int, int>, ChainRun> runs_;  // by index and head
};

}  // namespace corklore
