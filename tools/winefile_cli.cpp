#include "tools/winefile_cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "index/chain_check.h"
#include "base/cp437.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"
#include "tools/create.h"
#include "tools/csv.h"
#include "tools/export.h"
#include "tools/import.h"
#include "tools/supplement_cli.h"
#include "tools/wine_csv.h"

#ifndef CORKLORE_VERSION
#define CORKLORE_VERSION "0"
#endif

namespace corklore {
namespace {

constexpr const char* kUsage =
    "Usage: winefile COMMAND DIR/BASE [ARGUMENTS]\n"
    "Creates, fills, exports and checks the wine files of Corklore.\n"
    "DIR/BASE names the wine file BASE (1 to 8 characters) in the directory DIR:\n"
    "the files BASE.WNA, BASE.W, BASE.WA, BASE.WPO, BASE.WAV and BASE.W0.\n"
    "\n"
    "Commands:\n"
    "  create DIR/BASE --title TEXT [--indexes LIST] [--no-printer] [--no-auto-linefeed]\n"
    "      Writes a new, empty wine file; an existing one is never overwritten.\n"
    "      --title TEXT        the name shown for the wine file (up to 20 characters)\n"
    "      --indexes LIST      the indexes kept, e.g. 1,2,4 (default 1,2,3,4):\n"
    "                          1 Appellation/Varietal, 2 Producer, 3 Type & Country, 4 Vintage\n"
    "      --no-printer        no printer is attached\n"
    "      --no-auto-linefeed  the printer needs a line feed after each line\n"
    "  import DIR/BASE FILE.csv\n"
    "      Adds the wines of a CSV file (UTF-8, a header row naming the columns; \"-\"\n"
    "      reads standard input). Rows are checked as the forms check what is typed;\n"
    "      one bad row and nothing is imported.\n"
    "  export DIR/BASE [FILE.csv]\n"
    "      Writes every wine as CSV, numbers first (standard output without FILE or with \"-\").\n"
    "  check DIR/BASE\n"
    "      Verifies the chains of every index, the chain heads, the wine count, the highest\n"
    "      number and the free-number stack, and names every problem found.\n"
    "  info DIR/BASE\n"
    "      Lists the sections of supplementary information the wine file carries.\n"
    "  info add DIR/BASE --subject TEXT FILE.txt\n"
    "      Adds a section from a UTF-8 text file (\"-\" reads standard input) before the\n"
    "      way back to the main menu, which stays the last section. Lines are wrapped at\n"
    "      76 columns; a character code page 437 lacks is refused with its line and column.\n"
    "      The subject (up to 70 characters) names the section in the menu.\n"
    "\n"
    "CSV columns (any may be left out but the first six; number is ignored on import):\n"
    "  number, appellation, producer, vintage, type, country, region, vendor, purchase_date,\n"
    "  price, value, quantity, bin, occasion, food, year_ready, breathe_time, drink_by,\n"
    "  rating, sweetness, tasting_date, tasting_breathe_time, color, intensity, clarity,\n"
    "  aroma, aroma_intensity, taste_sweetness, body, softness, acidity, flavor, balance,\n"
    "  finish, aftertaste, comment1, comment2, comment3, score1, score2, score3, score4,\n"
    "  color_code\n"
    "Dates are MM/DD/YY; descriptors, sweetness and scores are the digits the forms store;\n"
    "color_code is 1 red, 2 white, 3 rose (taken from the type RED, WHITE or ROSE if left out).\n"
    "\n"
    "Options: --help shows this text, --version the version.\n"
    "Exit status: 0 success; 1 the check found problems, or the input was refused (a bad\n"
    "row, a damaged wine file, a wine file that exists already); 2 bad usage, or input that\n"
    "cannot be read.\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The positional arguments and options of one command.
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::optional<std::string>>> options;
  bool help = false;
};

Arguments parse_arguments(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                          const std::vector<std::string>& flags) {
  Arguments parsed;
  bool options_done = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || a == "-" || !a.starts_with("-")) {
      parsed.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      parsed.help = true;
      continue;
    }
    const auto eq = a.find('=');
    const std::string name = a.substr(0, eq);
    if (std::find(with_value.begin(), with_value.end(), name) != with_value.end()) {
      if (eq != std::string::npos) {
        parsed.options.emplace_back(name, a.substr(eq + 1));
      } else if (i + 1 < args.size()) {
        parsed.options.emplace_back(name, args[++i]);
      } else {
        throw UsageError("the option " + name + " needs a value");
      }
    } else if (std::find(flags.begin(), flags.end(), name) != flags.end() && eq == std::string::npos) {
      parsed.options.emplace_back(name, std::nullopt);
    } else {
      throw UsageError("unknown option " + a + " for " + args[0]);
    }
  }
  return parsed;
}

