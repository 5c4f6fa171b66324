#pragma once
// The supplementary information of a wine file: the index file BASE.W0 (the number of
// sections, then one subject per section) and the section files BASE.W1, BASE.W2, ...; the
// last section is the way back to the main menu and has no file. Sections are written as
// the reader pages them: CP437 lines of at most 76 characters, CR LF, and one closing empty
// line, since a section file's last line is never shown.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"

namespace corklore {

inline constexpr int kSupplementLineWidth = 76;
inline constexpr int kMaxSubjectLength = 70;
inline constexpr const char* kWayBackSubject = "Return to the Main Menu";

// Input the supplement refuses. `line` and `column` (from 1) point into the text of a section
// when the refusal is about it, else they are 0.
struct SupplementError : std::runtime_error {
  SupplementError(const std::string& what, int line = 0, int column = 0)
      : std::runtime_error(what), line(line), column(column) {}
  int line;
  int column;
};

struct SupplementSection {
  int number = 0;
  std::string subject;    // CP437, as stored
  std::string file_name;  // "" for the way back
  bool way_back = false;
  bool missing = false;  // a section whose file is not there
  int lines = 0;         // lines shown (the closing line not counted)
};

// The sections of the wine file DIR/BASE; none when it has no index file or a count of 0.
// No wine file there is a DiskError; an index file that ends before its subjects or lists more
// than 42 is a SupplementError; a set another program is changing is SetInUse. An interrupted
// change is undone first; what that did goes into `notices`.
std::vector<SupplementSection> list_supplement(Disk& disk, const std::string& directory, const std::string& base_name,
                                               std::vector<std::string>* notices = nullptr);

// UTF-8 text turned into the lines of a section file: CP437, tabs to the next multiple of 8,
// lines wrapped at blanks (a word longer than a line is cut) to at most 76 columns, trailing
// blanks and empty lines at the end dropped, then the closing empty line. A byte sequence that
// is no UTF-8, a character CP437 lacks, or a control character is refused with its line and
// column; so is a text with nothing to show.
std::vector<std::string> section_lines_from_utf8(std::string_view text);

// Adds a section with `subject_utf8` and `text_utf8` before the way back, which stays the
// last section (a wine file without sections gets the new one and the way back). The section
// file and the index are one journalled change, so a failure or a cut at any point leaves the
// old supplement as it was; a write-protected file is found out before anything is written
// (ChangeRefused). The set is held as any writer holds it (SetInUse while another program has
// it open), and an interrupted change is undone first (what that did goes into `notices`).
// Returns the new section's number.
int add_supplement_section(Disk& disk, const std::string& directory, const std::string& base_name,
                           std::string_view subject_utf8, std::string_view text_utf8,
                           std::vector<std::string>* notices = nullptr);

// Where put_supplement_section put a section.
struct PutSection {
  int number = 0;
  bool replaced = false;  // it took the place of a section
};

// Writes a section of code-page-437 lines (`subject` too is code page 437) in the place of the
// first section whose subject `replaces` accepts, its subject changed to `subject`, or, when
// there is none, before the way back as add_supplement_section does. Lines longer than 76
// characters are cut; a code below 32 shows as "?", since a printed page would take it
// as a control code. Written and held as add_supplement_section writes, an interrupted change
// undone first (what that did goes into `notices`).
PutSection put_supplement_section(Disk& disk, const std::string& directory, const std::string& base_name,
                                  const std::string& subject, std::vector<std::string> lines,
                                  const std::function<bool(const std::string&)>& replaces,
                                  std::vector<std::string>* notices = nullptr);

}  // namespace corklore
