/*
 * Runs the report and list commands: parses the arguments, reads the set, and sends the result out
 * as text, data rows, a print job or a section of the supplement. Both commands run inside
 * guarded, which turns the two exception types declared here into exit statuses, so a step below
 * it can refuse by throwing. Options are checked before read_set touches the disk, and read_set
 * gives up its lock before output begins, so the later steps work on the wines in memory. The
 * structured export at the end shares the row writers but uses neither guarded nor read_set.
 */
#include "tools/report_cli.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>

#include "base/cp437.h"
#include "base/letters.h"
#include "platform/printer.h"
#include "store/record_layout.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"
#include "tools/create.h"
#include "tools/csv.h"
#include "tools/paper_report.h"
#include "tools/ready_report.h"
#include "tools/supplement.h"
#include "tools/value_report.h"
#include "tools/wine_csv.h"
#include "tools/wine_json.h"
#include "tools/wine_list.h"
#include "tools/winefile_cli.h"

namespace corklore {

namespace {

constexpr int kTerminalWidth = 79;  // a line that fills the 80th column makes some terminals wrap
// Four digits at most, which lets output_options refuse longer text by its size before std::stoi
// sees it.
constexpr int kLongestPage = 9999;

// For a command line that cannot be carried out as written; guarded adds the hint to try --help
// and returns kExitUsage.
struct ReportUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A refusal the command explains in its own words (exit status 1).
struct ReportRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Holds the base name to its rules before any file name is built from it. The name is upper-cased,
// so cellar and CELLAR name the same set; the directory is left as split.
SetPath checked_set_path(const std::string& argument) {
  SetPath p = split_set_path(argument);
  if (p.base_name.empty() || p.base_name.size() > static_cast<std::size_t>(kMaxBaseNameLength) ||
      !WineFileSet::is_valid_base_name(p.base_name))
    throw ReportUsageError("\"" + argument + "\" does not end in a wine file's name (1 to 8 characters)");
  p.base_name = ascii_upper(p.base_name);
  return p;
}

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  return t;
}

// tm_year counts from 1900, so 95 gives 1995.
int this_year() { return local_now().tm_year + 1900; }

// Today as the program writes dates: MM/DD/YY.
std::string today_text() {
  const std::tm t = local_now();
  char out[16];
  std::strftime(out, sizeof out, "%m/%d/%y", &t);
  return out;
}

// Length and digits are tested first, so comparing as text orders years as numbers would ("1899"
// before "1900"), and std::stoi gets exactly four digits.
int year_argument(const std::string& option, const std::string& text) {
  if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string::npos || text < "1900")
    throw ReportUsageError(option + " takes a four-digit year from 1900 on, not \"" + text + "\"");
  return std::stoi(text);
}

// The options one command takes: those with a value, those without, and those whose value may
// be left out (the next argument is theirs only when it is a year).
struct OptionRules {
  // A name belongs in one list only: parse looks in with_value, then optional_year, then flags,
  // and the first match decides.
  std::vector<std::string> with_value, flags, optional_year;
};

struct Parsed {
  std::vector<std::string> positional;
  // The value is empty for a flag and for an optional-year option given without its year.
  std::vector<std::pair<std::string, std::optional<std::string>>> options;
  bool help = false;
  // Null means the option was not given; a pointer to an empty optional means it was given without
  // a value. Callers may write **f for the text only with names listed in with_value, since parse
  // gives those a value or throws. A repeated option is caught here, at the first lookup of its
  // name, not in parse. The pointer leads into options, so the Parsed must outlive it.
  const std::optional<std::string>* find(const std::string& name) const {
    const std::optional<std::string>* found = nullptr;
    for (const auto& [n, v] : options)
      if (n == name) {
        if (found) throw ReportUsageError("the option " + name + " is given twice");
        found = &v;
      }
    return found;
  }
  bool has(const std::string& name) const { return find(name) != nullptr; }
};

bool listed(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names)
    if (n == name) return true;
  return false;
}

