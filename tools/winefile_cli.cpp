/*
 * Turns a winefile command line into one run of a command: run_winefile picks the function by the
 * first argument and turns whatever it throws into a message and an exit status. A command
 * function parses its own arguments, answers --help before it counts them, and throws UsageError
 * for a wrong line. Import, add, export, check and rebuild then take the set's lock, undo a change
 * left unfinished, and only after that call the code that reads or writes the wine file; this
 * order must stay. Results go to out, notices and errors to err, so piped output holds results
 * alone.
 */
#include "tools/winefile_cli.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "base/cp437.h"
#include "base/letters.h"
#include "forms/field_layout.h"
#include "index/chain_check.h"
#include "store/change_history.h"
#include "store/journal.h"
#include "store/record_layout.h"
#include "store/set_files.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"
#include "tools/column_help.h"
#include "tools/command_input.h"
#include "tools/create.h"
#include "tools/csv.h"
#include "tools/export.h"
#include "tools/app_mapping.h"
#include "tools/history_check.h"
#include "tools/history_cli.h"
#include "tools/import.h"
#include "tools/import_report.h"
#include "tools/rebuild.h"
#include "tools/record_check.h"
#include "tools/report_cli.h"
#include "tools/set_copy.h"
#include "tools/set_problems.h"
#include "tools/terminal_text.h"
#include "tools/supplement_cli.h"
#include "tools/wine_csv.h"

#ifndef CORKLORE_VERSION
// Stands in when the build defines no version, so that --version still has a text to print.
#define CORKLORE_VERSION "0"
#endif

