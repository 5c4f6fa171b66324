/*
 * Lists, adds and replaces the text sections of a wine file: an index file .W0 holds a count and
 * the subjects, and section n has its text in .Wn. The last subject is the way back, which counts
 * as an entry but has no file, so a new section takes its number and moves it down by one. The
 * public functions that touch the disk find the set's names, take its lock, recover the set and
 * then read the index. The two that write check their input first and store the section and the
 * index as one change.
 */
#include "tools/supplement.h"

#include <cstdio>
#include <optional>

#include "base/cp437.h"
#include "base/utf8.h"
#include "info/section_index.h"
#include "store/control_file.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"
#include "tools/character_names.h"

namespace corklore {

namespace {

// The on-disk names of the wine file's files, in the case its control file is stored in (so
// cellar.wna gets cellar.w3).
class SetNames {
 public:
  // Throws when the control file does not exist. Callers build this before they take the lock, so
  // a wrong name is reported without one.
  SetNames(Disk& disk, const std::string& directory, const std::string& base_name)
      : disk_(disk), directory_(directory) {
    const std::string control = disk.resolve_case(directory, base_name + ".WNA");
    if (!disk.exists(directory, control))
      throw DiskError("there is no wine file " + base_name + " in " + directory + " (no " + base_name + ".WNA)");
    // Cuts off the four characters of .WNA as found on the disk; the case of the last one decides
    // the case of all other names.
    base_ = control.substr(0, control.size() - 4);
    lower_ = control.back() == 'a';
  }
  std::string name(const std::string& suffix) const {
    std::string wanted = base_ + suffix;
    if (lower_)
      for (char& c : wanted)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The name is looked up again, so a file that exists in another case is still found under the
    // name it has.
    return disk_.resolve_case(directory_, wanted);
  }

