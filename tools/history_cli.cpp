/*
 * Runs the winefile commands history, drink, undelete, revert and report drunk. Each one checks
 * its arguments first, then takes the set's lock, has recovery done under that lock, and only then
 * reads the history or calls one of the changes; results go to out, trouble to err. The run_
 * functions at the end wrap the commands in guarded, which turns usage errors and refusals into
 * exit codes. Days typed by the user pass through stored_day, whose MM/DD/YY form the other date
 * code relies on.
 */
#include "tools/history_cli.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <tuple>

#include "base/cp437.h"
#include "base/letters.h"
#include "base/number_text.h"
#include "store/change_history.h"
#include "store/journal.h"
#include "store/record_layout.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"
#include "tools/change_story.h"
#include "tools/create.h"
#include "tools/history_changes.h"
#include "tools/structured_output.h"
#include "tools/wine_csv.h"
#include "tools/winefile_cli.h"

namespace corklore {
namespace {

using history::Kind;

// Thrown for a command line that cannot be carried out. It is a type of its own so that guarded
// can tell it from a refusal, which gets another exit code and no hint.
struct HistoryUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The positional arguments and the options of one command; `args[0]` names it.
struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  bool help = false;
  // Null means the option was not given, which differs from an empty value as in "--note=". The
  // pointer leads into this object and must not outlive it.
  const std::string* value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  }
};

// Sorts the arguments from index `first` on, which lets a command of two words skip both. Options
// in `with_value` may be written "--name=value" or "--name value"; those in `flags` take no value,
// so "--dry-run=yes" is an unknown option.
Options parse(const std::vector<std::string>& args, std::size_t first, const std::set<std::string>& with_value,
              const std::set<std::string>& flags) {
  Options o;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    // One dash does not make an option: "-5" lands among the positional arguments.
    if (!a.starts_with("--")) {
      o.positional.push_back(a);
      continue;
    }
    const auto eq = a.find('=');
    // Without an equals sign eq is npos, and substr then takes the whole argument.
    const std::string name = a.substr(0, eq);
    if (with_value.count(name)) {
      if (o.values.count(name)) throw HistoryUsageError("the option " + name + " is given twice");
      // The separate form takes the next argument whatever it looks like, even one that begins
      // with "--", and steps over it so that the loop does not see it again.
      if (eq != std::string::npos) o.values[name] = a.substr(eq + 1);
      else if (i + 1 < args.size()) o.values[name] = args[++i];
      else throw HistoryUsageError("the option " + name + " needs a value");
    } else if (flags.count(name) && eq == std::string::npos) {
      o.flags.insert(name);
    } else {
      throw HistoryUsageError("unknown option " + a + " for " + args[0]);
    }
  }
  return o;
}

int whole_number(const std::string& text, const std::string& what, int least, int most) {
  // The order of the tests matters: std::stoi is reached only with one to nine digits. The largest
  // such number, 999999999, still fits in an int, so it cannot throw.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(text) < least || std::stoi(text) > most)
    throw HistoryUsageError(what + " takes a number from " + std::to_string(least) + " to " + std::to_string(most) +
                            ", not \"" + text + "\"");
  return std::stoi(text);
}

void tell_recovery(Disk& disk, const SetPath& p, std::ostream& err, bool writer) {
  // Works on a set object of its own, which is gone before the command opens the set. `writer` has
  // to match the lock: callers pass true only while they hold it for writing.
  WineFileSet set(disk, p.directory, p.base_name);
  for (const std::string& notice : set.recover_for_tool(writer)) err << "winefile: " << notice << "\n";
}

// Refusals are exit 1 with their reason; bad usage exit 2 with the hint.
template <class Run>
int guarded(const std::string& command, std::ostream& err, Run run) {
  // Only these two types are caught. Others, DiskError among them, go on to the caller of the run_
  // function.
  try {
    return run();
  } catch (const HistoryUsageError& e) {
    err << "winefile: " << e.what() << "\nTry \"winefile --help\".\n";
    return kExitUsage;
  } catch (const HistoryRefused& e) {
    err << "winefile: " << e.what() << "; nothing was changed\n";
    return kExitProblems;
  }
}

std::string utf8(const std::string& stored) { return cp437::to_utf8(stored); }

std::string quoted(const std::string& stored) { return "\"" + utf8(stored) + "\""; }