namespace corklore {
namespace {

// The first part of the help. It ends on the heading of the column list, so usage() has to put
// column_table() directly behind it; a new paragraph about anything else belongs above that
// heading.
constexpr const char* kCommands =
    "Usage: winefile COMMAND DIR/BASE [ARGUMENTS]\n"
    "Creates, fills, exports, checks, backs up and restores Corklore's wine files.\n"
    "DIR/BASE names the wine file BASE (1 to 8 characters) in the directory DIR:\n"
    "the files BASE.WNA, BASE.W, BASE.WA, BASE.WPO, BASE.WAV, BASE.W0, the\n"
    "supplement sections BASE.W1, BASE.W2, ... and the history of changes BASE.WH.\n"
    "\n"
    "Commands:\n"
    "  create DIR/BASE --title TEXT [--indexes LIST] [--no-printer]\n"
    "         [--no-auto-linefeed]\n"
    "      Writes a new, empty wine file; an existing one is never overwritten.\n"
    "      --title TEXT        the name the wine file shows (up to 20 characters)\n"
    "      --indexes LIST      the indexes kept, e.g. 1,2,4 (default 1,2,3,4):\n"
    "                          1 Appellation/Varietal, 2 Producer,\n"
    "                          3 Type & Country, 4 Vintage\n"
    "      --no-printer        no printer is attached\n"
    "      --no-auto-linefeed  the printer needs a line feed after each line\n"
    "  import DIR/BASE FILE [--from cellartracker|vivino] [--notes FILE]\n"
    "         [--encoding E] [--dry-run] [--keep-numbers] [--allow-duplicates]\n"
    "         [--ignore-column NAME ...] [--ignore-unknown-columns]\n"
    "         [--date-order dmy|mdy] [--decimal-comma] [--problems FILE] [--raw]\n"
    "      Adds the wines of a CSV file whose first row names the columns (\"-\"\n"
    "      reads standard input), or of an export of another app (see \"Moving\n"
    "      from another app\" below). UTF-8, with or without a byte-order mark,\n"
    "      UTF-16 or windows-1252; values separated by commas, semicolons or tabs.\n"
    "      The first line names the app, the encoding and the separator found.\n"
    "      Every row is checked as the forms check what is typed, and every bad\n"
    "      value is named (the first 20): one bad row and nothing is imported.\n"
    "      Values are stored as the forms store them (capitals in the first 18\n"
    "      columns, dates MM/DD/YY, a word of a list as its digit), and the\n"
    "      values so changed are counted by kind (cut to fit, amounts, dates,\n"
    "      sentinels, words for codes, capitals and accents), the first three of\n"
    "      each shown and every cut. An accented letter becomes its plain capital\n"
    "      in the first six columns (é E) and in the next twelve the code page's\n"
    "      capital where it has one (é É, ô O). Dates may be 2019-03-15,\n"
    "      2019-03-15 00:00:00, 15.03.2019 or slashed; amounts $1,234.50 or, in\n"
    "      a semicolon-separated file, 1.234,50; an amount whose cents do not fit\n"
    "      the six characters is rounded to whole units. A wine with the\n"
    "      appellation, producer, vintage and bin of a stored wine or of an\n"
    "      earlier row is refused as a duplicate. New wines take the numbers\n"
    "      freed by deleted wines first, then new numbers.\n"
    "      --from APP          the file is an export of APP (found from the\n"
    "                          header without it)\n"
    "      --notes FILE        CellarTracker's Notes export: the latest note of\n"
    "                          each wine becomes its tasting date and comments\n"
    "      --encoding E        read the file as cp1252, latin1, utf-8 or utf-16\n"
    "      --dry-run           checks every row, shows the duplicates, writes\n"
    "                          nothing\n"
    "      --keep-numbers      into a wine file without wines: each wine takes the\n"
    "                          number of its number column, and the numbers\n"
    "                          between become free (an export imported so keeps\n"
    "                          its numbers)\n"
    "      --allow-duplicates  imports duplicates all the same\n"
    "      --ignore-column NAME  leaves out the column NAME (repeatable); an\n"
    "                          unknown column refuses the import without it\n"
    "      --ignore-unknown-columns  leaves out every column that is none of ours\n"
    "      --date-order O      slashed dates are dmy (day first) or mdy; without\n"
    "                          it, a day above 12 first refuses the file\n"
    "      --decimal-comma     1.234,50 is 1234.50 (so in a semicolon file)\n"
    "      --problems FILE     writes every problem, and every value cut, to FILE\n"
    "      --raw               keeps the \"'\" that export puts before a formula\n"
    "  add DIR/BASE [--COLUMN VALUE ...]\n"
    "      Adds one wine, its values given as options named after the columns\n"
    "      below (--producer \"CHATEAU X\" --vintage 1990 ...), checked and stored\n"
    "      as import does; without options, on a terminal, asks for the values\n"
    "      field by field. Prints the new wine's number.\n"
    "  export DIR/BASE [FILE] [--format csv|json|ndjson] [--raw]\n"
    "      Writes every wine as CSV, its number first (standard output without\n"
    "      FILE or with \"-\"); json writes an array of objects and ndjson one\n"
    "      object a line, keyed by the column names: numbers as numbers, years\n"
    "      in full, dates YYYY-MM-DD, an empty value null. In CSV a value a\n"
    "      spreadsheet would run as a formula (one beginning with =, +, -, @, a\n"
    "      tab or a carriage return) is written with a \"'\" before it, which\n"
    "      import takes off again.\n"
    "      --raw           every value exactly as stored, without that \"'\"\n"
    "  check DIR/BASE\n"
    "      Verifies the chains of every index, the chain heads, the wine count,\n"
    "      the highest number, the free-number stack, the lengths of the record\n"
    "      files, every wine's fields and the history of changes (its size, its\n"
    "      order, its wine numbers, damaged entries), and names every problem\n"
    "      found (stored characters shown as the screen shows them).\n"
    "  rebuild DIR/BASE [--dry-run]\n"
    "      Rewrites the wine file from its records as one change: every wine's\n"
    "      values stored as the forms store them, the chains of every index\n"
    "      linked again (mending chains that check finds broken), the wine count\n"
    "      and the free-number stack counted anew; wine numbers and tastings\n"
    "      stay. Says what it changed.\n"
    "      --dry-run  says what it would change and writes nothing\n"
    "  backup DIR/BASE DEST [--force]\n"
    "      Copies every file of the wine file, byte for byte, into the directory\n"
    "      DEST (made when missing) under the same names; --force replaces an\n"
    "      older copy there.\n"
    "  restore DEST/BASE DIR/BASE [--force]\n"
    "      Copies a backup back the same way (DIR made when missing); an existing\n"
    "      wine file is replaced only with --force. The backup is only read, and\n"
    "      copied only whole and sound as check finds it; one holding an\n"
    "      interrupted change is refused (run check on it first).\n"
    "  report ready DIR/BASE [--year YYYY] [OUTPUT]\n"
    "      The wines with bottles by their window in the year (default: this\n"
    "      year), most urgent first: past their drink-by year, last year to drink,\n"
    "      ready, not yet ready, no window; then the bottles whose window opens\n"
    "      and closes in each of the next ten years.\n"
    "  report value DIR/BASE [--by GROUP] [--verbose] [OUTPUT]\n"
    "      Bottles, cost (price x quantity), value (value x quantity, the price\n"
    "      where no value is stored, marked *) and the difference (of the wines\n"
    "      with a price) per type, country, region, vendor, bin or vintage\n"
    "      (GROUP, default type) and in total; the ten most valuable wines; the\n"
    "      wines with neither price nor value (--verbose names them).\n"
    "  list DIR/BASE [FILTER ...] [--sort ORDER] [--format F] [--print [--lines N]]\n"
    "      The wines that pass every filter: --type T, --country C, --region R,\n"
    "      --producer PREFIX, --vintage 1990-2000 (or a year, or NV), --ready\n"
    "      [YYYY] (drinkable that year, default this year, with bottles),\n"
    "      --bin B; in number order or --sort producer, vintage, drink-by or\n"
    "      value (most valuable first). --format csv writes the export's rows.\n"
    "  OUTPUT of report and list (list takes no --into-supplement):\n"
    "      --format F        text (default; 80 columns), csv (the main table),\n"
    "                        json (the whole report) or ndjson (each line of\n"
    "                        each table, named by its \"table\" key)\n"
    "      --print           one print job to CORKLORE_PRINTER, pages of 66\n"
    "                        lines (--lines N), each with a heading line\n"
    "      --into-supplement the report as a section of the supplementary\n"
    "                        information (\"Ready to drink in 2026\", \"Cellar\n"
    "                        value\"), in the place of the last one made\n"
    "  report drunk DIR/BASE [--year YYYY]\n"
    "      The bottles drunk (winefile drink), by month, with the bottles of each\n"
    "      type and country; --year keeps one year.\n"
    "  history DIR/BASE [N] [--format text|json]\n"
    "      Every change kept in the history of the wine file (BASE.WH), newest\n"
    "      first: when, which program, what kind, which wine, and each field as\n"
    "      it was and as the change left it. With N, the whole story of wine N,\n"
    "      every tasting it had included. Saves, tastings and deletes in CRKMAIN\n"
    "      and every winefile command that changes wines add an entry.\n"
    "  history DIR/BASE --prune-before DATE\n"
    "      Drops the entries made before DATE (MM/DD/YY or YYYY-MM-DD), as one\n"
    "      change; the changes they kept can no longer be undone.\n"
    "  drink DIR/BASE N [--bottles K] [--date MM/DD/YY] [--note TEXT]\n"
    "      Takes K bottles (default 1) off wine N's quantity, kept in the history\n"
    "      with the day (default today) and the note; refused below 0 bottles or\n"
    "      on a quantity that is not a number.\n"
    "  undelete DIR/BASE N [--dry-run]\n"
    "      Brings back wine N as it was when it was deleted, under its number if\n"
    "      that is still free, else under the number a new wine would take.\n"
    "  revert DIR/BASE N --to SEQ [--dry-run]\n"
    "      Puts wine N back as it stood before entry SEQ of the history (filed\n"
    "      again in the indexes when its key fields change). Undelete and revert\n"
    "      are changes of their own in the history, so they can be undone too;\n"
    "      --dry-run shows the wine that would result and writes nothing.\n"
    "  info DIR/BASE\n"
    "      Lists the sections of supplementary information the wine file carries.\n"
    "  info add DIR/BASE --subject TEXT FILE.txt\n"
    "      Adds a section from a UTF-8 text file (\"-\" reads standard input) before\n"
    "      the way back to the main menu, which stays the last section. Lines are\n"
    "      wrapped at 76 columns; a character code page 437 lacks is refused with\n"
    "      its line and column, and so is a text of more than 4 MiB. The subject\n"
    "      (up to 70 characters) names the section in the menu.\n"
    "\n"
    "A wine file open in CRKMAIN is not touched: every command on it is refused\n"
    "at once, until CRKMAIN leaves it. Of two winefile commands on one wine\n"
    "file, only ones that read it run side by side.\n"
    "\n"
    "CSV columns, their widths and forms (any may be left out but appellation to\n"
    "region; the number is for export and --keep-numbers):\n";

// The part of the help that follows the column list. Its last sentence announces the table of
// shortened country names, which usage() appends at once.
constexpr const char* kMovingFromAnotherApp =
    "\n"
    "Moving from another app:\n"
    "  CellarTracker: on the web site, open your cellar's Export page, pick the\n"
    "  List (one row per wine) or Inventory (one row per bottle) export as\n"
    "  tab- or comma-separated text and save it; the My Cellar download is taken\n"
    "  too. For tasting notes, export your Notes the same way and give them with\n"
    "  --notes. Vintage 1001 becomes NV, 9999 and price 0 become empty, Unknown\n"
    "  is no value, letters beyond windows-1252 written &#283; are decoded; the\n"
    "  Inventory's bottles are counted into one wine per wine and bin; MY (or the\n"
    "  latest note's) 100-point score becomes a rating, points / 5.\n"
    "  Vivino: ask for your data in the app's privacy settings; the archive it\n"
    "  sends holds full_wine_list.csv. Region is the appellation and region,\n"
    "  Winery the producer, Your rating (stars x 4) the rating, Drinking Window\n"
    "  the year ready and drink-by year, review and note the comments.\n"
    "  Columns the mapping cannot keep are named once; run with --dry-run first:\n"
    "    winefile import wine/CELLAR export.txt --dry-run\n"
    "  Country names longer than the 10 characters of the field are stored as:\n";

// The last part of the help. The exit statuses described here are a promise to scripts: a command
// that returns kExitProblems or kExitUsage in a new case should still fit this text.
constexpr const char* kTail =
    "\n"
    "Options: --help (-h) shows this text, --version (-V) the version.\n"
    "Exit status: 0 success; 1 the check found problems, or the input was refused\n"
    "(a bad row, a damaged wine file, a wine file that exists already or is open\n"
    "in another program, a change that cannot begin: a write-protected file); 2\n"
    "bad usage, input that cannot be read, output that cannot be written, a disk\n"
    "error (after a change was made too: the message says that it stands), or an\n"
    "unexpected error (named on one line).\n";

// Joins the fixed texts with the two tables that come from the code doing the conversions, so that
// the help follows those tables when they change. The country table arrives as lines of text; each
// is indented by four blanks and ended with a newline, whether or not the last one had its own.
std::string usage() {
  std::string countries;
  std::istringstream table(short_country_table());
  for (std::string line; std::getline(table, line);) countries += "    " + line + "\n";
  return std::string(kCommands) + column_table(2) + kMovingFromAnotherApp + countries + kTail;
}

// A command line that cannot be carried out as typed. run_winefile catches it ahead of
// std::exception, from which it derives through std::runtime_error, and adds the hint to try
// --help; thrown from inside a command it ends that command with kExitUsage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The positional arguments and options of one command.
struct Arguments {
  // The words that are no options, in the order typed and without the command's own name.
  std::vector<std::string> positional;
  // The options in the order typed, repeats included. A flag has no value here, while an option
  // declared as taking one has a value even if it is empty; that is why the commands may
  // dereference the value of such an option without a test.
  std::vector<std::pair<std::string, std::optional<std::string>>> options;
  // Set by --help or -h. The commands look at it before they count the positionals, so "create
  // --help" works without DIR/BASE.
  bool help = false;
};

// Sorts the words after the command name into positionals and options in one pass. with_value
// lists the options that need a value, flags those that take none, both with their leading dashes.
// The loop starts at 1 because args[0] is the command, which is used only in the message about an
// unknown option. What the values mean is left to the caller.
Arguments parse_arguments(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                          const std::vector<std::string>& flags) {
  Arguments parsed;
  bool options_done = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is a positional, since it stands for standard input or output. After "--" every
    // word is one, which is how a file whose name begins with a dash can be given.
    if (options_done || a == "-" || !a.starts_with("-")) {
      parsed.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    // Only noted, so the rest of the line is still parsed: an unknown option beside --help is
    // refused all the same.
    if (a == "--help" || a == "-h") {
      parsed.help = true;
      continue;
    }
    // Cut at the first "=", so "--title=A=B" gives the name "--title" and the value "A=B". Without
    // "=" the position is npos and substr returns the whole word as the name.
    const auto eq = a.find('=');
    const std::string name = a.substr(0, eq);
    if (std::find(with_value.begin(), with_value.end(), name) != with_value.end()) {
      if (eq != std::string::npos) {
        parsed.options.emplace_back(name, a.substr(eq + 1));
      } else if (i + 1 < args.size()) {
        // The next word is taken as the value whatever it looks like, and ++i keeps the loop from
        // reading it again. "--title --help" therefore sets the title to "--help" and does not ask
        // for the help, and a note or title may begin with a dash.
        parsed.options.emplace_back(name, args[++i]);
      } else {
        throw UsageError("the option " + name + " needs a value");
      }
    } else if (std::find(flags.begin(), flags.end(), name) != flags.end() && eq == std::string::npos) {
      parsed.options.emplace_back(name, std::nullopt);
    } else {
      // A flag written with a value, such as "--dry-run=no", ends here too: the branch above takes
      // a flag only without "=", so it is refused and not read as the flag being set.
      throw UsageError("unknown option " + a + " for " + args[0]);
    }
  }
  return parsed;
}

// True when the option was given at least once. It compares names only and does not look at a
// value.
bool has_flag(const Arguments& a, const std::string& flag) {
  return std::any_of(a.options.begin(), a.options.end(), [&](const auto& o) { return o.first == flag; });
}

// Refuses fewer than least or more than most positionals. In the second message positional[most]
// is the first one too many: with most 2 and three words it names the word at index 2, which
// exists because the size is above most.
void expect_positionals(const Arguments& a, const std::string& command, std::size_t least, std::size_t most,
                        const std::string& what) {
  if (a.positional.size() < least) throw UsageError(command + " needs " + what);
  if (a.positional.size() > most) throw UsageError("too many arguments for " + command + ": " + a.positional[most]);
}

// The error type is passed as the template argument so that a bad DIR/BASE is reported as bad
// usage, with the hint to --help, like any other mistake on the command line.
SetPath set_path(const std::string& argument) { return checked_set_path<UsageError>(argument); }

// Output that could not be written is a failure like any other.
void check_written(std::ostream& out, const std::string& what) {
  // The flush comes first because a stream may hold the text in its buffer: a full disk or a
  // closed pipe shows in the stream's state only once the bytes are handed on. Without it the
  // command could report success for output that was not written.
  out.flush();
  if (!out) throw DiskError("cannot write " + what);
}

// Every command, once it holds the set's lock, first undoes a change that an earlier program
// left unfinished, and says so; a writer also clears away that change's temporary files.
void undo_interrupted_change(Disk& disk, const SetPath& p, std::ostream& err, bool writer) {
  // The caller has to hold the set's lock already, for writing if writer is true, since recovery
  // looks at files another program might be changing. The notices go to err so that they do not
  // mix with an export on standard output.
  WineFileSet set(disk, p.directory, p.base_name);
  for (const std::string& notice : set.recover_for_tool(writer)) err << "winefile: " << notice << "\n";
}

// Reads "1,2,4" into switches addressed by index number: slot 0 stays unused, so that list gives
// {0, 1, 1, 0, 1}. The order does not matter and a number given twice just sets its slot again.
std::array<int, 5> parse_indexes(const std::string& list) {
  std::array<int, 5> on = {0, 0, 0, 0, 0};
  std::stringstream items(list);
  std::string item;
  bool any = false;
  while (std::getline(items, item, ',')) {
    // An item must be exactly one digit from 1 to 4. This also refuses blanks, as in "1, 2", and
    // the empty item between the commas of "1,,2".
    if (item.size() != 1 || item[0] < '1' || item[0] > '4')
      throw UsageError("--indexes takes index numbers 1 to 4 separated by commas, not \"" + list + "\"");
    on[item[0] - '0'] = 1;
    any = true;
  }
  // std::getline gives no empty item after a last comma, so "1," passes the loop and has to be
  // caught here. An empty list leaves any false, and the test of any stands first because back()
  // must not be called on an empty string.
  if (!any || list.back() == ',')
    throw UsageError("--indexes takes index numbers 1 to 4 separated by commas, not \"" + list + "\"");
  return on;
}

// What `create` made: "CELLAR: created in wine, titled "MY CELLAR", indexes 1, 2 and 4, a
// printer with automatic line feed; no wines yet".
std::string created_text(const SetPath& path, const NewSetOptions& options) {
  std::vector<std::string> on;
  for (int k = 1; k <= 4; ++k)
    if (options.index_on[static_cast<std::size_t>(k)] != 0) on.push_back(std::to_string(k));
  // Singular for one index only, then the numbers joined as in a sentence: two give "1 and 2",
  // three give "1, 2 and 4". The word \" and \" goes before the last number, every earlier gap
  // gets a comma.
  std::string indexes = on.size() == 1 ? "index " : "indexes ";
  for (std::size_t i = 0; i < on.size(); ++i) {
    if (i > 0) indexes += i + 1 == on.size() ? " and " : ", ";
    indexes += on[i];
  }
  // The missing printer is asked about first: without a printer the line feed setting says nothing
  // the user needs to read.
  const char* printer = !options.printer         ? "no printer"
                        : options.auto_line_feed ? "a printer with automatic line feed"
                                                 : "a printer without automatic line feed";
  // The title is held in code page 437 by now, so it is turned back to UTF-8 before it goes into
  // the message.
  return path.base_name + ": created in " + shown_in_message(path.directory) + ", titled \"" +
         shown_in_message(cp437::to_utf8(options.title)) + "\", " + indexes + ", " + printer + "; no wines yet\n";
}

// Makes a new, empty wine file. Everything that can be wrong with the command line is tested
// before create_wine_file is called, so a usage error leaves nothing on the disk. Exceptions other
// than the two caught here pass to run_winefile.
int run_create(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args, {"--title", "--indexes"}, {"--no-printer", "--no-auto-linefeed"});
  if (a.help) {
    out << usage();
    return kExitOk;
  }
  expect_positionals(a, "create", 1, 1, "DIR/BASE");
  const SetPath path = set_path(a.positional[0]);