// Starts at first to skip the command words: 1 for list, 2 for report and its kind. Options and
// positionals may be mixed; names are checked here, while the values and the number of positionals
// are left to the caller.
Parsed parse(const std::vector<std::string>& args, std::size_t first, const OptionRules& rules,
             const std::string& command) {
  Parsed p;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Parsing goes on after --help, so an unknown option later on the line still throws before
    // help is shown.
    if (a == "--help" || a == "-h") {
      p.help = true;
      continue;
    }
    if (!a.starts_with("-") || a == "-") {
      p.positional.push_back(a);
      continue;
    }
    const auto eq = a.find('=');
    const std::string name = a.substr(0, eq);
    if (listed(rules.with_value, name)) {
      // Takes both --sort=value and --sort value. The second form takes the next argument whatever
      // it looks like: in --year --print the year becomes "--print", which year_argument then
      // refuses.
      if (eq != std::string::npos) p.options.emplace_back(name, a.substr(eq + 1));
      else if (i + 1 < args.size()) p.options.emplace_back(name, args[++i]);
      else throw ReportUsageError("the option " + name + " needs a value");
    } else if (listed(rules.optional_year, name)) {
      // --ready 1995 takes the year, while --ready DIR/BASE leaves DIR/BASE to the positionals.
      // --ready= gives an empty text, not a missing value, so year_argument refuses it.
      if (eq != std::string::npos) p.options.emplace_back(name, a.substr(eq + 1));
      else if (i + 1 < args.size() && args[i + 1].size() == 4 &&
               args[i + 1].find_first_not_of("0123456789") == std::string::npos)
        p.options.emplace_back(name, args[++i]);
      else p.options.emplace_back(name, std::nullopt);
    } else if (listed(rules.flags, name) && eq == std::string::npos) {
      // A flag written with '=' does not get here: --print=yes ends as an unknown option.
      p.options.emplace_back(name, std::nullopt);
    } else if (name == "--marked") {
      throw ReportUsageError("marks are kept only while CRKMAIN runs, not in the wine file, so " + command +
                             " cannot choose the marked wines");
    } else {
      throw ReportUsageError("unknown option " + a + " for " + command);
    }
  }
  return p;
}

// Where the text of a report goes.
struct Output {
  OutputForm form = OutputForm::kText;
  bool print = false;
  int page_lines = kDefaultPageLines;
  bool into_supplement = false;
};

// Settles the output options together, so that clashes are refused before the set is read. Without
// --format the form stays text. --print and --into-supplement may be given together, but both need
// the text form.
Output output_options(const Parsed& p, bool supplement_allowed) {
  Output o;
  if (const auto* f = p.find("--format"); f && !parse_output_form(**f, o.form))
    throw ReportUsageError("--format takes text, csv, json or ndjson, not \"" + **f + "\"");
  o.print = p.has("--print");
  o.into_supplement = supplement_allowed && p.has("--into-supplement");
  if (const auto* l = p.find("--lines")) {
    if (!o.print) throw ReportUsageError("--lines sets the length of a printed page; it goes with --print");
    const std::string& t = **l;
    // The order matters: emptiness, length and digits are tested before std::stoi, which therefore
    // gets one to four digits and cannot throw.
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(t) < kLeastPageLines || std::stoi(t) > kLongestPage)
      throw ReportUsageError("--lines takes the lines of a page, " + std::to_string(kLeastPageLines) + " to " +
                             std::to_string(kLongestPage) + ", not \"" + t + "\"");
    o.page_lines = std::stoi(t);
  }
  // The form differs from text only when --format was given, so the lookup in the message cannot
  // return null.
  if ((o.print || o.into_supplement) && o.form != OutputForm::kText)
    throw ReportUsageError(std::string(o.print ? "--print" : "--into-supplement") +
                           " writes the text of the report; it cannot go with --format " + **p.find("--format"));
  return o;
}