 private:
  Disk& disk_;
  std::string directory_;
  std::string base_;
  bool lower_ = false;
};

// The subjects of the index file, the way back last; none without one or with a count of 0.
std::vector<std::string> read_subjects(Disk& disk, const std::string& directory, const SetNames& names) {
  const std::string index_name = names.name(".W0");
  if (!disk.exists(directory, index_name)) return {};
  const std::vector<std::string> lines = disk.read_lines(directory, index_name);
  if (lines.empty()) return {};
  // A damaged index is reported under its file name, and the caller stops before anything is
  // written over it.
  try {
    return section_subjects(lines, section_count(lines));
  } catch (const DiskError& e) { throw SupplementError(index_name + " cannot be read: " + e.what()); }
}

// One code point of UTF-8 at `at`, advancing past it; nullopt for bytes that are no UTF-8
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  // On failure the position stays where it was, at the byte that could not be read.
  const std::optional<utf8::Character> c = utf8::character_at(text, at);
  if (!c) return std::nullopt;
  at += c->length;
  return c->cp;
}

// One line of UTF-8 (no line end) as CP437, tabs expanded.
std::string convert_line(std::string_view line, int line_number) {
  std::string out;
  std::size_t at = 0;
  // Counts characters and not bytes, so an error names the column an editor would show for text of
  // single code points.
  int column = 0;
  while (at < line.size()) {
    ++column;
    const std::size_t begins = at;
    const std::optional<char32_t> cp = next_code_point(line, at);
    if (!cp) {
      char byte_name[8];
      std::snprintf(byte_name, sizeof byte_name, "0x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(line[begins])));
      throw SupplementError(std::string("a byte sequence that is not UTF-8 (byte ") + byte_name + ")", line_number,
                            column);
    }
    if (*cp == U'\t') {
      // A tab gives at least one blank and then fills up to the next multiple of 8: after 3
      // characters it adds 5, after 8 it adds 8. The size of the output serves as the column
      // because a CP437 character is one byte.
      do out += ' ';
      while (out.size() % 8 != 0);
      continue;
    }
    if (*cp < 0x20 || *cp == 0x7F)
      throw SupplementError("the control character " + code_point_name(*cp), line_number, column);
    const std::optional<std::uint8_t> code = cp437::from_unicode(*cp);
    // Codes below 32 are glyphs on the screen but control codes to a printer.
    if (code && (*code < 0x20 || *code == 0x7F))
      throw SupplementError("the character " + character_name(*cp) + ", which a printer takes for a control code",
                            line_number, column);
    if (!code)
      throw SupplementError("the character " + character_name(*cp) + ", which code page 437 does not have", line_number,
                            column);
    out += static_cast<char>(*code);
  }
  return out;
}

void trim_right(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Appends `line` cut into pieces of at most the line width, broken after the last blank that
// fits where there is one.
void wrap_into(std::vector<std::string>& lines, std::string line) {
  trim_right(line);
  while (static_cast<int>(line.size()) > kSupplementLineWidth) {
    // The search includes the place just past the width, so a piece that fills the line exactly is
    // kept whole. With a width of 10, "abcdefghij kl" has its blank at 10 and is cut into
    // "abcdefghij" and "kl".
    std::size_t cut = line.rfind(' ', kSupplementLineWidth);
    std::size_t next = cut + 1;
    // Without a blank, or with none but those of the indentation, a break there would give an
    // empty piece. The line is then cut hard at the width, and since next is the same place no
    // character is lost.
    if (cut == std::string::npos || line.find_first_not_of(' ') >= cut) cut = next = kSupplementLineWidth;
    std::string piece = line.substr(0, cut);
    trim_right(piece);
    lines.push_back(piece);
    // Blanks at the break are dropped, so a continued piece begins with a visible character; the
    // indentation stays on the first piece alone.
    const std::size_t rest = line.find_first_not_of(' ', next);
    line = rest == std::string::npos ? std::string() : line.substr(rest);
  }
  // An empty line arrives here directly and is kept, which preserves the blank lines between
  // paragraphs.
  lines.push_back(line);
}

}  // namespace

std::vector<std::string> section_lines_from_utf8(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> lines;
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A carriage return left in place would be refused by convert_line as a control character.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The number counts lines of the given text, not the wrapped pieces, so errors point into the
    // user's own file.
    wrap_into(lines, convert_line(line, ++line_number));
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) throw SupplementError("the text has nothing to show");
  lines.emplace_back();  // the closing line, never shown
  return lines;
}

std::vector<SupplementSection> list_supplement(Disk& disk, const std::string& directory, const std::string& base_name,
                                               std::vector<std::string>* notices) {
  const SetNames names(disk, directory, base_name);
  // Held until the function returns, so the index and the section files are read under the same
  // lock.
  const SetLock lock(disk, directory, base_name, SetUse::kReading);
  // Recovery comes before the index is read. Its argument is false here and true in the two
  // functions that write; the notices are dropped when the caller passes null.
  for (std::string& notice : WineFileSet(disk, directory, base_name).recover_for_tool(false))
    if (notices) notices->push_back(std::move(notice));
  const std::vector<std::string> subjects = read_subjects(disk, directory, names);
  std::vector<SupplementSection> sections;
  const int n = static_cast<int>(subjects.size());
  // Sections are numbered from 1 and the number is the file's suffix: the subject at place 0
  // belongs to .W1.
  for (int i = 1; i <= n; ++i) {
    SupplementSection s;
    s.number = i;
    s.subject = subjects[static_cast<std::size_t>(i - 1)];
    s.way_back = i == n;
    if (!s.way_back) {
      s.file_name = names.name(".W" + std::to_string(i));
      // An index entry without its file is listed as missing instead of ending the whole list.
      if (!disk.exists(directory, s.file_name)) {
        s.missing = true;
      } else {
        const std::size_t lines = disk.read_lines(directory, s.file_name).size();
        // The closing line is not counted: a file of 13 lines has 12 to show. An empty file stays
        // at 0 and does not become -1.
        s.lines = lines == 0 ? 0 : static_cast<int>(lines) - 1;
      }
    }
    sections.push_back(std::move(s));
  }
  return sections;
}

int add_supplement_section(Disk& disk, const std::string& directory, const std::string& base_name,
                           std::string_view subject_utf8, std::string_view text_utf8,
                           std::vector<std::string>* notices) {
  // The checks of subject, text and room all come before begin_change, so refused input changes no
  // section and no index.
  const SetNames names(disk, directory, base_name);
  const SetLock lock(disk, directory, base_name, SetUse::kWriting);
  WineFileSet set(disk, directory, base_name);
  for (std::string& notice : set.recover_for_tool(true))
    if (notices) notices->push_back(std::move(notice));
  std::string subject;
  try {
    subject = convert_line(subject_utf8, 1);
  } catch (const SupplementError& e) {
    // The subject is a single line, so the message gives the column and leaves out the line
    // number.
    throw SupplementError("the subject holds at column " + std::to_string(e.column) + " " + std::string(e.what()));
  }
  // Trimmed before the length is checked, so blanks at the end do not count. A leading tab has
  // become blanks by now and is refused like a leading blank.
  trim_right(subject);
  if (subject.empty() || subject[0] == ' ') throw SupplementError("the subject must begin with a character that shows");
  if (static_cast<int>(subject.size()) > kMaxSubjectLength)
    throw SupplementError("the subject has " + std::to_string(subject.size()) + " characters; at most " +
                          std::to_string(kMaxSubjectLength) + " fit the menu");
  const std::vector<std::string> lines = section_lines_from_utf8(text_utf8);

  std::vector<std::string> subjects = read_subjects(disk, directory, names);
  // A set without an index starts with the way back alone, so its first section gets number 1.
  if (subjects.empty()) subjects.emplace_back(kWayBackSubject);
  // The way back is part of this count, so after the insertion the index has at most kMaxSections
  // entries.
  if (static_cast<int>(subjects.size()) >= kMaxSections)
    throw SupplementError(names.name(".W0") + " holds " + std::to_string(kMaxSections) +
                          " sections already, as many as the menu takes");
  // With three sections and the way back the size is 4: the new section becomes .W4 and the way
  // back the fifth entry.
  const int number = static_cast<int>(subjects.size());  // the way back's place
  subjects.insert(subjects.end() - 1, subject);

  // One change: the section file where the way back stood (it has no file), then the index
  // that takes it in; cut short anywhere, both are as they were.
  std::vector<std::string> index;
  // The count must be taken after the insertion and includes the way back.
  index.push_back(format_control_integer(static_cast<int>(subjects.size())));
  index.insert(index.end(), subjects.begin(), subjects.end());
  set.begin_change();
  set.write_text_file(names.name(".W" + std::to_string(number)), lines);
  set.write_text_file(names.name(".W0"), index);
  set.commit_change();
  return number;
}

PutSection put_supplement_section(Disk& disk, const std::string& directory, const std::string& base_name,
                                  const std::string& subject, std::vector<std::string> lines,
                                  const std::function<bool(const std::string&)>& replaces,
                                  std::vector<std::string>* notices) {
  // Takes text already in stored form and fits it to the page instead of refusing it: long lines
  // are cut, not wrapped, and control characters are replaced. The callback gets the existing
  // subjects in order and picks the section to replace; without a match a new one is added.
  const SetNames names(disk, directory, base_name);
  const SetLock lock(disk, directory, base_name, SetUse::kWriting);
  for (std::string& notice : WineFileSet(disk, directory, base_name).recover_for_tool(true))
    if (notices) notices->push_back(std::move(notice));
  if (subject.empty() || static_cast<int>(subject.size()) > kMaxSubjectLength)
    throw SupplementError("a section's subject must have 1 to " + std::to_string(kMaxSubjectLength) + " characters");
  for (std::string& line : lines) {
    // Cut first and trimmed last, so blanks that the cut leaves at the end go too.
    if (static_cast<int>(line.size()) > kSupplementLineWidth) line.resize(kSupplementLineWidth);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    trim_right(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) throw SupplementError("the text has nothing to show");
  lines.emplace_back();  // the closing line, never shown

  std::vector<std::string> subjects = read_subjects(disk, directory, names);
  PutSection put;
  // Stops before the last subject, so the way back is never offered for replacement, and written
  // as i + 1 it also holds for an empty list. The first match ends the search because its number
  // is no longer 0.
  for (std::size_t i = 0; i + 1 < subjects.size() && put.number == 0; ++i)
    if (replaces(subjects[i])) put = {static_cast<int>(i) + 1, true};
  if (!put.replaced) {
    if (subjects.empty()) subjects.emplace_back(kWayBackSubject);
    if (static_cast<int>(subjects.size()) >= kMaxSections)
      throw SupplementError(names.name(".W0") + " holds " + std::to_string(kMaxSections) +
                            " sections already, as many as the menu takes");
    // The way back's place, as in add_supplement_section; it must be read before the insertion
    // makes the list longer.
    put.number = static_cast<int>(subjects.size());
    subjects.insert(subjects.end() - 1, subject);
  } else {
    // A replaced section keeps its number and its place in the menu; its subject and its file are
    // written anew and the count stays the same.
    subjects[static_cast<std::size_t>(put.number - 1)] = subject;
  }
  // One change of the set's own files: the section file (a new one stands where the way
  // back, which has no file, stood), then the index that names it.
  std::vector<std::string> index;
  index.push_back(format_control_integer(static_cast<int>(subjects.size())));
  index.insert(index.end(), subjects.begin(), subjects.end());
  // The lock taken at the top is still held, so no step between the recovery and this change runs
  // without it.
  WineFileSet set(disk, directory, base_name);
  set.begin_change();
  set.write_text_file(names.name(".W" + std::to_string(put.number)), lines);
  set.write_text_file(names.name(".W0"), index);
  set.commit_change();
  return put;
}

}  // namespace corklore