  NewSetOptions options;
  std::optional<std::string> title;
  for (const auto& [name, value] : a.options) {
    // The options are taken in the order typed, so a second --title or --indexes replaces the
    // first.
    if (name == "--title") title = value;
    if (name == "--indexes") options.index_on = parse_indexes(*value);
    if (name == "--no-printer") options.printer = false;
    if (name == "--no-auto-linefeed") options.auto_line_feed = false;
  }
  if (!title) throw UsageError("create needs --title TEXT");
  if (!options.printer && !options.auto_line_feed)
    throw UsageError("--no-auto-linefeed describes a printer; it cannot go with --no-printer");
  // The stored title has one byte a character in code page 437. A character without a place there
  // refuses the command, so that the wine file does not show a title other than the one typed.
  bool converted = true;
  options.title = cp437::from_utf8(*title, &converted);
  if (!converted) throw UsageError("the title holds characters that code page 437 does not have");
  // Checked after the conversion, on the bytes that will be stored: an é is two bytes in UTF-8 but
  // one in code page 437, so a length measured before would be too high.
  if (const std::string fault = title_fault(options.title); !fault.empty()) throw UsageError(fault);

  // Filled through the pointer and kept outside the try block, so the notices gathered before a
  // CreateError can still be printed ahead of the error itself.
  std::vector<std::string> notices;
  try {
    create_wine_file(disk, path.directory, path.base_name, options, &notices);
  } catch (const CreateError& e) {
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    err << "winefile: " << e.what() << "\n";
    return kExitProblems;
  } catch (const ChangeRefused& e) {
    err << "winefile: " << e.what() << "; nothing was made\n";
    return kExitProblems;
  }
  for (const std::string& n : notices) err << "winefile: " << n << "\n";
  out << created_text(path, options);
  return kExitOk;
}

// "numbers 1 to 150", "number 7", "numbers 3, 9 and 12 to 20".
std::string numbers_text(std::vector<int> numbers) {
  // First and last number of each unbroken run. A number is compared with the end of the latest
  // run only, so the list should come in ascending order: 3, 9, 12, 13, 14 gives (3,3), (9,9) and
  // (12,14), whereas 5, 4 would stay two runs.
  std::vector<std::pair<int, int>> runs;
  for (int n : numbers) {
    if (!runs.empty() && runs.back().second + 1 == n) runs.back().second = n;
    else runs.emplace_back(n, n);
  }
  // Singular or plural goes by the count of numbers and not of runs: 1 to 150 is a single run but
  // still "numbers".
  std::string out = numbers.size() == 1 ? "number " : "numbers ";
  constexpr std::size_t kShown = 6;
  // At most six runs are written, which keeps the message short when the free numbers are
  // scattered. With eight runs no shown one is the last, so all six are joined by commas and the
  // text ends in "and 2 more runs".
  for (std::size_t r = 0; r < runs.size() && r < kShown; ++r) {
    if (r > 0) out += r + 1 == runs.size() ? " and " : ", ";
    out += std::to_string(runs[r].first);
    if (runs[r].second != runs[r].first) out += " to " + std::to_string(runs[r].second);
  }
  if (runs.size() > kShown) out += " and " + std::to_string(runs.size() - kShown) + " more runs";
  return out;
}

// A count with its noun for the messages: "1 wine", but "0 wines" and "12 wines".
std::string wines(int count) { return std::to_string(count) + (count == 1 ? " wine" : " wines"); }

// Lists values that were stored differently from how they were given. change_count is the total,
// while changes holds only the ones kept for showing, so the two can differ. run_add sets
// one_wine, which drops the line number: its single row comes from the options or answers and has
// no line the user would know.
void print_changes(const ImportReport& report, const std::string& base, std::ostream& out, bool one_wine) {
  if (report.change_count == 0) return;
  out << base << ": " << report.change_count << (report.change_count == 1 ? " value is" : " values are")
      << " stored as the forms store them:\n";
  for (const ValueChange& c : report.changes) {
    out << "  ";
    if (!one_wine) out << "line " << c.line << ", ";
    out << kColumnNames[c.field] << ": \"" << shown_in_message(c.given) << "\" as \"" << shown_in_message(c.stored)
        << "\"\n";
  }
  // The size is cast to int so that both sides of the comparison and the subtraction are signed
  // like the total. With 5 changes counted and 3 kept, the line says "and 2 more".
  if (report.change_count > static_cast<int>(report.changes.size()))
    out << "  and " << report.change_count - static_cast<int>(report.changes.size()) << " more\n";
}

// The value of an option, the last one when it is repeated. Nothing comes back both for an option
// not given and for a flag, so flags have to be asked for with has_flag.
std::optional<std::string> option_value(const Arguments& a, const std::string& name) {
  std::optional<std::string> v;
  for (const auto& o : a.options)
    if (o.first == name) v = o.second;
  return v;
}

// Matches the name without regard to case, so "cp1252" and "CP1252" are the same. Plain UTF-16
// means little-endian here; big-endian has to be named as such. An unknown name is bad usage and
// stops the import before the wine file is locked.
TextEncoding encoding_option(const std::string& name) {
  const std::string n = ascii_upper(name);
  if (n == "CP1252" || n == "WINDOWS-1252") return TextEncoding::Windows1252;
  if (n == "LATIN1" || n == "ISO-8859-1") return TextEncoding::Latin1;
  if (n == "UTF-8" || n == "UTF8") return TextEncoding::Utf8;
  if (n == "UTF-16" || n == "UTF16" || n == "UTF-16LE") return TextEncoding::Utf16LittleEndian;
  if (n == "UTF-16BE") return TextEncoding::Utf16BigEndian;
  throw UsageError("--encoding takes cp1252, latin1, utf-8 or utf-16, not \"" + name + "\"");
}

// Imports the rows of a file and reports on them. The options are settled and the problems file
// opened before the lock is taken, so a mistake there does not touch the wine file. import_wines
// then does the checking and storing and hands back a report, from which all the rest is printed:
// what was read, then either the problems or the changes, duplicates and numbers. Messages on
// refused rows and on failures go to err.
int run_import(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out,
               std::ostream& err) {
  const Arguments a = parse_arguments(
      args, {"--from", "--notes", "--encoding", "--ignore-column", "--problems", "--date-order"},
      {"--dry-run", "--keep-numbers", "--raw", "--ignore-unknown-columns", "--allow-duplicates", "--decimal-comma"});
  if (a.help) {
    out << usage();
    return kExitOk;
  }
  expect_positionals(a, "import", 2, 2, "DIR/BASE and a CSV file");
  const SetPath path = set_path(a.positional[0]);
  ImportOptions options;
  options.dry_run = has_flag(a, "--dry-run");
  options.keep_numbers = has_flag(a, "--keep-numbers");
  options.raw = has_flag(a, "--raw");
  options.allow_duplicates = has_flag(a, "--allow-duplicates");
  options.header.ignore_unknown = has_flag(a, "--ignore-unknown-columns");
  // Walks all options, because --ignore-column may be repeated and option_value would keep only
  // the last one.
  for (const auto& o : a.options)
    if (o.first == "--ignore-column") options.header.ignored.push_back(*o.second);
  if (const auto from = option_value(a, "--from")) {
    // An unknown name comes back as kAny, the value that also means no app was chosen. Without
    // this test a misspelt --from would quietly fall back to finding the format from the header.
    options.from = app_format_named(*from);
    if (options.from == AppFormat::kAny)
      throw UsageError("--from takes cellartracker or vivino, not \"" + *from + "\"");
  }
  if (const auto e = option_value(a, "--encoding")) options.encoding = encoding_option(*e);
  if (const auto order = option_value(a, "--date-order")) {
    if (*order == "dmy") options.app.conventions.date_order = DateOrder::kDayFirst;
    else if (*order == "mdy") options.app.conventions.date_order = DateOrder::kMonthFirst;
    else throw UsageError("--date-order takes dmy (day first) or mdy (month first), not \"" + *order + "\"");
  }
  options.app.conventions.decimal_comma = has_flag(a, "--decimal-comma");
  CommandInput source(a.positional[1], in);
  const std::string& shown = source.shown();
  // Declared out here, not inside the if, because options.app.notes keeps a pointer to its stream
  // and import_wines reads through that pointer later.
  std::optional<CommandInput> notes;
  if (const auto n = option_value(a, "--notes")) {
    notes.emplace(*n, in);
    options.app.notes = &notes->stream();
    options.app.notes_name = notes->shown();
  }
  // Every problem goes to the problems file, the screen keeps the first ones.
  const auto problems_path = option_value(a, "--problems");
  // Opened before the import begins, so a path that cannot be written ends the command while the
  // wine file is still as it was. Opening empties an existing file, so what it holds afterwards
  // belongs to this run alone.
  std::ofstream problems_file;
  if (problems_path) {
    problems_file.open(*problems_path, std::ios::binary | std::ios::trunc);
    if (!problems_file) {
      err << "winefile: cannot write " << *problems_path << ": " << std::strerror(errno) << "\n";
      return kExitUsage;
    }
    // Called for each problem as import_wines meets it, not just for the first ones the report
    // keeps. The lambda refers to problems_file and shown, which must therefore outlive the call
    // of import_wines.
    options.every_problem = [&](const RowProblem& p) { write_problem_line(problems_file, shown, p); };
  }
  ImportReport report;
  try {
    // A dry run asks only for the reading lock, so it can run beside other reading commands, and
    // leaves an interrupted change's temporary files in place. The lock lasts until the end of the
    // try block: it covers recovery and import, and is gone when the report is printed.
    const SetLock lock(disk, path.directory, path.base_name, options.dry_run ? SetUse::kReading : SetUse::kWriting);
    undo_interrupted_change(disk, path, err, !options.dry_run);
    report = import_wines(disk, path.directory, path.base_name, source.stream(), options);
  } catch (const ImportError& e) {
    err << "winefile: " << e.what() << "; nothing was imported\n";
    return kExitProblems;
  } catch (const ChangeRefused& e) {
    err << "winefile: " << e.what() << "; nothing was imported\n";
    return kExitProblems;
  } catch (const std::ios_base::failure&) {
    // The input stream itself failed, which is not the same as a bad row: it ends with kExitUsage,
    // as the help promises for input that cannot be read.
    err << "winefile: cannot read " << shown << ": " << std::strerror(errno) << "\n";
    return kExitUsage;
  } catch (const SetLinkRefused&) {
    // Passed on to run_winefile, which answers it with kExitProblems. It has to stand before the
    // DiskError handler below, whose answer is kExitUsage.
    throw;  // nothing was begun: told as the refusal it is
  } catch (const DiskError& e) {
    // A write that failed part-way: the journal has put the wine file back as it was.
    err << "winefile: " << e.what() << "; nothing was imported\n";
    return kExitUsage;
  }
  // Says how the file was understood, before anything about its rows, since a wrong encoding or
  // separator would explain many of the problems that follow. The format and its comma are left
  // out when the report names no format.
  out << path.base_name << ": " << shown << ": " << (report.format.empty() ? "" : report.format + ", ")
      << report.encoding << ", " << csv::separator_name(report.separator) << "-separated\n";
  for (const std::string& note : report.format_notes) out << path.base_name << ": " << note << "\n";
  if (!report.left_out.empty()) {
    out << path.base_name << ": " << report.left_out.size()
        << (report.left_out.size() == 1 ? " column is" : " columns are") << " left out:";
    for (std::size_t k = 0; k < report.left_out.size(); ++k)
      out << (k ? ", " : " ") << shown_in_message(report.left_out[k]);
    out << "\n";
  }
  // The cuts are known only from the finished report, so they follow the problems already written
  // row by row. check_written then flushes, which brings out a full disk that the single writes
  // did not show.
  if (problems_file.is_open()) {
    write_cut_lines(problems_file, shown, report);
    check_written(problems_file, *problems_path);
  }
  // One bad row is enough to refuse the whole file. The report keeps only the first problems but
  // counts them all, so with 20 kept of 26 the next line speaks of 6 more and says where to find
  // them, or which option would write them.
  if (report.refused()) {
    for (const RowProblem& p : report.problems) err << "winefile: " << place_in_file(shown, p) << p.message << "\n";
    const int more = report.problem_count - static_cast<int>(report.problems.size());
    if (more > 0)
      err << "winefile: " << shown << ": " << more << (more == 1 ? " more problem" : " more problems")
          << (problems_path ? ", in " + *problems_path : std::string(" (--problems FILE writes them all)")) << "\n";
    err << "winefile: " << shown << ": " << report.problem_count
        << (report.problem_count == 1 ? " problem" : " problems") << "; nothing was imported"
        << (problems_path ? "; every problem is in " + *problems_path : std::string()) << "\n";
    // A file that could not be read as such counts as unreadable input; rows that were read but
    // refused count as found problems. Scripts can tell the two apart by the status.
    return report.unreadable ? kExitUsage : kExitProblems;
  }
  // Reached only when no row was refused. It runs for a dry run as well, so the user sees the
  // changed values before deciding on the real import.
  print_change_groups(report, path.base_name, out, static_cast<std::size_t>(options.problem_limit));
  if (report.duplicate_count > 0) {
    out << path.base_name << ": " << wines(report.duplicate_count) << " of the file "
        << (report.duplicate_count == 1 ? "is" : "are") << " in the wine file already or twice in the file, "
        << (options.dry_run ? "to be taken" : "taken") << " all the same:\n";
    // A number other than 0 means the wine equals one already stored and is named by that number;
    // 0 means it equals an earlier row of the same file, which is named by its line.
    for (const Duplicate& d : report.duplicates)
      out << "  line " << d.line << ": " << d.wine << ", "
          << (d.number ? "wine " + std::to_string(d.number) : "line " + std::to_string(d.earlier_line)) << "\n";
    if (report.duplicate_count > static_cast<int>(report.duplicates.size()))
      out << "  and " << report.duplicate_count - static_cast<int>(report.duplicates.size()) << " more\n";
  }
  // A dry run fills in the numbers too: they are the ones the wines would take, so the same text
  // serves for both and only the verb differs.
  const int count = static_cast<int>(report.numbers.size());
  if (count == 0) out << path.base_name << ": no wines to import\n";
  else if (options.dry_run)
    out << path.base_name << ": " << wines(count) << (count == 1 ? " would be" : " would be") << " imported, "
        << numbers_text(report.numbers) << "; nothing was written (--dry-run)\n";
  else out << path.base_name << ": imported " << wines(count) << ", " << numbers_text(report.numbers) << "\n";
  // The wines were committed and a later step failed. The message says first that they are stored,
  // because the status is not 0 and a user might otherwise import the file a second time.
  if (!report.failed_after_commit.empty()) {
    err << "winefile: " << path.base_name << ": the wines are stored; " << report.failed_after_commit << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

// The option of a column: "--purchase_date" (or "--purchase-date"); 0 for none.
int field_of_option(const std::string& option) {
  if (!option.starts_with("--")) return 0;
  std::string name = option.substr(2);
  // Column names are written with underscores, so both spellings meet here: "--purchase-date"
  // becomes "purchase_date".
  std::replace(name.begin(), name.end(), '-', '_');
  // Fields count from 1. kColumnNames[0] is not looked at, which leaves 0 free as the answer for
  // no such column.
  for (int f = 1; f <= kColourCodeField; ++f)
    if (name == kColumnNames[f]) return f;
  return 0;
}

// `text` broken between words into lines of at most `width` columns, each begun by `indent`.
std::string wrapped(const std::string& text, const std::string& indent, std::size_t width = 79) {
  // Fills each line as far as it goes. A line that holds no more than the indent counts as empty,
  // and that comparison is used twice below: to avoid a break before the first word and a blank in
  // front of it.
  std::string out, line = indent;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The 1 is the blank before the word. With a width of 79, a line of 70 still takes a word of 8
    // (70 + 1 + 8 = 79) but not one of 9. A word wider than the line is not cut; it gets a line to
    // itself. Sizes are bytes, so a line with accented UTF-8 letters breaks a little early.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
    at = end + 1;
  }
  // The line in hand has not been added yet, so it is added here. An empty text gives one line
  // holding just the indent.
  return out + line + "\n";
}

// Asks for the inventory fields one by one, as the form would, checking each answer at once.
// Nothing when the input ends first.
std::optional<std::map<int, std::string>> ask_fields(const std::string& base, const ControlSettings& control,
                                                     std::istream& in, std::ostream& out) {
  out << "A new wine for " << base << ": Return leaves a field empty; CTRL-D adds nothing.\n";
  // The answers so far by field number, as typed. The map keeps them in field order, which is also
  // the order of the columns in the trial row below.
  std::map<int, std::string> values;
  std::vector<int> fields;
  for (int f = 1; f <= kInventoryFields; ++f) fields.push_back(f);
  // The colour comes last on purpose: whether to ask for it depends on the type, and the break
  // below may end the whole loop because no field comes after it.
  fields.push_back(kColourCodeField);
  for (int f : fields) {
    if (f == kColourCodeField) {
      // The type as it is stored (Rosé as ROSE) tells the colour.
      const std::string upper = restored_text(cp437::from_utf8(values[field::kType]),
                                              letter_rule_for_field(field::kType),
                                              static_cast<std::size_t>(kFieldWidth[field::kType]));
      // The type already says the colour, as a word or as its digit, so the question is dropped
      // and values holds no colour entry at all.
      if (upper == "RED" || upper == "WHITE" || upper == "ROSE" || upper == "1" || upper == "2" || upper == "3") break;
    }
    const std::string label = f == kColourCodeField ? std::string("Color:") : std::string(kFieldLayout[f].label);
    std::string hint = f == kColourCodeField ? "the colour the type does not tell: 1 red, 2 white, 3 rose, or the word"
                                             : column_form(f);
    if (const std::string codes = column_codes(f); !codes.empty()) hint += "; " + codes;
    // The width stays on one line: its blank is a unit separator until the hint is wrapped.
    std::string hint_line = wrapped(hint + " (" + std::to_string(kFieldWidth[f]) +
                                        (kFieldWidth[f] == 1 ? "\x1F"
                                                               "character)"
                                                             : "\x1F"
                                                               "characters)"),
                                    "  ");
    // Done after wrapping, since wrapped() breaks lines only at real blanks. The literals above
    // are split behind \x1F because a hex escape swallows all hex digits that follow, and the c of
    // "character" is one.
    std::replace(hint_line.begin(), hint_line.end(), '\x1F', ' ');
    out << hint_line;
    // Asks the same field again until its answer is accepted; only the end of the input leaves the
    // loop otherwise.
    for (;;) {
      out << label << " " << std::flush;
      std::string answer;
      // The end of the input, for example CTRL-D, gives up the whole wine, including the answers
      // accepted so far. The newline ends the line on which the prompt is still waiting.
      if (!std::getline(in, answer)) {
        out << "\n";
        return std::nullopt;
      }
      // std::getline strips only the newline, so input with CRLF line ends would otherwise leave a
      // carriage return in the value.
      if (!answer.empty() && answer.back() == '\r') answer.pop_back();
      // Stored before it is checked, so the trial row includes it. A refused answer is simply
      // overwritten by the next one.
      values[f] = answer;
      // The row so far, checked as import checks it; only this field's problems count now.
      csv::Record row{1, {}};
      // Describes the trial row to wine_from_row in both directions. Positions in column_of_field
      // count from 1, because the size is taken after the push: the first answered field gets 1.
      ColumnMap columns;
      for (const auto& [field, value] : values) {
        columns.field_of_column.push_back(field);
        columns.column_of_field[field] = static_cast<int>(columns.field_of_column.size());
        row.fields.push_back(value);
      }
      // Until the colour has been asked for, the row carries it as an empty column. A problem
      // filed under the colour field is then passed over below, unless the colour is the field
      // being asked.
      if (!columns.has(kColourCodeField)) {
        columns.field_of_column.push_back(kColourCodeField);
        columns.column_of_field[kColourCodeField] = static_cast<int>(columns.field_of_column.size());
        row.fields.emplace_back();
      }
      // The whole row is checked each time, since a check may look at several fields together.
      // Problems of other fields are ignored: the earlier ones were accepted when asked, and later
      // ones are still to come.
      const RowResult result = wine_from_row(row, columns, control);
      bool refused = false;
      for (const RowProblem& p : result.problems)
        if (p.field == f) {
          out << wrapped(p.message, "  ");
          refused = true;
        }
      if (!refused) break;
    }
  }
  return values;
}

// Adds one wine by writing its values as a CSV text of two lines and giving that to import_wines,
// so that typed values pass the same checks as imported ones. The values come from the options or,
// when there are none, from ask_fields. The writing lock is held from before the questions until
// the end, so the wine file cannot change between the first answer and the storing.
int run_add(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out, std::ostream& err,
            bool in_is_terminal) {
  // The allowed options are made from the column names. A name with an underscore is entered
  // twice, so that both "--purchase_date" and "--purchase-date" are taken.
  std::vector<std::string> with_value;
  for (int f = 1; f <= kColourCodeField; ++f) {
    std::string name(kColumnNames[f]);
    with_value.push_back("--" + name);
    if (name.find('_') != std::string::npos) {
      std::replace(name.begin(), name.end(), '_', '-');
      with_value.push_back("--" + name);
    }
  }
  const Arguments a = parse_arguments(args, with_value, {});
  if (a.help) {
    out << usage();
    return kExitOk;
  }
  expect_positionals(a, "add", 1, 1, "DIR/BASE");
  const SetPath path = set_path(a.positional[0]);
  std::map<int, std::string> values;
  for (const auto& [name, value] : a.options) {
    // Cannot be 0 here, as parse_arguments has let through only the names built above. Both
    // spellings of a column lead to the same number, so giving one of each counts as given twice.
    const int f = field_of_option(name);
    if (values.count(f)) throw UsageError("the option " + name + " is given twice");
    values[f] = *value;
  }

  const SetLock lock(disk, path.directory, path.base_name, SetUse::kWriting);
  WineFileSet files(disk, path.directory, path.base_name);
  // Asked before recovery and before any question, so that a mistyped name is told at once and not
  // after the user has typed in a whole wine.
  if (!disk.exists(path.directory, files.file_name(".WNA")))
    throw DiskError("there is no wine file " + path.base_name + " in " + path.directory);
  undo_interrupted_change(disk, path, err, true);
  if (values.empty()) {
    // Without a terminal the questions would take lines from whatever is on standard input. A
    // script that forgot the options gets a usage error instead.
    if (!in_is_terminal)
      throw UsageError(
          "add needs the wine's values as options (--appellation TEXT --producer TEXT ...), or a "
          "terminal to ask for them");
    auto asked = ask_fields(path.base_name, files.read_control(), in, out);
    if (!asked) {
      err << "winefile: the input ended before the wine was complete; nothing was added\n";
      return kExitProblems;
    }
    values = std::move(*asked);
  }
  std::string missing;
  // Tests whether the value was given, not whether it holds anything: an empty one, as in --bin
  // \"\", passes here and is left to the import's own checks. All missing names are gathered, so
  // one message lists them together.
  for (int f = 1; f <= kKeyFields; ++f)
    if (!values.count(f)) missing += (missing.empty() ? "--" : ", --") + std::string(kColumnNames[f]);
  if (!missing.empty()) throw UsageError("add needs every wine's first six values; missing: " + missing);

  // One row of CSV, imported as any other.
  std::vector<std::string> header, row;
  // Both records are filled in the same pass over the map, which keeps each value under its own
  // column name.
  for (const auto& [f, value] : values) {
    header.emplace_back(kColumnNames[f]);
    row.push_back(value);
  }
  std::istringstream text(csv::format_record(header) + csv::format_record(row));
  ImportReport report;
  try {
    // The values as they were typed: no spreadsheet put a guard before them. A wine may be
    // added again: a second bottle entered on its own.
    report = import_wines(disk, path.directory, path.base_name, text,
                          {.change_limit = kColourCodeField, .raw = true, .allow_duplicates = true, .adding = true});
  } catch (const ImportError& e) {
    err << "winefile: " << e.what() << "; nothing was added\n";
    return kExitProblems;
  } catch (const ChangeRefused& e) {
    err << "winefile: " << e.what() << "; nothing was added\n";
    return kExitProblems;
  } catch (const SetLinkRefused&) {
    throw;  // nothing was begun: told as the refusal it is
  } catch (const DiskError& e) {
    // A write that failed part-way: the journal has put the wine file back as it was.
    err << "winefile: " << e.what() << "; nothing was added\n";
    return kExitUsage;
  }
  if (report.refused()) {
    // A problem without a column name concerns the row as a whole and is printed alone; any other
    // begins with the option to correct, such as "--vintage: ".
    for (const RowProblem& p : report.problems)
      err << "winefile: " << (p.column_name.empty() ? "" : "--" + p.column_name + ": ") << p.message << "\n";
    err << "winefile: nothing was added\n";
    return kExitProblems;
  }
  print_changes(report, path.base_name, out, true);
  // One row went in and was not refused, so the report holds the number of that one wine.
  out << path.base_name << ": added wine " << report.numbers.front() << "\n";
  if (!report.failed_after_commit.empty()) {
    err << "winefile: " << path.base_name << ": the wine is stored; " << report.failed_after_commit << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

// Writes all wines as CSV or JSON. The reading lock is held while the wines are read, and lets
// other reading commands run at the same time. With a FILE the output is built up in memory first;
// on standard output it is written as it comes.
int run_export(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args, {"--format"}, {"--raw"});
  if (a.help) {
    out << usage();
    return kExitOk;
  }
  expect_positionals(a, "export", 1, 2, "DIR/BASE");
  const SetPath path = set_path(a.positional[0]);
  OutputForm form = OutputForm::kCsv;
  // parse_output_form sets form as it tests the name. It knows the text form as well, which the
  // reports use, so that one has to be turned away here.
  for (const auto& [name, value] : a.options)
    if (name == "--format" && (!parse_output_form(*value, form) || form == OutputForm::kText))
      throw UsageError("export --format takes csv, json or ndjson, not \"" + *value + "\"");
  // One writer for both targets below. --raw has an effect on CSV alone: the guard mark it leaves
  // out belongs to that form, and the structured export is not told of it.
  const auto write = [&](std::ostream& to) {
    if (form == OutputForm::kCsv) export_wines(disk, path.directory, path.base_name, to, {.raw = has_flag(a, "--raw")});
    else export_wines_structured(disk, path.directory, path.base_name, form, to);
  };
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kReading);
  undo_interrupted_change(disk, path, err, false);
  if (a.positional.size() == 1 || a.positional[1] == "-") {
    write(out);
    check_written(out, "the standard output");
    return kExitOk;
  }
  // Everything is read before the file is touched, so a failure leaves no half-written file.
  std::ostringstream buffer;
  write(buffer);
  std::ofstream file(a.positional[1], std::ios::binary | std::ios::trunc);
  file << buffer.str();
  file.close();
  // The file is closed before this test because the last bytes may be written only on closing, and
  // the destructor would let such an error pass unnoticed.
  if (!file) throw DiskError("cannot write " + a.positional[1] + ": " + std::strerror(errno));
  return kExitOk;
}

// Every problem check finds: the temporary files a broken change left, then the set's own.
std::vector<std::string> problems_found(Disk& disk, const SetPath& path) {
  // Used by check, and by rebuild to see what is left afterwards. Both call it with the lock held,
  // so the files do not change between the separate looks it takes at them. An empty list means
  // that nothing was found.
  std::vector<std::string> problems;
  for (const std::string& name : set_temporary_names(disk, path.directory, path.base_name))
    problems.push_back("the file " + name +
                       " is a temporary file left by a change cut short; the next change "
                       "removes it");
  for (std::string& p : set_problems(disk, path.directory, path.base_name)) problems.push_back(std::move(p));
  // The history of changes, where the inventory file it counts wine numbers against is there.
  {
    const WineFileSet files(disk, path.directory, path.base_name);
    // Both files have to be there: the history to be checked, and the inventory file because its
    // record count is handed over as the measure for the wine numbers. A set without a history
    // skips this without a problem being named.
    if (disk.exists(path.directory, files.file_name(".W")) && disk.exists(path.directory, history_file_name(files))) {
      const int records = static_cast<int>(
          disk.open_record_file(path.directory, files.file_name(".W"), kInventoryRecordSize, false)->record_count());
      for (auto& p :
           history_problems(read_history(disk, path.directory, path.base_name), history_file_name(files), records))
        problems.push_back(std::move(p));
    }
  }
  return problems;
}

// Looks and reports, changing no wine. The problems are the result and go to out, one a line; only
// their count goes to err. It returns kExitProblems as soon as one is found, so scripts can test
// the status alone.
int run_check(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args, {}, {});
  if (a.help) {
    out << usage();
    return kExitOk;
  }
  expect_positionals(a, "check", 1, 1, "DIR/BASE");
  const SetPath path = set_path(a.positional[0]);
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kReading);
  undo_interrupted_change(disk, path, err, false);
  const std::vector<std::string> problems = problems_found(disk, path);
  {
    // The size of the history is told whether or not problems were found, which is why this stands
    // before the test below.
    const WineFileSet files(disk, path.directory, path.base_name);
    if (disk.exists(path.directory, history_file_name(files)))
      out << path.base_name << ": "
          << history_size_text(read_history(disk, path.directory, path.base_name), history_file_name(files)) << "\n";
  }
  if (problems.empty()) {
    out << path.base_name << ": no problems found\n";
    check_written(out, "the standard output");
    return kExitOk;
  }
  // Stored bytes appear as the screen shows them: no byte reaches the terminal as a control.
  for (const auto& p : problems) out << path.base_name << ": " << cp437::to_utf8(p) << "\n";
  check_written(out, "the standard output");
  err << "winefile: " << path.base_name << ": " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
      << " found\n";
  return kExitProblems;
}