// The set read under a reader's lock, after undoing a change an earlier program left unfinished.
CellarWines read_set(Disk& disk, const SetPath& path, std::ostream& err) {
  // Taken before the existence test and the recovery and held through the read, so all three see
  // the set under one lock. It ends with this function.
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kReading);
  WineFileSet set(disk, path.directory, path.base_name);
  if (!disk.exists(path.directory, set.file_name(".WNA")))
    throw DiskError("there is no wine file " + path.base_name + " in " + path.directory);
  // Must come before the read, which would otherwise see the unfinished change. Notices go to err,
  // so that csv or json on out holds nothing but data.
  for (const std::string& notice : set.recover_for_tool(false)) err << "winefile: " << notice << "\n";
  return read_cellar_wines(disk, path.directory, path.base_name);
}

// The lines are in code page 437 and become UTF-8 only here, on their way to the terminal.
void write_text(const std::vector<std::string>& lines, std::ostream& out) {
  for (const std::string& line : lines) out << cp437::to_utf8(line) << "\n";
}

// Refuses unless the setup's printer flag is exactly 'Y', before a page is laid out or a printer
// made. paper holds one entry per printed line, so 120 entries at 60 lines a page are told as 2
// pages.
void print_report(const CellarWines& cellar, const std::vector<std::string>& body, const std::string& name,
                  int page_lines, const SetPath& path, std::ostream& out) {
  if (cellar.control.printer_flag != 'Y')
    throw ReportRefused(path.base_name + " has no printer in its setup (CRKMAIN's main-menu choice 6 changes it)");
  const std::vector<std::string> paper = paper_pages(body, cellar.control.title, name, today_text(), page_lines);
  const auto printer = make_printer(std::getenv("CORKLORE_PRINTER"));
  try {
    // Line feeds are asked for unless the flag is 'N'. A PrinterError becomes a DiskError because
    // guarded lets that through to the command line's own handling.
    print_job(*printer, paper, cellar.control.line_feed_flag != 'N');
  } catch (const PrinterError& e) { throw DiskError(std::string("the printer failed: ") + e.what()); }
  const auto pages = paper.size() / static_cast<std::size_t>(page_lines);
  out << path.base_name << ": printed " << name << ", " << pages << (pages == 1 ? " page" : " pages") << " of "
      << page_lines << " lines\n";
}

void into_supplement(Disk& disk, const SetPath& path, const std::string& subject, const std::vector<std::string>& body,
                     const std::function<bool(const std::string&)>& replaces, std::ostream& out, std::ostream& err) {
  std::vector<std::string> notices;
  // Called on success and on a SupplementError alike, so the notices appear before the outcome in
  // both cases.
  const auto tell = [&] {
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
  };
  try {
    const PutSection put =
        put_supplement_section(disk, path.directory, path.base_name, subject, body, replaces, &notices);
    tell();
    out << path.base_name << ": section " << put.number << (put.replaced ? " replaced, " : " added, ") << subject
        << "\n";
  } catch (const SupplementError& e) {
    tell();
    throw ReportRefused(e.what());
  }
}

// The text of a report wherever it goes: the terminal, the printer, the supplement.
void deliver(Disk& disk, const SetPath& path, const CellarWines& cellar, const Output& o, const std::string& name,
             const std::function<std::vector<std::string>(int width)>& text,
             const std::function<bool(const std::string&)>& replaces, std::ostream& out, std::ostream& err) {
  // The text is laid out anew for each destination, since the supplement has its own width.
  // Printing comes first: if it throws, the supplement is not touched. The terminal gets the text
  // only when neither was asked for.
  if (o.print) print_report(cellar, text(kTerminalWidth), name, o.page_lines, path, out);
  if (o.into_supplement) into_supplement(disk, path, name, text(kSupplementLineWidth), replaces, out, err);
  if (!o.print && !o.into_supplement) write_text(text(kTerminalWidth), out);
}

int guarded(const std::function<int()>& command, std::ostream& err) {
  try {
    return command();
  } catch (const ReportUsageError& e) {
    err << "winefile: " << e.what() << "\nTry \"winefile --help\".\n";
    return kExitUsage;
  } catch (const ReportRefused& e) {
    err << "winefile: " << e.what() << "\n";
    return kExitProblems;
  }
  // A disk error or a set in use goes on to the command line's own answer.
}

