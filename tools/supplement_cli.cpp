/*
 * Carries out the two info commands and turns each outcome into text and an exit status. run_info
 * chooses by the second argument; add parses its options, reads the whole text and only then has
 * the supplement changed, while list prints one row for each section. Results go to out, notices
 * of undone changes and refusals to err. Bad arguments travel as InfoUsageError up to run_info,
 * which adds the hint about help.
 */
#include "tools/supplement_cli.h"

#include <iostream>
#include <optional>

#include "base/cp437.h"
#include "base/letters.h"
#include "store/journal.h"
#include "store/wine_file_set.h"
#include "tools/command_input.h"
#include "tools/supplement.h"
#include "tools/winefile_cli.h"

namespace corklore {

namespace {

// Far more than anyone reads as pages of 76 columns; a text without end (a device, endless
// standard input) is refused instead of filling memory.
constexpr std::size_t kLongestSectionText = 4 * 1024 * 1024;

struct InfoUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int list(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) throw InfoUsageError("info needs DIR/BASE (or: info add DIR/BASE --subject TEXT FILE)");
  const SetPath path = checked_set_path<InfoUsageError>(args[1]);
  std::vector<std::string> notices;
  const auto sections = list_supplement(disk, path.directory, path.base_name, &notices);
  for (const std::string& n : notices) err << "winefile: " << n << "\n";
  if (sections.empty()) {
    out << path.base_name << ": no supplementary information\n";
    return kExitOk;
  }
  int missing = 0;
  for (const SupplementSection& s : sections) {
    std::string number = std::to_string(s.number);
    // The number is right-aligned in three columns: 2 blanks before "7", 1 before "12". The min
    // keeps the unsigned subtraction from wrapping round for a longer number.
    out << std::string(3 - std::min<std::size_t>(3, number.size()), ' ') << number << "  " << cp437::to_utf8(s.subject);
    if (s.way_back) out << "  (the way back)";
    else if (s.missing) out << "  (" << s.file_name << " is missing)", ++missing;
    else out << "  (" << s.file_name << ", " << s.lines << (s.lines == 1 ? " line)" : " lines)");
    out << "\n";
  }
  if (missing > 0) {
    err << "winefile: " << path.base_name << ": " << missing
        << (missing == 1 ? " section file is" : " section files are") << " missing\n";
    return kExitProblems;
  }
  return kExitOk;
}

int add(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::optional<std::string> subject;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--subject" || a.starts_with("--subject=")) {
      // "--subject" has 9 characters, so a longer argument that got here has its "=" at index 9
      // and its value from index 10. "--subject=" alone gives an empty subject, which
      // add_supplement_section refuses. The separate form takes the next argument even if it
      // begins with "-".
      if (a.size() > 9) subject = a.substr(10);
      else if (i + 1 < args.size()) subject = args[++i];
      else throw InfoUsageError("the option --subject needs a value");
    } else if (a.starts_with("-") && a != "-") {
      throw InfoUsageError("unknown option " + a + " for info add");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2 || !subject)
    throw InfoUsageError("info add needs DIR/BASE, --subject TEXT and a text file");
  const SetPath path = checked_set_path<InfoUsageError>(positional[0]);
  CommandInput source(positional[1], in);
  std::string text;
  try {
    text = source.read_all(kLongestSectionText, "a section");
  } catch (const InputTooLong& e) {
    err << "winefile: " << e.what() << "; nothing was added\n";
    return kExitProblems;
  }
  std::vector<std::string> notices;
  auto tell_notices = [&] {
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    notices.clear();
  };
  try {
    // notices is filled through the pointer, so what was undone is told even when the call ends in
    // an exception handled below.
    const int number = add_supplement_section(disk, path.directory, path.base_name, *subject, text, &notices);
    tell_notices();
    out << path.base_name << ": section " << number << " added, " << *subject << "\n";
    return kExitOk;
  } catch (const ChangeRefused& e) {
    tell_notices();
    err << "winefile: " << e.what() << "; nothing was added\n";
    return kExitProblems;
  } catch (const ChangeStands& e) {
    tell_notices();
    // The section is in the wine file at this point, so the message must not say that nothing was
    // added.
    err << "winefile: " << path.base_name << ": the section is added; " << e.what() << "\n";
    return kExitUsage;
  } catch (const SupplementError& e) {
    tell_notices();
    err << "winefile: ";
    // A line of 0 means that the refusal is not about the text, so no position is shown.
    if (e.line > 0) err << source.shown() << ":" << e.line << ": column " << e.column << ": ";
    err << e.what() << "; nothing was added\n";
    return kExitProblems;
  }
}

}  // namespace

int run_info(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    // Only the bare word is the command: "info ./add" is a listing.
    if (args.size() >= 2 && args[1] == "add") return add(args, disk, in, out, err);
    return list(args, disk, out, err);
  } catch (const InfoUsageError& e) {
    err << "winefile: " << e.what() << "\nTry \"winefile --help\".\n";
    return kExitUsage;
  } catch (const SupplementError& e) {
    err << "winefile: " << e.what() << "\n";
    return kExitProblems;
  }
  // A disk error or a set in use goes on to the command line's own answer.
}

}  // namespace corklore