// Rebuilds the wine file, prints what the report says was changed, then checks the result. The
// lock covers that last check too. A part of the report that found nothing to change prints
// nothing.
int run_rebuild(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args, {}, {"--dry-run"});
  if (a.help) {
    out << usage();
    return kExitOk;
  }
  expect_positionals(a, "rebuild", 1, 1, "DIR/BASE");
  const SetPath path = set_path(a.positional[0]);
  const bool dry_run = has_flag(a, "--dry-run");
  const SetLock lock(disk, path.directory, path.base_name, dry_run ? SetUse::kReading : SetUse::kWriting);
  undo_interrupted_change(disk, path, err, !dry_run);
  RebuildReport report;
  try {
    report = rebuild_wine_file(disk, path.directory, path.base_name, {.dry_run = dry_run});
  } catch (const RebuildError& e) {
    err << "winefile: " << e.what() << "; nothing was changed\n";
    return kExitProblems;
  } catch (const ChangeRefused& e) {
    err << "winefile: " << e.what() << "; nothing was changed\n";
    return kExitProblems;
  } catch (const SetLinkRefused&) {
    throw;  // nothing was begun: told as the refusal it is
  } catch (const DiskError& e) {
    // A write that failed part-way: the journal has put the wine file back as it was.
    err << "winefile: " << e.what() << "; nothing was changed\n";
    return kExitUsage;
  }
  const std::string& base = path.base_name;
  // Stored bytes appear as the screen shows them, as check shows them.
  if (report.folded_count > 0) {
    // The total is folded_count, while folded holds only the values kept for showing; the
    // difference appears below as "and N more".
    out << base << ": " << report.folded_count << (report.folded_count == 1 ? " value" : " values")
        << " put as the forms store them:\n";
    for (const FoldedValue& v : report.folded)
      out << "  wine " << v.wine << ", " << kColumnNames[v.field] << ": \"" << cp437::to_utf8(v.stored) << "\" as \""
          << cp437::to_utf8(v.folded) << "\"\n";
    if (report.folded_count > static_cast<int>(report.folded.size()))
      out << "  and " << report.folded_count - static_cast<int>(report.folded.size()) << " more\n";
  }
  if (!report.refiled.empty())
    out << base << ": " << wines(static_cast<int>(report.refiled.size())) << " filed again in the indexes, "
        << numbers_text(report.refiled) << "\n";
  if (report.chain_heads_short) out << base << ": the chain-head file written whole again\n";
  if (report.heads_changed > 0)
    out << base << ": " << report.heads_changed << (report.heads_changed == 1 ? " chain head" : " chain heads")
        << " set anew\n";
  if (report.wine_count_before != report.wine_count_after)
    out << base << ": the wine count " << report.wine_count_before << " made " << report.wine_count_after << "\n";
  if (report.highest_before != report.highest_after)
    out << base << ": the highest wine number " << report.highest_before << " made " << report.highest_after << "\n";
  if (report.free_stack_changed)
    out << base << ": the free-number stack laid anew: " << report.free_after
        << (report.free_after == 1 ? " number" : " numbers") << " (it held " << report.free_before << ")\n";
  if (!report.headers_erased.empty())
    out << base << ": the link headers of free records " << numbers_text(report.headers_erased)
        << " set to the erased header\n";
  if (!report.left_alone.empty())
    out << base << ": records " << numbers_text(report.left_alone)
        << " left as they are: their status digit is neither 0 nor 1\n";
  // Three ways on from here. A file that needed nothing goes on to the check below, even in a dry
  // run. A dry run that found work stops, since the problems are still in the file and the check
  // would only list them again. A real rebuild goes on to see what remains.
  if (!report.changes_anything()) {
    out << base << ": nothing to rebuild; every wine and chain is as the forms leave them\n";
  } else if (dry_run) {
    out << base << ": nothing was written (--dry-run)\n";
    return kExitOk;
  } else {
    out << base << ": rebuilt\n";
  }
  // A rebuild need not mend everything: records with an unknown status digit, for one, are left
  // alone. The status therefore goes by what check finds now, and not by the rebuild having run
  // through.
  const std::vector<std::string> left = problems_found(disk, path);
  if (left.empty()) return kExitOk;
  err << "winefile: " << base << ": " << left.size() << (left.size() == 1 ? " problem remains" : " problems remain")
      << ", which \"winefile check\" lists\n";
  return kExitProblems;
}