constexpr const char* kReportHelp =
    "Usage: winefile report ready DIR/BASE [--year YYYY] [OUTPUT]\n"
    "       winefile report value DIR/BASE [--by GROUP] [--verbose] [OUTPUT]\n"
    "       winefile report drunk DIR/BASE [--year YYYY]\n"
    "OUTPUT: --format text|csv|json|ndjson, --print [--lines N], --into-supplement\n"
    "See \"winefile --help\".\n";

// args[0] is the command word and args[1] the kind. Help that was asked for goes to out with
// kExitOk; a missing kind is a usage error.
int report(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  if (args.size() < 2 || args[1] == "--help" || args[1] == "-h") {
    if (args.size() >= 2) {
      out << kReportHelp;
      return kExitOk;
    }
    throw ReportUsageError("report needs ready, value or drunk, then DIR/BASE");
  }
  const std::string kind = args[1];
  if (kind != "ready" && kind != "value")
    throw ReportUsageError("unknown report \"" + kind + "\"; there are ready, value and drunk");
  // Each kind adds its own options to the shared ones, so parse refuses --year with value, or --by
  // with ready, as unknown.
  OptionRules rules{{"--format", "--lines"}, {"--print", "--into-supplement"}, {}};
  if (kind == "ready") rules.with_value.push_back("--year");
  else rules.with_value.push_back("--by"), rules.flags.push_back("--verbose");
  const Parsed p = parse(args, 2, rules, "report " + kind);
  // Tested before the positionals are counted, so "report ready --help" needs no DIR/BASE.
  if (p.help) {
    out << kReportHelp;
    return kExitOk;
  }
  if (p.positional.size() != 1)
    throw ReportUsageError(p.positional.empty() ? "report " + kind + " needs DIR/BASE"
                                                : "too many arguments for report " + kind + ": " + p.positional[1]);
  const SetPath path = checked_set_path(p.positional[0]);
  const Output o = output_options(p, true);

  if (kind == "ready") {
    const auto* y = p.find("--year");
    // Settled once, so the report and the subject of its section name the same year.
    const int year = y ? year_argument("--year", **y) : this_year();
    const CellarWines cellar = read_set(disk, path, err);
    const ReadyReport r = ready_report(cellar, year);
    // output_options has already refused --print and --into-supplement with these forms, so
    // returning here skips neither.
    if (o.form != OutputForm::kText) {
      write_report(ready_data(r), o.form, out);
      return kExitOk;
    }
    deliver(
        disk, path, cellar, o, ready_subject(year), [&](int width) { return ready_text(r, width); }, is_ready_subject,
        out, err);
    return kExitOk;
  }
  ValueGrouping grouping = ValueGrouping::kType;
  if (const auto* by = p.find("--by"); by && !parse_value_grouping(**by, grouping))
    throw ReportUsageError("--by takes type, country, region, vendor, bin or vintage, not \"" + **by + "\"");
  const bool verbose = p.has("--verbose");
  const CellarWines cellar = read_set(disk, path, err);
  const ValueReport r = value_report(cellar, grouping);
  if (o.form != OutputForm::kText) {
    write_report(value_data(r), o.form, out);
    return kExitOk;
  }
  // The subject does not name the grouping, so the predicate also matches a section written with
  // another --by.
  deliver(
      disk, path, cellar, o, kValueSubject, [&](int width) { return value_text(r, width, verbose); },
      [](const std::string& s) { return s == kValueSubject; }, out, err);
  return kExitOk;
}

// Gives the value in the form filter_value makes for that field; when it returns none, the refusal
// names the option.
std::string filter_argument(int field, const std::string& option, const std::string& value) {
  const auto stored = filter_value(field, value);
  if (!stored) throw ReportUsageError(option + " \"" + value + "\" holds characters that code page 437 does not have");
  return *stored;
}

