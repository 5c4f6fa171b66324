/*
 * Goes through a parsed history and returns each thing that does not hold together as a sentence
 * for the user. Damaged stretches are told first, then the entries in turn: each is compared with
 * the one before it, with the number of records and, through misfit, with what its kind must
 * carry. A finding does not end the check, so one entry can give several sentences.
 */
#include "tools/history_check.h"

#include "base/number_text.h"
#include "store/record_layout.h"
#include "tools/history_cli.h"

namespace corklore {

using history::Kind;

namespace {

// What is wrong with an entry's images and numbers for its kind; empty when nothing is.
std::string misfit(const ChangeEntry& e) {
  // Images show the wine before the change. A delete therefore needs both, a new wine has none,
  // and the kinds under default need at least one.
  const bool images = e.inventory || e.tasting;
  switch (e.kind) {
    case Kind::kDelete:
      if (!e.existed || !e.inventory || !e.tasting) return "a delete without the whole wine it deleted";
      break;
    case Kind::kAdd:
    case Kind::kImport:
    case Kind::kUndelete:
      if (e.existed || images) return "a new wine with a record before it";
      // An entry can only refer to one written before it, so the reference must be lower than its
      // own sequence; 0 means none.
      if (e.kind == Kind::kUndelete && (e.from_wine < 1 || e.refers == 0 || e.refers >= e.sequence))
        return "an undelete that names no earlier delete";
      break;
    case Kind::kDrink:
      if (!e.existed || !e.inventory) return "a drink without the inventory it changed";
      if (e.bottles < 1) return "a drink of " + std::to_string(e.bottles) + " bottles";
      // stored_day gives an empty string for a missing day as well as for an impossible one.
      if (stored_day(e.drunk_on).empty()) return "a drink without its day";
      break;
    case Kind::kRestore: break;
    default:
      if (!e.existed || !images) return "a change without what the wine held before it";
      if (e.kind == Kind::kRevert && (e.refers == 0 || e.refers >= e.sequence))
        return "a revert that names no earlier entry";
  }
  if (!e.today.empty() && stored_day(e.today).empty()) return "a day of \"" + e.today + "\"";
  return "";
}

}  // namespace

std::vector<std::string> history_problems(const ParsedHistory& history, const std::string& file_name, int records) {
  std::vector<std::string> problems;
  const std::string the = "the history " + file_name;
  for (const HistoryDamage& d : history.damage)
    if (d.bytes == 0) problems.push_back(the + " has no header; its entries are read");
    else
      problems.push_back(the + " is damaged at byte " + std::to_string(d.offset) + ": " + grouped_digits(d.bytes) +
                         " bytes (" + d.what + ") are passed over; the entries around them are read");
  const ChangeEntry* previous = nullptr;
  for (const ChangeEntry& e : history.entries) {
    const std::string entry = the + ", entry #" + std::to_string(e.sequence) + ": ";
    // Sequences rise by one: 7 after 5 means missing entries, 4 or 5 after 5 is out of order. The
    // first entry is not compared, so a pruned history may start at any number.
    if (previous && e.sequence != previous->sequence + 1)
      problems.push_back(entry + "follows #" + std::to_string(previous->sequence) +
                         (e.sequence > previous->sequence ? "; the entries between are missing" : "; out of order"));
    // Wine 0 stands for the whole file, which only a restore may name.
    if (e.wine == 0 && e.kind != Kind::kRestore) problems.push_back(entry + "names no wine");
    else if (e.wine > records)
      problems.push_back(entry + "names wine " + std::to_string(e.wine) + ", beyond the " + std::to_string(records) +
                         " records of the inventory file");
    // misfit stops at the first reason, so this adds at most one sentence for each entry.
    if (const std::string why = misfit(e); !why.empty()) problems.push_back(entry + why);
    previous = &e;
  }
  return problems;
}

std::string history_size_text(const ParsedHistory& history, const std::string& file_name) {
  const std::size_t n = history.entries.size();
  return file_name + ", the history of changes: " + grouped_digits(n) + (n == 1 ? " entry, " : " entries, ") +
         grouped_digits(history.size) + " bytes";
}

}  // namespace corklore
