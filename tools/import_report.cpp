/*
 * Turns the problems and changed values of an import report into lines of text. Changes are
 * printed as a summary grouped by kind, or, for cuts, as lines that begin with the file and line;
 * both forms word a change through the same two helpers. Totals come from the report's counts,
 * examples from the shorter lists it keeps.
 */
#include "tools/import_report.h"

namespace corklore {
namespace {

std::string where(const ValueChange& c) {
  std::string w = "line " + std::to_string(c.line);
  if (c.column > 0) w += ", column " + std::to_string(c.column);
  return w + " (" + (c.column_name.empty() ? std::string(kColumnNames[c.field]) : c.column_name) + ")";
}

// A value that fits a field, shown whole: control characters as "?".
std::string shown_whole(std::string_view text) {
  std::string out(text);
  // The cast keeps bytes of 0x80 and above, as in accented UTF-8 letters, from counting as
  // negative and turning into "?" where char is signed.
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return out;
}

std::string change_text(const ValueChange& c) {
  const std::string stored = c.kind == ChangeKind::kCut ? shown_whole(c.stored) : shown_in_message(c.stored);
  return "\"" + shown_in_message(c.given) + "\" as \"" + stored + "\"";
}

}  // namespace

// Ends in ": " in all its forms, so a message can follow directly. A problem without a column
// number is placed by its column name, if it has one.
std::string place_in_file(const std::string& shown, const RowProblem& p) {
  std::string place = shown + ":" + std::to_string(p.line) + ": ";
  if (p.column > 0)
    place += "column " + std::to_string(p.column) + (p.column_name.empty() ? "" : " (" + p.column_name + ")") + ": ";
  else if (!p.column_name.empty()) place += p.column_name + ": ";
  return place;
}

std::string_view change_kind_name(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::kLetters: return "capitals and accents";
    case ChangeKind::kDate: return "dates";
    case ChangeKind::kAmount: return "amounts";
    case ChangeKind::kWord: return "words for codes";
    case ChangeKind::kSentinel: return "sentinels";
    case ChangeKind::kCut: return "cut to fit";
  }
  return "";
}

void print_change_groups(const ImportReport& report, const std::string& base, std::ostream& out,
                         std::size_t cuts_shown) {
  if (report.change_count == 0) return;
  out << base << ": " << report.change_count << (report.change_count == 1 ? " value is" : " values are")
      << " stored otherwise than the file gives them:\n";
  // The changes that matter most first, the many changes of capitals last.
  for (ChangeKind kind : {ChangeKind::kCut, ChangeKind::kAmount, ChangeKind::kDate, ChangeKind::kSentinel,
                          ChangeKind::kWord, ChangeKind::kLetters}) {
    const ChangeGroup& group = report.groups[static_cast<std::size_t>(kind)];
    if (group.count == 0) continue;
    out << "  " << change_kind_name(kind) << ": " << group.count << "\n";
    // The report keeps every cut, so cuts need a limit here; the other lists were already
    // shortened when they were filled.
    const std::size_t shown = kind == ChangeKind::kCut ? std::min(cuts_shown, group.first.size()) : group.first.size();
    for (std::size_t k = 0; k < shown; ++k)
      out << "    " << where(group.first[k]) << ": " << change_text(group.first[k]) << "\n";
    // With 10 changes of a kind and 3 kept, this says "and 7 more".
    if (group.count > static_cast<int>(shown)) out << "    and " << group.count - static_cast<int>(shown) << " more\n";
  }
}

void write_problem_line(std::ostream& out, const std::string& shown, const RowProblem& p) {
  out << place_in_file(shown, p) << p.message << "\n";
}

void write_cut_lines(std::ostream& out, const std::string& shown, const ImportReport& report) {
  for (const ValueChange& c : report.groups[static_cast<std::size_t>(ChangeKind::kCut)].first)
    out << shown << ":" << c.line << ": " << where(c) << ": cut to fit: " << change_text(c) << "\n";
}

}  // namespace corklore