// The directory a copy goes into, made when it is missing; removed again when the copy does
// not happen (if nothing else has been put into it meanwhile).
class Destination {
 public:
  // create_directory makes one level only: a missing parent is an error, while a directory that is
  // there already gives false and no error. made_ is then false and the destructor leaves that
  // directory alone.
  explicit Destination(const std::string& directory) : path_(directory) {
    std::error_code error;
    made_ = std::filesystem::create_directory(path_, error);
    if (error) throw DiskError("cannot make the directory " + directory + ": " + error.message());
  }
  // Runs on every way out, exceptions included. It uses the form with an error code because a
  // destructor must not throw, and a directory that cannot be removed is no reason to hide the
  // error being reported.
  ~Destination() {
    std::error_code error;
    if (made_ && !kept_) std::filesystem::remove(path_, error);  // only when it is still empty
  }
  // No copies, because two objects for one directory would both try to remove it, and a keep() on
  // one would be unknown to the other.
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  // To be called once the copy stands. Without it the destructor tries to remove a directory made
  // here.
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
  bool kept_ = false;
};

// backup DIR/BASE DEST and restore DEST/BASE DIR/BASE: one copy each way.
int run_copy(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  // One function serves two commands, told apart by the name typed; nearly every text below has a
  // word for each.
  const bool backup = args[0] == "backup";
  const Arguments a = parse_arguments(args, {}, {"--force"});
  if (a.help) {
    out << usage();
    return kExitOk;
  }
  expect_positionals(a, args[0], 2, 2, backup ? "DIR/BASE and a directory DEST" : "DEST/BASE and DIR/BASE");
  const SetPath from = set_path(a.positional[0]);
  // A backup names only a directory and keeps the base name of its source. A restore gives a full
  // DIR/BASE, so a copy can come back under another name.
  SetPath to;
  if (backup) {
    to.directory = a.positional[1];
    to.base_name = from.base_name;
  } else {
    to = set_path(a.positional[1]);
  }
  // Worded before the copy starts, for the case that the copy stands but something after it
  // failed.
  const std::string done =
      from.base_name + ": " +
      (backup ? "backed up to " + to.directory : "restored to " + to.directory + " as " + to.base_name);
  // Made before the try block, so it outlives the handlers: when one of them returns or throws on
  // without keep(), the directory made here is taken away again.
  Destination destination(to.directory);
  // Filled by copy_wine_file while it works. The handlers print it before their own message, so
  // the user reads what happened in the order it happened.
  std::vector<std::string> notices;
  try {
    const auto names = copy_wine_file(disk, from.directory, from.base_name, to.directory, to.base_name,
                                      has_flag(a, "--force"), &notices,
                                      backup ? CopySource::kSet : CopySource::kBackup);
    // Only now has the copy been completed, so the directory must stay.
    destination.keep();
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    out << from.base_name << ": " << (backup ? "backed up " : "restored ") << names.size() << " files to "
        << to.directory << (backup ? "" : " as " + to.base_name) << "\n";
  } catch (const CopyRefused& e) {
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    err << "winefile: " << e.what() << "\n";
    return kExitProblems;
  } catch (const ChangeRefused& e) {
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    err << "winefile: " << e.what() << "; nothing was " << (backup ? "backed up" : "restored") << "\n";
    return kExitProblems;
  } catch (const ChangeStands& e) {
    // The copy was committed and a later step failed. The directory holds a complete copy and is
    // kept, and the message says what was done before it names the fault, although the status is
    // kExitUsage.
    destination.keep();
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    err << "winefile: " << done << "; " << e.what() << "\n";
    return kExitUsage;
  } catch (const SetInUse&) {
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    // Only the notices are printed here; the message and the status for a wine file in use come
    // from run_winefile.
    throw;
  } catch (const SetLinkRefused&) {
    throw;  // nothing was begun: told as the refusal it is
  } catch (const DiskError& e) {
    // Cut short before its commit: the journal has put the destination back as it was.
    for (const std::string& n : notices) err << "winefile: " << n << "\n";
    err << "winefile: " << e.what() << "; nothing was " << (backup ? "backed up" : "restored") << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

// The command line as the user typed it, for a message: arguments with blanks quoted, and
// control characters shown as "?" so that the message stays one line.
std::string command_line_shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) {
    std::string arg = a;
    // The cast matters where char is signed: the bytes of an accented UTF-8 letter would be
    // negative, count as below 0x20 and turn into question marks.
    for (char& c : arg)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (!shown.empty()) shown += ' ';
    // An empty argument is shown as a pair of quotes, as it would vanish from the line otherwise.
    shown += arg.empty() || arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
  }
  return shown;
}