void expect_positionals(const Arguments& a, const std::string& command, std::size_t least, std::size_t most) {
  if (a.positional.size() < least)
    throw UsageError(command + " needs " + (least == 1 ? "DIR/BASE" : "DIR/BASE and a CSV file"));
  if (a.positional.size() > most) throw UsageError("too many arguments for " + command + ": " + a.positional[most]);
}

SetPath set_path(const std::string& argument) {
  SetPath p = split_set_path(argument);
  if (p.base_name.empty() || p.base_name.size() > static_cast<std::size_t>(kMaxBaseNameLength) ||
      !WineFileSet::is_valid_base_name(p.base_name))
    throw UsageError("\"" + argument + "\" does not end in a wine file's name (1 to 8 characters)");
  // Start-up types every name in capitals; files made here carry them too, and other
  // spellings of an existing set are found whatever their case.
  for (char& c : p.base_name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return p;
}

// Every command, once it holds the set's lock, first undoes a change that an earlier program
// left unfinished, and says so.
void undo_interrupted_change(Disk& disk, const SetPath& p, std::ostream& err) {
  WineFileSet set(disk, p.directory, p.base_name);
  if (set.undo_interrupted_change()) err << "winefile: an interrupted change to " << p.base_name << " was undone\n";
}

std::string read_whole(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

std::array<int, 5> parse_indexes(const std::string& list) {
  std::array<int, 5> on = {0, 0, 0, 0, 0};
  std::stringstream items(list);
  std::string item;
  bool any = false;
  while (std::getline(items, item, ',')) {
    if (item.size() != 1 || item[0] < '1' || item[0] > '4')
      throw UsageError("--indexes takes index numbers 1 to 4 separated by commas, not \"" + list + "\"");
    on[item[0] - '0'] = 1;
    any = true;
  }
  if (!any || list.back() == ',')
    throw UsageError("--indexes takes index numbers 1 to 4 separated by commas, not \"" + list + "\"");
  return on;
}

int run_create(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args, {"--title", "--indexes"}, {"--no-printer", "--no-auto-linefeed"});
  if (a.help) {
    out << kUsage;
    return kExitOk;
  }
  expect_positionals(a, "create", 1, 1);
  const SetPath path = set_path(a.positional[0]);

  NewSetOptions options;
  std::optional<std::string> title;
  for (const auto& [name, value] : a.options) {
    if (name == "--title") title = value;
    if (name == "--indexes") options.index_on = parse_indexes(*value);
    if (name == "--no-printer") options.printer = false;
    if (name == "--no-auto-linefeed") options.auto_line_feed = false;
  }
  if (!title) throw UsageError("create needs --title TEXT");
  if (!options.printer && !options.auto_line_feed)
    throw UsageError("--no-auto-linefeed describes a printer; it cannot go with --no-printer");
  bool converted = true;
  options.title = cp437::from_utf8(*title, &converted);
  if (!converted) throw UsageError("the title holds characters that code page 437 does not have");
  if (const std::string fault = title_fault(options.title); !fault.empty()) throw UsageError(fault);

  try {
    create_wine_file(disk, path.directory, path.base_name, options);
  } catch (const CreateError& e) {
    err << "winefile: " << e.what() << "\n";
    return kExitProblems;
  }
  return kExitOk;
}

int run_import(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out,
               std::ostream& err) {
  const Arguments a = parse_arguments(args, {}, {});
  if (a.help) {
    out << kUsage;
    return kExitOk;
  }
  expect_positionals(a, "import", 2, 2);
  const SetPath path = set_path(a.positional[0]);
  const std::string& source = a.positional[1];
  std::string text;
  if (source == "-") {
    text = read_whole(in);
  } else {
    std::ifstream file(source, std::ios::binary);
    if (!file) {
      err << "winefile: cannot read " << source << ": " << std::strerror(errno) << "\n";
      return kExitUsage;
    }
    text = read_whole(file);
  }
  const std::string shown = source == "-" ? "standard input" : source;
  try {
    const SetLock lock(disk, path.directory, path.base_name, SetUse::kWriting);
    undo_interrupted_change(disk, path, err);
    const ImportSummary summary = import_wines(disk, path.directory, path.base_name, text);
    if (summary.count == 0)
      out << path.base_name << ": no wines to import\n";
    else
      out << path.base_name << ": imported " << summary.count << (summary.count == 1 ? " wine" : " wines")
          << ", numbers " << summary.first_number << " to " << summary.first_number + summary.count - 1 << "\n";
    return kExitOk;
  } catch (const ImportError& e) {
    err << "winefile: ";
    if (e.is_about_the_text()) {
      err << shown << ":" << e.line << ": ";
      if (e.column > 0) err << "column " << e.column << " (" << e.column_name << "): ";
      else if (!e.column_name.empty()) err << e.column_name << ": ";
    }
    err << e.what() << "; nothing was imported\n";
    return kExitProblems;
  } catch (const csv::SyntaxError& e) {
    err << "winefile: " << shown << ":" << e.line << ": column " << e.column << ": " << e.what()
        << "; nothing was imported\n";
    return kExitUsage;
  } catch (const DiskError& e) {
    // A write that failed part-way: the journal has put the wine file back as it was.
    err << "winefile: " << e.what() << "; nothing was imported\n";
    return kExitUsage;
  }
}

int run_export(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args, {}, {});
  if (a.help) {
    out << kUsage;
    return kExitOk;
  }
  expect_positionals(a, "export", 1, 2);
  const SetPath path = set_path(a.positional[0]);
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kReading);
  undo_interrupted_change(disk, path, err);
  if (a.positional.size() == 1 || a.positional[1] == "-") {
    export_wines(disk, path.directory, path.base_name, out);
    out.flush();
    return kExitOk;
  }
  // Everything is read before the file is touched, so a failure leaves no half-written file.
  std::ostringstream buffer;
  export_wines(disk, path.directory, path.base_name, buffer);
  std::ofstream file(a.positional[1], std::ios::binary | std::ios::trunc);
  file << buffer.str();
  file.close();
  if (!file) throw DiskError("cannot write " + a.positional[1] + ": " + std::strerror(errno));
  return kExitOk;
}