std::string local_time(std::int64_t clock) {
  const std::time_t t = static_cast<std::time_t>(clock);
  // The text listing shows times in the machine's time zone; the JSON output uses utc_time
  // instead.
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string utc_time(std::int64_t clock) {
  const std::time_t t = static_cast<std::time_t>(clock);
  // UTC with a closing Z, so the JSON does not depend on where it was made.
  std::tm utc{};
  ::gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string bottles(int n) { return std::to_string(n) + (n == 1 ? " bottle" : " bottles"); }

// "BAROLO, CONTI 3, 1994": what names a wine to its owner.
std::string wine_name(const WineState& state) {
  // Only the fields are read here, so the record needs no real number and gets 0.
  const WineRecord w = wine_of(state, 0);
  std::string name;
  for (int f : {field::kAppellation, field::kProducer, field::kVintage}) {
    const std::string v = shown_field(w[f]);
    // A blank field is left out together with its comma: without a producer the name is "BAROLO,
    // 1994".
    if (v.empty()) continue;
    if (!name.empty()) name += ", ";
    name += utf8(v);
  }
  return name.empty() ? "(no name)" : name;
}

// The line of one entry: "#3  2026-12-26 08:01  CRKMAIN save  re-file  wine 12".
std::string entry_line(const ChangeEntry& e) {
  std::string line = "#" + std::to_string(e.sequence) + "  " + local_time(e.clock) + "  " +
                     std::string(program_name(e.program)) + " " + e.command + "  " + std::string(kind_name(e.kind)) +
                     "  " + (e.wine == 0 ? std::string("the whole wine file") : "wine " + std::to_string(e.wine));
  if (!e.today.empty()) line += "  (today " + e.today + ")";
  return line;
}

// `step` must be the one worked out for this same entry; it holds the wine's state before and
// after it.
void write_entry_text(const ChangeEntry& e, const StoryStep& step, std::ostream& out) {
  out << entry_line(e) << "\n";
  if (e.kind == Kind::kDrink)
    out << "    " << bottles(e.bottles) << " drunk on " << e.drunk_on << (e.note.empty() ? "" : ": " + utf8(e.note))
        << "\n";
  else if (!e.note.empty()) out << "    " << utf8(e.note) << "\n";
  if (e.kind == Kind::kUndelete)
    out << "    brought back from wine " << e.from_wine << ", deleted by #" << e.refers << "\n";
  if (e.kind == Kind::kRevert) out << "    put back as it stood before #" << e.refers << "\n";
  // An entry for the whole wine file has no single wine to compare.
  if (e.wine == 0) return;
  // Present on one side only means the wine was made or deleted, and its name is enough. Present
  // on both sides, the changed fields are listed; on neither, nothing more is written.
  if (!step.before.present && step.after.present) {
    out << "    new wine: " << wine_name(step.after) << "\n";
  } else if (step.before.present && !step.after.present) {
    out << "    deleted: " << wine_name(step.before) << "\n";
  } else if (step.before.present) {
    for (const FieldChange& c : field_changes(step.before, step.after))
      out << "    " << kColumnNames[c.field] << ": " << quoted(c.before) << " \u2192 " << quoted(c.after) << "\n";
  }
}

std::string json_text(const std::string& stored) { return json_string(utf8(stored)); }

// Writes one object without a line end or comma after it; the caller sets the separators between
// entries.
void write_entry_json(const ChangeEntry& e, const StoryStep& step, std::ostream& out) {
  out << "  {\"sequence\": " << e.sequence << ", \"time\": \"" << utc_time(e.clock)
      << "\", \"today\": " << (e.today.empty() ? "null" : json_string(e.today))
      << ", \"program\": " << json_string(std::string(program_name(e.program)))
      << ", \"command\": " << json_string(e.command) << ", \"kind\": " << json_string(std::string(kind_name(e.kind)))
      << ", \"wine\": " << (e.wine == 0 ? "null" : std::to_string(e.wine));
  if (e.kind == Kind::kDrink) out << ", \"bottles\": " << e.bottles << ", \"drunk_on\": " << json_string(e.drunk_on);
  out << ", \"note\": " << (e.note.empty() ? "null" : json_text(e.note));
  if (e.kind == Kind::kUndelete) out << ", \"from_wine\": " << e.from_wine;
  if (e.refers != 0) out << ", \"refers\": " << e.refers;
  // For an entry of the whole file both values are false and the list of changes stays empty.
  out << ", \"wine_before\": " << (e.wine != 0 && step.before.present ? "true" : "false")
      << ", \"wine_after\": " << (e.wine != 0 && step.after.present ? "true" : "false") << ", \"changes\": [";
  if (e.wine != 0) {
    // An absent side is replaced by an empty state, so that field_changes has two states to
    // compare. Its values are then written as null, which keeps "no wine" apart from "a blank
    // field".
    const WineState empty;
    const WineState& before = step.before.present ? step.before : empty;
    const WineState& after = step.after.present ? step.after : empty;
    bool first = true;
    for (const FieldChange& c : field_changes(before, after)) {
      out << (first ? "" : ", ") << "{\"field\": " << json_string(std::string(kColumnNames[c.field]))
          << ", \"before\": " << (step.before.present ? json_text(c.before) : "null")
          << ", \"after\": " << (step.after.present ? json_text(c.after) : "null") << "}";
      first = false;
    }
  }
  out << "]}";
}

// One tasting, for a wine's story: "12/24/26  scores 4 5 6 5  long finish / deep colour".
std::string tasting_line(const WineState& state) {
  const WineRecord w = wine_of(state, 0);
  std::string line = shown_field(w[field::kTastingDate]);
  if (line.empty()) line = "(no date)";
  std::string scores;
  for (int f = field::kFirstScore; f <= field::kLastScore; ++f) {
    const std::string s = shown_field(w[f]);
    // A missing score keeps its place as "-", so "4 - 6 5" still shows that the second one is
    // lacking.
    scores += " " + (s.empty() ? std::string("-") : s);
  }
  line += "  scores" + scores;
  std::string comments;
  for (int f = field::kComment1; f <= field::kComment3; ++f) {
    const std::string c = shown_field(w[f]);
    if (c.empty()) continue;
    if (!comments.empty()) comments += " / ";
    comments += utf8(c);
  }
  if (!comments.empty()) line += "  " + comments;
  return line;
}

bool tasted(const WineState& state) {
  const WineRecord w = wine_of(state, 0);
  // Relies on the tasting's fields having consecutive numbers from the date to the last score. The
  // colour code lies outside that range and does not make a wine tasted.
  for (int f = field::kTastingDate; f <= field::kLastScore; ++f)
    if (!shown_field(w[f]).empty()) return true;
  return false;
}

// The day `stored` (MM/DD/YY) begins, local time, as seconds since 1970.
std::int64_t day_start(const std::string& stored) {
  // Reads fixed positions without checking them, so the text must come from stored_day.
  std::tm t{};
  t.tm_mon = std::stoi(stored.substr(0, 2)) - 1;
  t.tm_mday = std::stoi(stored.substr(3, 2));
  const int yy = std::stoi(stored.substr(6, 2));
  // tm_year counts from 1900: "26" becomes 2026 and then 126, "85" becomes 1985 and then 85.
  t.tm_year = (yy < 30 ? 2000 + yy : 1900 + yy) - 1900;
  // -1 leaves it to mktime whether daylight saving time applies on that day; with 0, a day in
  // summer would begin an hour off where it does.
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

int prune(const SetPath& path, const std::string& date, Disk& disk, std::ostream& out, std::ostream& err) {
  const std::string day = stored_day(date);
  if (day.empty())
    throw HistoryUsageError("--prune-before takes a day as MM/DD/YY or YYYY-MM-DD, not \"" + date + "\"");
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kWriting);
  tell_recovery(disk, path, err, true);
  // The limit is the first second of the day, local time. For 01/15/26 an entry of the 14th at
  // 23:59 is dropped, and one of the 15th at 00:00 stays.
  const PruneResult r = prune_history(disk, path.directory, path.base_name, day_start(day));
  const std::string& base = path.base_name;
  if (r.dropped == 0 && r.damaged_bytes_dropped == 0) {
    out << base << ": no entry of the history is older than " << day << "; nothing was changed\n";
    return kExitOk;
  }
  out << base << ": " << r.dropped << (r.dropped == 1 ? " entry" : " entries") << " older than " << day << " dropped, "
      << r.kept << " kept; the history is " << grouped_digits(r.bytes_after) << " bytes (it was "
      << grouped_digits(r.bytes_before) << ")\n";
  if (r.damaged_bytes_dropped > 0)
    out << base << ": " << grouped_digits(r.damaged_bytes_dropped) << " damaged bytes dropped with them\n";
  // The change stands although a later step failed, so the result has been told on out all the
  // same; err and the exit code show the trouble.
  if (!r.failed_after_commit.empty()) {
    err << "winefile: " << base << ": the history is pruned; " << r.failed_after_commit << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

int show_history(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Options o = parse(args, 1, {"--format", "--prune-before"}, {});
  if (o.help) {
    out << "Usage: winefile history DIR/BASE [N] [--format text|json]\n"
           "       winefile history DIR/BASE --prune-before DATE\n"
           "See \"winefile --help\".\n";
    return kExitOk;
  }
  if (o.positional.empty()) throw HistoryUsageError("history needs DIR/BASE");
  if (o.positional.size() > 2) throw HistoryUsageError("too many arguments for history: " + o.positional[2]);
  const SetPath path = checked_set_path<HistoryUsageError>(o.positional[0]);
  // Pruning writes, so it branches off before the lock for reading is taken and takes its own for
  // writing.
  if (const std::string* date = o.value("--prune-before")) {
    if (o.positional.size() > 1 || o.value("--format"))
      throw HistoryUsageError("--prune-before goes with DIR/BASE alone");
    return prune(path, *date, disk, out, err);
  }
  // 0 stands for every wine, which is free for this use because a typed number must be at least 1.
  const int only = o.positional.size() > 1 ? whole_number(o.positional[1], "history N", 1, kMaxWineNumber) : 0;
  bool json = false;
  if (const std::string* f = o.value("--format")) {
    if (*f != "text" && *f != "json")
      throw HistoryUsageError("history --format takes text or json, not \"" + *f + "\"");
    json = *f == "json";
  }

  const SetLock lock(disk, path.directory, path.base_name, SetUse::kReading);
  tell_recovery(disk, path, err, false);
  WineFileSet files(disk, path.directory, path.base_name);
  if (!disk.exists(path.directory, files.file_name(".WNA")))
    throw DiskError("there is no wine file " + path.base_name + " in " + path.directory);
  const ParsedHistory h = read_history(disk, path.directory, path.base_name);
  files.open();
  // The present state of each wine the history names, read once however many entries it has.
  // story_steps needs these states beside the entries.
  std::map<int, WineState> now;
  for (const ChangeEntry& e : h.entries)
    if (e.wine != 0 && !now.count(e.wine)) now[e.wine] = current_state(files, e.wine);
  files.close();
  // Worked out over the whole history even when one wine is asked for, so that steps[i] always
  // belongs to entries[i]; the choice is made only when writing.
  const std::vector<StoryStep> steps = story_steps(h.entries, now);
  // An undelete also belongs to the number the wine was deleted under: if wine 7 came back as wine
  // 12, the story of 7 shows where it went.
  const auto belongs = [&](const ChangeEntry& e) {
    return only == 0 || e.wine == only || (e.kind == Kind::kUndelete && e.from_wine == only);
  };

  // Told on err, so that JSON on out stays readable for a program.
  for (const HistoryDamage& d : h.damage)
    err << "winefile: " << path.base_name << ": the history " << history_file_name(files) << " is damaged at byte "
        << d.offset << " (" << grouped_digits(d.bytes) << " bytes passed over); \"winefile check\" tells more\n";
  if (json) {
    out << "[";
    bool first = true;
    // The index is tested and then lowered, so the loop runs from the last entry down to 0 and not
    // at all for an empty history; an unsigned index could not be tested for being below 0.
    for (std::size_t i = h.entries.size(); i-- > 0;) {
      if (!belongs(h.entries[i])) continue;
      out << (first ? "\n" : ",\n");
      write_entry_json(h.entries[i], steps[i], out);
      first = false;
    }
    // With no entry written this closes the list as "[]" on one line.
    out << (first ? "]\n" : "\n]\n");
    return kExitOk;
  }
  int shown = 0;
  // belongs gives true or false, which adds 1 or 0.
  for (const ChangeEntry& e : h.entries) shown += belongs(e);
  const std::string whose = only == 0 ? std::string() : " of wine " + std::to_string(only);
  if (shown == 0) {
    out << path.base_name << ": the history holds no change" << whose << "\n";
    return kExitOk;
  }
  out << path.base_name << ": " << shown << (shown == 1 ? " change" : " changes") << whose << ", newest first ("
      << history_file_name(files) << ", " << grouped_digits(h.size) << " bytes)\n";
  for (std::size_t i = h.entries.size(); i-- > 0;)
    if (belongs(h.entries[i])) write_entry_text(h.entries[i], steps[i], out);
  if (only == 0) return kExitOk;
  // Every tasting the wine ever had, oldest first.
  std::vector<WineState> tastings;
  // A tasting usually appears again and again, after one entry and before the next. Its stored
  // bytes serve as the key, so it is listed once, where it first appears.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < h.entries.size(); ++i) {
    if (!belongs(h.entries[i])) continue;
    for (const WineState* s : {&steps[i].before, &steps[i].after})
      if (s->present && tasted(*s) && seen.insert(s->tasting).second) tastings.push_back(*s);
  }
  out << "Tastings of wine " << only << ", oldest first:" << (tastings.empty() ? " none" : "") << "\n";
  for (const WineState& s : tastings) out << "  " << tasting_line(s) << "\n";
  return kExitOk;
}

std::string today_stored() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  char text[16];
  // The same form as stored_day returns, taken from the local date.
  std::strftime(text, sizeof text, "%m/%d/%y", &t);
  return text;
}

void show_wine(const WineRecord& wine, std::ostream& out) {
  for (int f = 1; f <= kColourCodeField; ++f) {
    // Blank fields are left out, so only what the wine really holds is shown.
    const std::string v = shown_field(wine[f]);
    if (!v.empty()) out << "  " << kColumnNames[f] << ": " << quoted(v) << "\n";
  }
}

// All arguments are checked before the lock is taken; whether the wine exists and has enough
// bottles is left to drink_wine, which refuses before it writes.
int drink(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Options o = parse(args, 1, {"--bottles", "--date", "--note"}, {});
  if (o.help) {
    out << "Usage: winefile drink DIR/BASE N [--bottles K] [--date MM/DD/YY] [--note TEXT]\n"
           "See \"winefile --help\".\n";
    return kExitOk;
  }
  if (o.positional.size() < 2) throw HistoryUsageError("drink needs DIR/BASE and a wine number");
  if (o.positional.size() > 2) throw HistoryUsageError("too many arguments for drink: " + o.positional[2]);
  const SetPath path = checked_set_path<HistoryUsageError>(o.positional[0]);
  DrinkRequest request;
  request.wine = whole_number(o.positional[1], "drink N", 1, kMaxWineNumber);
  if (const std::string* k = o.value("--bottles")) request.bottles = whole_number(*k, "--bottles", 1, 9999);
  // Today is the default, replaced below when --date is given.
  request.date = today_stored();
  if (const std::string* d = o.value("--date")) {
    request.date = stored_day(*d);
    if (request.date.empty())
      throw HistoryUsageError("--date takes a day as MM/DD/YY or YYYY-MM-DD, not \"" + *d + "\"");
  }
  if (const std::string* note = o.value("--note")) {
    bool converted = true;
    // The flag tells whether each character could be converted; a note that would lose one is
    // refused.
    request.note = cp437::from_utf8(*note, &converted);
    if (!converted) throw HistoryUsageError("the note holds characters that code page 437 does not have");
    // Measured after the conversion, where each character is one byte. An accented letter counts
    // once here, though it takes two bytes in UTF-8.
    if (request.note.size() > static_cast<std::size_t>(history::kMaxNoteLength))
      throw HistoryUsageError("the note is longer than " + std::to_string(history::kMaxNoteLength) + " characters");
  }
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kWriting);
  tell_recovery(disk, path, err, true);
  const DrinkResult r = drink_wine(disk, path.directory, path.base_name, request);
  out << path.base_name << ": wine " << request.wine << ", " << bottles(request.bottles) << " drunk on " << request.date
      << "; " << r.quantity_after << " left\n";
  if (!r.failed_after_commit.empty()) {
    err << "winefile: " << path.base_name << ": the bottles are taken off; " << r.failed_after_commit << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

int undelete(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Options o = parse(args, 1, {}, {"--dry-run"});
  if (o.help) {
    out << "Usage: winefile undelete DIR/BASE N [--dry-run]\nSee \"winefile --help\".\n";
    return kExitOk;
  }
  if (o.positional.size() < 2) throw HistoryUsageError("undelete needs DIR/BASE and a wine number");
  if (o.positional.size() > 2) throw HistoryUsageError("too many arguments for undelete: " + o.positional[2]);
  const SetPath path = checked_set_path<HistoryUsageError>(o.positional[0]);
  const int n = whole_number(o.positional[1], "undelete N", 1, kMaxWineNumber);
  const bool dry_run = o.flags.count("--dry-run") > 0;
  // A dry run writes nothing, so a lock for reading is enough, and recovery is told that this is
  // no writer.
  const SetLock lock(disk, path.directory, path.base_name, dry_run ? SetUse::kReading : SetUse::kWriting);
  tell_recovery(disk, path, err, !dry_run);
  const UndeleteResult r = undelete_wine(disk, path.directory, path.base_name, n, dry_run);
  const std::string& base = path.base_name;
  // The old number may have been given to another wine meanwhile, so the message tells where the
  // wine stands and why.
  const std::string where = r.number == n ? "as wine " + std::to_string(n)
                                          : "as wine " + std::to_string(r.number) + " (number " + std::to_string(n) +
                                                " is taken by another wine)";
  if (dry_run) {
    out << base << ": wine " << n << ", deleted by #" << r.deleted_by << ", would come back " << where << ":\n";
    show_wine(r.wine, out);
    out << base << ": nothing was written (--dry-run)\n";
    return kExitOk;
  }
  out << base << ": wine " << n << ", deleted by #" << r.deleted_by << ", is back " << where << "\n";
  if (!r.failed_after_commit.empty()) {
    err << "winefile: " << base << ": the wine is back; " << r.failed_after_commit << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

int revert(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  const Options o = parse(args, 1, {"--to"}, {"--dry-run"});
  if (o.help) {
    out << "Usage: winefile revert DIR/BASE N --to SEQ [--dry-run]\nSee \"winefile --help\".\n";
    return kExitOk;
  }
  if (o.positional.size() < 2) throw HistoryUsageError("revert needs DIR/BASE and a wine number");
  if (o.positional.size() > 2) throw HistoryUsageError("too many arguments for revert: " + o.positional[2]);
  const SetPath path = checked_set_path<HistoryUsageError>(o.positional[0]);
  const int n = whole_number(o.positional[1], "revert N", 1, kMaxWineNumber);
  const std::string* to = o.value("--to");
  if (!to) throw HistoryUsageError("revert needs --to SEQ, the entry of the history to go back before");
  std::string seq_text = *to;
  // The listing shows entries as "#3", so a number may be typed with that sign; one is taken off
  // before the digits are checked.
  if (seq_text.starts_with("#")) seq_text.erase(0, 1);
  const auto seq = static_cast<std::uint32_t>(whole_number(seq_text, "--to", 1, 999999999));
  const bool dry_run = o.flags.count("--dry-run") > 0;
  const SetLock lock(disk, path.directory, path.base_name, dry_run ? SetUse::kReading : SetUse::kWriting);
  tell_recovery(disk, path, err, !dry_run);
  const RevertResult r = revert_wine(disk, path.directory, path.base_name, n, seq, dry_run);
  const std::string& base = path.base_name;
  // Tested before the dry run, because without a difference revert_wine has written nothing in
  // either case.
  if (r.changes.empty()) {
    out << base << ": wine " << n << " stands as it stood before #" << seq << "; nothing was changed\n";
    return kExitOk;
  }
  out << base << ": wine " << n << (dry_run ? " would be put back" : " is put back") << " as it stood before #" << seq
      << (r.refiled ? ", filed again in the indexes" : "") << ":\n";
  // Each line goes from the wine as it stood until now to the wine as it is after the revert.
  for (const FieldChange& c : r.changes)
    out << "  " << kColumnNames[c.field] << ": " << quoted(c.before) << " \u2192 " << quoted(c.after) << "\n";
  if (dry_run) {
    out << base << ": the wine would be:\n";
    show_wine(r.wine, out);
    out << base << ": nothing was written (--dry-run)\n";
    return kExitOk;
  }
  if (!r.failed_after_commit.empty()) {
    err << "winefile: " << base << ": the wine is put back; " << r.failed_after_commit << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

// Indexed by month - 1, so the order must stay that of the calendar.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// "RED 3, WHITE 1": bottles by the stored value, most first, then by name.
std::string tally_text(const std::map<std::string, int>& tally) {
  std::vector<std::pair<std::string, int>> items(tally.begin(), tally.end());
  // The map delivers the names in order, and the stable sort keeps that order among equal counts:
  // RED 3, then ROSE 1 before WHITE 1.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string out;
  for (const auto& [name, count] : items) out += (out.empty() ? "" : ", ") + utf8(name) + " " + std::to_string(count);
  return out;
}

int report_drunk(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  // Starts at 2 because the command is two words, "report" and "drunk".
  const Options o = parse(args, 2, {"--year"}, {});
  if (o.help) {
    out << "Usage: winefile report drunk DIR/BASE [--year YYYY]\nSee \"winefile --help\".\n";
    return kExitOk;
  }
  if (o.positional.empty()) throw HistoryUsageError("report drunk needs DIR/BASE");
  if (o.positional.size() > 1) throw HistoryUsageError("too many arguments for report drunk: " + o.positional[1]);
  const SetPath path = checked_set_path<HistoryUsageError>(o.positional[0]);
  int year = 0;
  // The bounds are those of the years that two stored digits can mean here, 30 for 1930 up to 29
  // for 2029.
  if (const std::string* y = o.value("--year")) year = whole_number(*y, "--year", 1930, 2029);
  const SetLock lock(disk, path.directory, path.base_name, SetUse::kReading);
  tell_recovery(disk, path, err, false);
  // Serves only to form the file's name; the set is not opened, since the report is drawn from the
  // history alone.
  const WineFileSet files(disk, path.directory, path.base_name);
  if (!disk.exists(path.directory, files.file_name(".WNA")))
    throw DiskError("there is no wine file " + path.base_name + " in " + path.directory);
  const ParsedHistory h = read_history(disk, path.directory, path.base_name);

  // `entry` points into the parsed history, which has to stay unchanged as long as the list is
  // used.
  struct Drunk {
    int year, month;
    std::string day;
    const ChangeEntry* entry;
  };
  std::vector<Drunk> drunk;
  for (const ChangeEntry& e : h.entries) {
    // A drink without a valid day cannot be put under a month and is left out of the totals too.
    if (e.kind != Kind::kDrink || stored_day(e.drunk_on).empty()) continue;
    const int yy = std::stoi(e.drunk_on.substr(6, 2));
    const int y = yy < 30 ? 2000 + yy : 1900 + yy;
    if (year != 0 && y != year) continue;
    drunk.push_back({y, std::stoi(e.drunk_on.substr(0, 2)), e.drunk_on, &e});
  }
  std::stable_sort(drunk.begin(), drunk.end(), [](const Drunk& a, const Drunk& b) {
    // The year is compared as a number first, because as text "12/31/25" would come after
    // "01/01/26". Drinks of the same day keep the order of the history.
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
  });
  const std::string& base = path.base_name;
  const std::string when = year == 0 ? std::string() : " in " + std::to_string(year);
  if (drunk.empty()) {
    out << base << ": no bottle drunk" << when << " is in the history\n";
    return kExitOk;
  }
  out << base << ": bottles drunk" << when << ", by month\n";
  std::map<std::string, int> all_types, all_countries;
  int total = 0;
  // i is the first drink of a month and j ends one past its last. The list is sorted, so each
  // month is a single run, and the next round starts at j.
  for (std::size_t i = 0; i < drunk.size();) {
    std::size_t j = i;
    std::map<std::string, int> types, countries;
    int month_total = 0;
    for (; j < drunk.size() && drunk[j].year == drunk[i].year && drunk[j].month == drunk[i].month; ++j)
      month_total += drunk[j].entry->bottles;
    out << "\n" << kMonths[drunk[i].month - 1] << " " << drunk[i].year << ": " << bottles(month_total) << "\n";
    for (std::size_t k = i; k < j; ++k) {
      const ChangeEntry& e = *drunk[k].entry;
      // Type, country and name come from the image kept in the entry, so the report shows the wine
      // as it was when the bottle was drunk, even if it has been changed or deleted since. Without
      // an image a blank body is used, which leads to "(no type)" and "(no country)".
      WineState state;
      state.inventory = e.inventory.value_or(std::string(kInventoryBodySize, ' '));
      const WineRecord w = wine_of(state, e.wine);
      std::string type = shown_field(w[field::kType]), country = shown_field(w[field::kCountry]);
      if (type.empty()) type = "(no type)";
      if (country.empty()) country = "(no country)";
      types[type] += e.bottles;
      countries[country] += e.bottles;
      // The same bottles are added to the tallies of the month and to those of the whole report.
      all_types[type] += e.bottles;
      all_countries[country] += e.bottles;
      out << "  " << e.drunk_on << "  wine " << e.wine << "  " << bottles(e.bottles) << "  " << wine_name(state)
          << (e.note.empty() ? "" : " (" + utf8(e.note) + ")") << "\n";
    }
    out << "  by type: " << tally_text(types) << "\n  by country: " << tally_text(countries) << "\n";
    total += month_total;
    i = j;
  }
  out << "\nIn all: " << bottles(total) << "\n  by type: " << tally_text(all_types)
      << "\n  by country: " << tally_text(all_countries) << "\n";
  return kExitOk;
}

}  // namespace

// Returns the day as MM/DD/YY, or an empty string for anything that is not a day it accepts; it
// does not throw. "1/5/26", "01/05/2026" and "2026-01-05" all give "01/05/26".
std::string stored_day(const std::string& typed) {
  int month = 0, day = 0, year = 0;
  // At most four digits, so std::stoi cannot overflow; signs and blanks are turned away here too.
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 4 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  // This form needs exactly ten characters, with its zeros: "2026-1-5" falls through to the other
  // branch and is refused for having no slash.
  if (typed.size() == 10 && typed[4] == '-' && typed[7] == '-') {
    const std::string y = typed.substr(0, 4), m = typed.substr(5, 2), d = typed.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return "";
    year = std::stoi(y), month = std::stoi(m), day = std::stoi(d);
  } else {
    const auto a = typed.find('/');
    // Without a first slash the second search is skipped, because npos + 1 would wrap to 0 and
    // search from the start.
    const auto b = a == std::string::npos ? a : typed.find('/', a + 1);
    if (b == std::string::npos) return "";
    // A third slash ends up in the year and fails the test for digits.
    const std::string m = typed.substr(0, a), d = typed.substr(a + 1, b - a - 1), y = typed.substr(b + 1);
    if (!digits(m) || !digits(d) || !digits(y) || m.size() > 2 || d.size() > 2 || (y.size() != 2 && y.size() != 4))
      return "";
    month = std::stoi(m), day = std::stoi(d), year = std::stoi(y);
    // Two digits below 30 belong to the 2000s, the others to the 1900s: 29 is 2029, 30 is 1930.
    if (y.size() == 2) year = year < 30 ? 2000 + year : 1900 + year;
  }
  // Only two digits of the year are stored, so a year outside this span would be read back as
  // another: 1925 would become 2025. The month is checked here before it is used as an index
  // below.
  if (year < 1930 || year > 2029 || month < 1 || month > 12 || day < 1) return "";
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February stands with 29 days in the table, and this takes the last one away in common years:
  // 02/29/28 passes, 02/29/26 does not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return "";
  // Right for 0 to 99 only, which the checks above and the remainder by 100 ensure; 2005 gives
  // "05".
  const auto two = [](int v) {
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
  };
  return two(month) + "/" + two(day) + "/" + two(year % 100);
}

int run_history(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  // args[0] is read before anything is checked, so args must hold at least the command's name; the
  // same goes for the functions below.
  return guarded(args[0], err, [&] { return show_history(args, disk, out, err); });
}
int run_drink(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  return guarded(args[0], err, [&] { return drink(args, disk, out, err); });
}
int run_undelete(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  return guarded(args[0], err, [&] { return undelete(args, disk, out, err); });
}
int run_revert(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  return guarded(args[0], err, [&] { return revert(args, disk, out, err); });
}
int run_report_drunk(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err) {
  return guarded(args[0], err, [&] { return report_drunk(args, disk, out, err); });
}

}  // namespace corklore