// An error text on one line.
std::string one_line(std::string text) {
  // Works on its own copy of the text. Each line end character becomes a blank, so CRLF leaves
  // two.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

// Cuts an argument at its last slash: "wine/CELLAR" gives wine and CELLAR, "CELLAR" the current
// directory. It judges nothing: "wine/" gives an empty base name, and the case stays as typed.
// named_set_path is the one to call for a checked name.
SetPath split_set_path(const std::string& argument) {
  SetPath p;
  const auto slash = argument.rfind('/');
  if (slash == std::string::npos) {
    p.directory = ".";
    p.base_name = argument;
  } else {
    // A slash at the very start would leave an empty directory, so "/CELLAR" is given the root
    // instead.
    p.directory = slash == 0 ? "/" : argument.substr(0, slash);
    p.base_name = argument.substr(slash + 1);
  }
  const std::string& b = p.base_name;
  // A typed file name such as "cellar.wna" is taken as its wine file, whatever the case of the
  // ending. The size must be above 4, so a name that is nothing but the ending is not cut down to
  // an empty one.
  if (b.size() > 4) {
    if (ascii_upper(b.substr(b.size() - 4)) == ".WNA") p.base_name.resize(b.size() - 4);
  }
  return p;
}

// Splits the argument and returns it only when the base name can be one: not empty, not too long
// and of valid characters. The name comes back in capitals, so "wine/cellar" and "wine/CELLAR"
// mean the same wine file; the directory stays as typed, since its case may matter to the system.
std::optional<SetPath> named_set_path(const std::string& argument) {
  SetPath p = split_set_path(argument);
  if (p.base_name.empty() || p.base_name.size() > static_cast<std::size_t>(kMaxBaseNameLength) ||
      !WineFileSet::is_valid_base_name(p.base_name))
    return std::nullopt;
  p.base_name = ascii_upper(p.base_name);
  return p;
}

// The one entry for all commands; it returns the exit status and lets no exception out of a
// command. The streams and the disk are handed in, so the same code runs without a real terminal.
// in_is_terminal matters to add alone, which may ask questions only there.
int run_winefile(const std::vector<std::string>& args, Disk& disk, std::istream& in, std::ostream& out,
                 std::ostream& raw_err, bool in_is_terminal) {
  // Every message goes out through here: a byte quoted from a damaged file or a hostile row
  // reaches the terminal as its glyph, never as a control.
  TerminalSafeBuffer safe_err(raw_err);
  // Writes into safe_err, which is therefore declared first and destroyed last. Commands are given
  // this err and not raw_err, or their messages would go past the filter.
  std::ostream err(&safe_err);
  if (args.empty()) {
    // With no command at all the help is an error message: it goes to err and the status is
    // kExitUsage. Asked for with --help it is the result, on out, with kExitOk.
    err << usage();
    return kExitUsage;
  }
  const std::string& command = args[0];
  try {
    if (command == "--help" || command == "-h" || command == "help") {
      out << usage();
      check_written(out, "the standard output");
      return kExitOk;
    }
    if (command == "--version" || command == "-V") {
      out << "winefile (Corklore) " << CORKLORE_VERSION << "\n";
      check_written(out, "the standard output");
      return kExitOk;
    }
    int status = kExitUsage;
    // Compared one after another, first match wins. "report drunk" has to be tested before plain
    // "report", which would otherwise take it. A name that matches nothing is bad usage.
    if (command == "create") status = run_create(args, disk, out, err);
    else if (command == "import") status = run_import(args, disk, in, out, err);
    else if (command == "add") status = run_add(args, disk, in, out, err, in_is_terminal);
    else if (command == "export") status = run_export(args, disk, out, err);
    else if (command == "check") status = run_check(args, disk, out, err);
    else if (command == "rebuild") status = run_rebuild(args, disk, out, err);
    else if (command == "info") status = run_info(args, disk, in, out, err);
    else if (command == "report" && args.size() > 1 && args[1] == "drunk")
      status = run_report_drunk(args, disk, out, err);
    else if (command == "report") status = run_report(args, disk, out, err);
    else if (command == "history") status = run_history(args, disk, out, err);
    else if (command == "drink") status = run_drink(args, disk, out, err);
    else if (command == "undelete") status = run_undelete(args, disk, out, err);
    else if (command == "revert") status = run_revert(args, disk, out, err);
    else if (command == "list") status = run_list(args, disk, out, err);
    else if (command == "backup" || command == "restore") status = run_copy(args, disk, out, err);
    else throw UsageError("unknown command \"" + command + "\"");
    // The last flush for the commands that only wrote to out. If it fails, DiskError replaces the
    // command's own status, so a listing cut off by a full disk does not end as a success.
    check_written(out, "the standard output");
    return status;
  } catch (const UsageError& e) {
    // The handlers go from the particular to the general: std::exception must come after the
    // others, as it would also catch a UsageError and print it as an unexpected error.
    err << "winefile: " << e.what() << "\nTry \"winefile --help\".\n";
    return kExitUsage;
  } catch (const SetInUse& e) {
    err << "winefile: " << e.what() << "\n";
    // A wine file in use is a refusal and not a failure: nothing is broken and the same command
    // may succeed later, so it gets kExitProblems like other refused input.
    return kExitProblems;
  } catch (const ChangeRefused& e) {
    err << "winefile: " << e.what() << "; nothing was changed\n";
    return kExitProblems;
  } catch (const SetLinkRefused& e) {
    err << "winefile: " << e.what() << "\n";
    return kExitProblems;
  } catch (const DiskError& e) {
    err << "winefile: " << e.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    // Anything else is a fault of ours or of the system: one line that says what was under
    // way, never an abort.
    err << "winefile: " << command_line_shown(args) << ": stopped on an unexpected error: " << one_line(e.what())
        << "\n";
    return kExitUsage;
  } catch (...) {
    // Catches what does not derive from std::exception. There is no text to show then, so the
    // command line is all that the message can name.
    err << "winefile: " << command_line_shown(args) << ": stopped on an unexpected error\n";
    return kExitUsage;
  }
}

}  // namespace corklore