int run_check(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args, {}, {});
  if (a.help) {
    out << kUsage;
    return kExitOk;
  }
  expect_positionals(a, "check", 1, 1);
  const SetPath path = set_path(a.positional[0]);
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kReading);
  undo_interrupted_change(disk, path, err);
  const auto problems = check_wine_file(disk, path.directory, path.base_name);
  if (problems.empty()) {
    out << path.base_name << ": no problems found\n";
    return kExitOk;
  }
  for (const auto& p : problems) out << path.base_name << ": " << p.message << "\n";
  err << "winefile: " << path.base_name << ": " << problems.size()
      << (problems.size() == 1 ? " problem" : " problems") << " found\n";
  return kExitProblems;
}

}  // namespace

SetPath split_set_path(const std::string& argument) {
  SetPath p;
  const auto slash = argument.rfind('/');
  if (slash == std::string::npos) {
    p.directory = ".";
    p.base_name = argument;
  } else {
    p.directory = slash == 0 ? "/" : argument.substr(0, slash);
    p.base_name = argument.substr(slash + 1);
  }
  const std::string& b = p.base_name;
  if (b.size() > 4) {
    std::string tail = b.substr(b.size() - 4);
    for (char& c : tail)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (tail == ".WNA") p.base_name.resize(b.size() - 4);
  }
  return p;
}

int run_winefile(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& command = args[0];
  try {
    if (command == "--help" || command == "-h" || command == "help") {
      out << kUsage;
      return kExitOk;
    }
    if (command == "--version") {
      out << "winefile (Corklore) " << CORKLORE_VERSION << "\n";
      return kExitOk;
    }
    if (command == "create") return run_create(args, disk, out, err);
    if (command == "import") return run_import(args, disk, in, out, err);
    if (command == "export") return run_export(args, disk, out, err);
    if (command == "check") return run_check(args, disk, out, err);
    if (command == "info") return run_info(args, disk, in, out, err);
    throw UsageError("unknown command \"" + command + "\"");
  } catch (const UsageError& e) {
    err << "winefile: " << e.what() << "\nTry \"winefile --help\".\n";
    return kExitUsage;
  } catch (const SetInUse& e) {
    err << "winefile: " << e.what() << "\n";
    return kExitProblems;
  } catch (const DiskError& e) {
    err << "winefile: " << e.what() << "\n";
    return kExitUsage;
  }
}

}  // namespace corklore
