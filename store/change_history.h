#pragma once
// The history of changes of a wine file set (BASE.WH, byte layout in change_history_format.h): its
// entries in memory, their bytes, the reader that names damage, and the writer that appends
// entries as one more step of the change under way.
//
//   ChangeEntry e = change_entry(history::Kind::kDelete, history::Program::kCrkmain, "delete", n);
//   e.inventory = inventory_image(stored);
//   e.tasting = tasting_image(stored);
//   append_history(files, {e});   // before the change is committed
//   files.reopen();

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "store/change_history_format.h"
#include "store/wine_file_set.h"
#include "store/wine_record.h"

namespace corklore {

struct ChangeEntry {
  std::uint32_t sequence = 0;  // given by append_history
  std::int64_t clock = 0;      // given by append_history (the disk's clock)
  std::string today;           // "MM/DD/YY" or empty
  std::string drunk_on;        // kind drink: "MM/DD/YY"
  history::Kind kind = history::Kind::kEdit;
  history::Program program = history::Program::kWinefile;
  int wine = 0;
  bool existed = true;                   // the wine had a record before the change
  std::optional<std::string> inventory;  // 241 bytes: fields 1..19 as stored before
  std::optional<std::string> tasting;    // 227 bytes: the tasting record as stored before
  std::string command;
  std::string note;
  int bottles = 0;
  int from_wine = 0;
  std::uint32_t refers = 0;
  std::int64_t offset = 0;  // where the reader found it in the file

  friend bool operator==(const ChangeEntry& a, const ChangeEntry& b) {
    return a.sequence == b.sequence && a.clock == b.clock && a.today == b.today && a.drunk_on == b.drunk_on &&
           a.kind == b.kind && a.program == b.program && a.wine == b.wine && a.existed == b.existed &&
           a.inventory == b.inventory && a.tasting == b.tasting && a.command == b.command && a.note == b.note &&
           a.bottles == b.bottles && a.from_wine == b.from_wine && a.refers == b.refers;
  }
};

ChangeEntry change_entry(history::Kind kind, history::Program program, std::string command, int wine);

// The words of a kind ("re-file", "tasting replaced") and of a program ("CRKMAIN").
std::string_view kind_name(history::Kind kind);
std::string_view program_name(history::Program program);

// The before-images of a wine read with read_wine and read_tasting (fields at their stored
// widths), and a wine given back its images.
std::string inventory_image(const WineRecord& wine);
std::string tasting_image(const WineRecord& wine);
void apply_inventory_image(WineRecord& wine, std::string_view image);
void apply_tasting_image(WineRecord& wine, std::string_view image);
// Fields 1..19 and 20..42 of wine n as stored: what the next change of it must keep.
WineRecord read_stored_wine(WineFileSet& files, int n);

// The 16 bytes that begin the file, and one entry's bytes. An entry that does not fit its
// fields (a wine number beyond 9999, a note longer than 1000 bytes, an image of the wrong
// size) is std::invalid_argument.
std::string history_header();
std::string encode_history_entry(const ChangeEntry& entry);

struct HistoryDamage {
  std::int64_t offset = 0;  // where it starts
  std::int64_t bytes = 0;   // how many bytes were passed over
  std::string what;
};
struct ParsedHistory {
  std::vector<ChangeEntry> entries;  // oldest first
  std::vector<HistoryDamage> damage;
  std::int64_t size = 0;  // bytes of the file
};
// Every whole entry of the file's bytes; damage is named and passed over, never thrown.
ParsedHistory parse_history(std::string_view bytes);

// The history's name in the set (BASE.WH, in the case the directory holds it).
std::string history_file_name(const WineFileSet& files);
// The history of the set `base_name` in `directory`: empty when it has none.
ParsedHistory read_history(Disk& disk, const std::string& directory, const std::string& base_name);

// Appends `entries` to the set's history as a step of the change under way (a change of its
// own outside one), numbered on from the last entry, stamped with the disk's clock; the file
// is made, with its header, by the first. A damaged tail is left as it is: the new entries go
// after it, numbered on from the highest entry still whole.
void append_history(WineFileSet& files, std::vector<ChangeEntry> entries);

}  // namespace corklore