// Options not given leave ListFilter's defaults and the sort by number. --into-supplement is not
// among the rules, so parse refuses it for a list.
int list(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const OptionRules rules{
      {"--type", "--country", "--region", "--producer", "--vintage", "--bin", "--sort", "--format", "--lines"},
      {"--print"},
      {"--ready"}};
  const Parsed p = parse(args, 1, rules, "list");
  if (p.help) {
    out << "Usage: winefile list DIR/BASE [FILTERS] [--sort ORDER] [--format F] [--print [--lines N]]\n"
           "See \"winefile --help\".\n";
    return kExitOk;
  }
  if (p.positional.size() != 1)
    throw ReportUsageError(p.positional.empty() ? "list needs DIR/BASE"
                                                : "too many arguments for list: " + p.positional[1]);
  const SetPath path = checked_set_path(p.positional[0]);
  const Output o = output_options(p, false);
  ListFilter filter;
  using namespace field;
  if (const auto* v = p.find("--type")) filter.type = filter_argument(kType, "--type", **v);
  if (const auto* v = p.find("--country")) filter.country = filter_argument(kCountry, "--country", **v);
  if (const auto* v = p.find("--region")) filter.region = filter_argument(kRegion, "--region", **v);
  if (const auto* v = p.find("--bin")) filter.bin = filter_argument(kBin, "--bin", **v);
  if (const auto* v = p.find("--producer")) filter.producer_prefix = filter_argument(kProducer, "--producer", **v);
  if (const auto* v = p.find("--vintage"); v && !parse_vintage_filter(**v, filter))
    throw ReportUsageError("--vintage takes a year, a range such as 1990-2000, or NV, not \"" + **v + "\"");
  // v points to the option, *v is its optional year and **v the text: --ready 1995 gives 1995, a
  // bare --ready the current year.
  if (const auto* v = p.find("--ready")) filter.ready_in = *v ? year_argument("--ready", **v) : this_year();
  ListSort sort = ListSort::kNumber;
  if (const auto* s = p.find("--sort"); s && !parse_list_sort(**s, sort))
    throw ReportUsageError("--sort takes producer, vintage, drink-by or value, not \"" + **s + "\"");

  const CellarWines cellar = read_set(disk, path, err);
  // These are pointers, not copies, so cellar has to stay alive until the output is written.
  const std::vector<const WineRecord*> wines = list_wines(cellar, filter, sort);
  if (o.form == OutputForm::kCsv) {
    // The export's own rows, so that a list can be imported as an export can.
    out << csv::kByteOrderMark << csv::format_record(export_header());
    for (const WineRecord* w : wines) out << csv::format_record(export_row(w->number, *w));
    return kExitOk;
  }
  // Csv has returned above, so json and ndjson are left; they use the same keys and rows as
  // export_wines_structured.
  if (o.form != OutputForm::kText) {
    std::vector<Row> rows;
    for (const WineRecord* w : wines) rows.push_back(wine_row(*w));
    write_rows(wine_keys(), rows, o.form, out);
    return kExitOk;
  }
  // An empty replaces is enough: output_options was told that no supplement is allowed, so deliver
  // does not reach the call that would use it.
  deliver(
      disk, path, cellar, o, "Wine list", [&](int width) { return list_text(cellar.control.title, wines, width); },
      nullptr, out, err);
  return kExitOk;
}

}  // namespace

int run_report(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  return guarded([&] { return report(args, disk, out, err); }, err);
}

int run_list(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  return guarded([&] { return list(args, disk, out, err); }, err);
}

// Calls read_cellar_wines directly, without the existence test, lock and recovery that read_set
// puts round it, and lets exceptions go on to the caller.
void export_wines_structured(Disk& disk, const std::string& directory, const std::string& base_name, OutputForm form,
                             std::ostream& out) {
  const CellarWines cellar = read_cellar_wines(disk, directory, base_name);
  std::vector<Row> rows;
  rows.reserve(cellar.wines.size());
  for (const WineRecord& w : cellar.wines) rows.push_back(wine_row(w));
  write_rows(wine_keys(), rows, form, out);
}

}  // namespace corklore
