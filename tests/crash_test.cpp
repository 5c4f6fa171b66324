// Every change cut at every one of its write points: by a power cut (whatever was not flushed
// is lost), a kill (everything written stays), or a failed call (EIO, ENOSPC: the program goes
// on to its recovery). Opened again as the program opens it, the set must be byte for byte the
// set before the change or the set after it, and the chain checker must find nothing.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "index/chain_check.h"
#include "index/chains.h"
#include "search/display_preparation.h"
#include "search/edit_cycle.h"
#include "search/record_view.h"
#include "search/search_session.h"
#include "print/printer_setup.h"
#include "shell/recovery.h"
#include "state/app_state.h"
#include "store/change_history.h"
#include "store/control_file.h"
#include "store/wine_file_set.h"
#include "testing/crash_disk.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"
#include "tools/create.h"
#include "tools/history_changes.h"
#include "tools/import.h"
#include "tools/rebuild.h"
#include "tools/set_copy.h"
#include "tools/supplement.h"

namespace corklore::test {
namespace {

constexpr const char* kDir = "/B";
constexpr const char* kBase = "CELLAR";
using Fault = CrashDisk::Fault;
using Snapshot = CrashDisk::Files;

constexpr const char* kBackupDir = "/BACKUP";

// The files of the set's directory, temporary ones included.
Snapshot set_files(const CrashDisk& disk) { return disk.files(kDir); }

// Every file of every directory, by directory.
std::map<std::string, Snapshot> whole_disk(const CrashDisk& disk) {
  std::map<std::string, Snapshot> out;
  for (const std::string& dir : disk.directories()) out[dir] = disk.files(dir);
  return out;
}

const char* const kAppellations[] = {"BORDEAUX", "BURGUNDY", "BAROLO", "CHABLIS", "CHIANTI", "RIOJA"};
const char* const kProducers[] = {"CHATEAU ANDRON", "DOMAINE VERNAY", "CONTI", "HILL CREST", "CASA NOVA"};
const char* const kTypes[] = {"RED", "WHITE", "ROSE"};
const char* const kCountries[] = {"FRANCE", "ITALY", "SPAIN", "USA"};

WineRecord nth_wine(int i) {
  WineRecord w = make_wine(kAppellations[i % 6], std::string(kProducers[(i / 2) % 5]) + " " + std::to_string(i % 7),
                           std::to_string(1980 + (i * 7) % 30), kTypes[i % 3], kCountries[(i / 3) % 4],
                           "REGION " + std::to_string(i % 4));
  w[field::kColourCode] = std::to_string(1 + i % 3);
  w[field::kComment1] = "wine number " + std::to_string(i + 1);
  return w;
}

// A set of `wines` wines, linked as the forms leave them, every file flushed.
void build_cellar(CrashDisk& disk, int wines) {
  disk.put_directory(kDir);
  ControlSettings control;
  control.title = "CELLAR";
  disk.write_lines(kDir, std::string(kBase) + ".WNA", format_control_lines(control));
  WineFileSet files(disk, kDir, kBase);
  files.open();
  ChainHeads heads;
  for (int e = 1; e <= kChainHeadRecords; ++e) files.set_chain_head(heads, e, 0);
  for (int i = 0; i < wines; ++i) {
    WineRecord w = nth_wine(i);
    const int n = i + 1;
    files.write_whole_wine(n, w, true);
    link_wine(files, heads, control, n, w);
    heads.entry[kWineCountEntry] = static_cast<std::int16_t>(n);
    heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(n);
    files.write_counters(heads);
  }
  files.close();
}

// CRKMAIN with the set open as start-up leaves it, and a wine on show in the record view.
struct Program {
  explicit Program(CrashDisk& disk) : state(console, disk, printer), session(state) {
    state.cellar.files = std::make_unique<WineFileSet>(disk, kDir, kBase);
    state.cellar.control = state.cellar.files->read_control();
    state.cellar.files->open();
    state.cellar.files->load_chain_heads(state.cellar.heads);
    state.cellar.drive_prefix = "B:";
    state.cellar.base_name = kBase;
  }
  void show(int n) {
    prepare_wine(*state.cellar.files, n, state.wine);
    read_prepared_tasting(*state.cellar.files, state.wine);
  }
  static bool told_undone(const Screen& screen, const std::string& base) {
    return screen.row_utf8(5).starts_with("An interrupted change to " + base + " was undone.  Press any key");
  }
  // Runs a change as the record view does; a disk error goes to the recovery, which opens
  // the set again (the disk prompt's key is the one the user presses).
  void change(const std::function<void()>& run) {
    try {
      // A key for a message the change may show on its way (a change that cannot begin, a
      // failure after the change stood).
      console.key(" ");
      run();
      console.drop_keys();
    } catch (const DiskError&) {
      console.drop_keys();
      // A key for the notice that the change was undone, where there is one to undo.
      console.key(" ");
      reopen_wine_file_set(state.console, state.cellar);
      const bool told = console.keys_left() == 0;
      console.drop_keys();
      EXPECT_EQ(told, told_undone(console.screen(), kBase));
      ChainHeads on_disk;
      state.cellar.files->load_chain_heads(on_disk);
      EXPECT_EQ(state.cellar.heads.entry, on_disk.entry) << "the chain heads in memory after the recovery";
    }
  }

  // Every line shown on rows 5, 22 and 23 while the program waited for a key.
  std::vector<std::string> told() const { return told_; }

  TestConsole console;
  RecordingPrinter printer;
  AppState state;
  SearchSession session;

 private:
  std::vector<std::string> told_;
  bool listening_ = [this] {
    console.on_wait = [this](const Screen& screen) {
      for (int row : {5, 22, 23}) {
        std::string line = screen.row_utf8(row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (!line.empty()) told_.push_back(line);
      }
    };
    return true;
  }();
};

void edit_and_save(Program& program, int n, const std::function<void(WineRecord&)>& edit) {
  program.show(n);
  program.change([&] {
    const KeyFields starting = key_fields_of(program.state.wine);
    edit(program.state.wine);
    save_edited_wine(program.session, starting);
  });
}

// The changes CRKMAIN makes, each on a program with the set open.
void save_refiled(Program& p) {
  edit_and_save(p, 5, [](WineRecord& w) { w[field::kProducer] = "ABBAYE"; });
}
void save_in_place(Program& p) {
  edit_and_save(p, 5, [](WineRecord& w) { w[field::kVendor] = "HARBOUR WINES"; });
}
void save_tasting(Program& p) {
  edit_and_save(p, 7, [](WineRecord& w) {
    w[field::kTastingDate] = "06/01/26";
    w[field::kComment1] = "deep colour, long finish";
    w[field::kFirstScore] = "4";
  });
}
void delete_wine(Program& p) {
  p.show(6);
  script(p.console, "D");
  p.change([&] { delete_current_wine(p.session); });
}
void set_up_printer(Program& p) {
  // As the setup screen does it: the flags asked, then the control file written.
  script(p.console, "YYN");
  p.change([&] { printer_setup(p.state.console, p.state.cellar); });
}

std::function<void(CrashDisk&)> in_program(void (*change)(Program&)) {
  return [change](CrashDisk& disk) {
    Program program(disk);
    change(program);
  };
}

std::string import_csv(int wines, int from) {
  std::string csv = "appellation,producer,vintage,type,country,region,comment1\n";
  for (int i = from; i < from + wines; ++i) {
    const WineRecord w = nth_wine(i);
    csv += std::string(kAppellations[i % 6]) + "," + w[field::kProducer] + "," + w[field::kVintage] + "," +
           w[field::kType] + "," + w[field::kCountry] + "," + w[field::kRegion] + ",imported " + std::to_string(i) +
           "\n";
  }
  return csv;
}

// A winefile command: a failed call ends it; the next command opens the set again.
void command(const std::function<void()>& run) {
  try {
    run();
  } catch (const DiskError&) {}
}

void import(CrashDisk& disk, const std::string& csv) {
  // The generated wines repeat, as duplicates do.
  command([&] { import_wines(disk, kDir, kBase, csv, {.allow_duplicates = true}); });
}

// Supplement sections 1..count and their index, flushed.
void add_sections(CrashDisk& disk, const std::string& dir, int count) {
  std::vector<std::string> index = {" " + std::to_string(count + 1) + " "};
  for (int k = 1; k <= count; ++k) {
    index.push_back("SECTION " + std::to_string(k));
    disk.write_lines(dir, std::string(kBase) + ".W" + std::to_string(k), {"text of section " + std::to_string(k), ""});
  }
  index.emplace_back("Return to the Main Menu");
  disk.write_lines(dir, std::string(kBase) + ".W0", index);
}

// A set of `wines` wines with `sections` sections in kDir, and a backup of `backup_wines`
// wines with `backup_sections` sections in kBackupDir (none when negative).
std::function<void(CrashDisk&)> cellar(int wines, int sections = 0, int backup_wines = -1, int backup_sections = 0) {
  return [=](CrashDisk& disk) {
    if (backup_wines >= 0) {
      CrashDisk backup;
      build_cellar(backup, backup_wines);
      add_sections(backup, kDir, backup_sections);
      disk.put_directory(kBackupDir, backup.files(kDir));
    }
    if (wines < 0) {
      disk.put_directory(kDir);
      return;
    }
    build_cellar(disk, wines);
    add_sections(disk, kDir, sections);
  };
}

void restore(CrashDisk& disk) {
  command([&] { copy_wine_file(disk, kBackupDir, kBase, kDir, kBase, true); });
}

const char* fault_name(Fault fault) {
  switch (fault) {
    case Fault::power_cut: return "power cut";
    case Fault::kill: return "kill";
    case Fault::eio: return "EIO";
    case Fault::enospc: return "ENOSPC";
  }
  return "?";
}

// winefile rebuild: a failed call ends the command; the next command opens the set again.
void rebuild(CrashDisk& disk) {
  try {
    rebuild_wine_file(disk, kDir, kBase);
  } catch (const DiskError&) {}
}

// A set written before the letter rule, and damaged: wine 1's producer CHâTEAU ANDRON 0, wine
// 5's appellation changed in place (out of order in its chain), a wine count three too many.
void damage_for_rebuild(Snapshot& files) {
  std::string& inventory = files.at(std::string(kBase) + ".W");
  inventory[kHeaderSize + 31 + 2] = '\x83';
  inventory.replace(4 * kInventoryRecordSize + kHeaderSize, 7, "CHAANTI");
  std::string& heads = files.at(std::string(kBase) + ".WPO");
  heads[2 * (kWineCountEntry - 1)] = static_cast<char>(heads[2 * (kWineCountEntry - 1)] + 3);
}

// One setup after another.
std::function<void(CrashDisk&)> then(std::function<void(CrashDisk&)> first, std::function<void(CrashDisk&)> next) {
  return [=](CrashDisk& disk) {
    first(disk);
    next(disk);
  };
}

// The changes made from the history.
void drink(CrashDisk& disk) {
  command(
      [&] { drink_wine(disk, kDir, kBase, {.wine = 5, .bottles = 2, .date = "12/20/26", .note = "with friends"}); });
}
void undelete(CrashDisk& disk) {
  command([&] { undelete_wine(disk, kDir, kBase, 6, false); });
}
void revert(CrashDisk& disk) {
  command([&] { revert_wine(disk, kDir, kBase, 5, 1, false); });
}
void prune(CrashDisk& disk) {
  command([&] { prune_history(disk, kDir, kBase, CrashDisk::kClockSeconds + 1); });
}

using history::Kind;

struct Operation {
  const char* name;
  std::function<void(CrashDisk&)> setup;  // the disk before the change
  std::function<void(CrashDisk&)> run;
  std::function<void(Snapshot&)> damage = nullptr;  // what the set holds beyond what the forms leave
  std::optional<Kind> entry = std::nullopt;         // the kind of the history entry the change adds
  friend void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }
};

const Operation kOperations[] = {
    {"save with re-filing (producer changed)", cellar(12), in_program(save_refiled), nullptr, Kind::kRefile},
    {"save without re-filing (vendor changed)", cellar(12), in_program(save_in_place), nullptr, Kind::kEdit},
    {"tasting save", cellar(12), in_program(save_tasting), nullptr, Kind::kEdit},
    {"delete", cellar(12), in_program(delete_wine), nullptr, Kind::kDelete},
    {"printer setup (control file)", cellar(12), in_program(set_up_printer)},
    {"winefile import of 300 wines into a new file", cellar(0),
     [](CrashDisk& disk) { import(disk, import_csv(300, 0)); }, nullptr, Kind::kImport},
    {"winefile import of 300 wines into a file of 50", cellar(50),
     [](CrashDisk& disk) { import(disk, import_csv(300, 50)); }, nullptr, Kind::kImport},
    {"winefile create", cellar(-1),
     [](CrashDisk& disk) { command([&] { create_wine_file(disk, kDir, kBase, {.title = "NEW CELLAR"}); }); }},
    {"winefile restore onto a set with more sections", cellar(20, 3, 8, 1), restore},
    {"winefile restore onto a set with fewer sections", cellar(8, 1, 20, 3), restore},
    {"winefile restore into an empty directory", cellar(-1, 0, 10, 2), restore},
    {"winefile info add", cellar(6, 2),
     [](CrashDisk& disk) {
       command([&] { add_supplement_section(disk, kDir, kBase, "TASTING NOTES", "A long finish.\nDeep colour.\n"); });
     }},
    {"winefile rebuild of a damaged set from before the letter rule", cellar(12), rebuild, damage_for_rebuild,
     Kind::kRebuild},
    {"winefile drink", cellar(12), drink, nullptr, Kind::kDrink},
    {"winefile undelete under its own number", then(cellar(12), in_program(delete_wine)), undelete, nullptr,
     Kind::kUndelete},
    {"winefile undelete under a new number",
     then(then(cellar(12), in_program(delete_wine)), [](CrashDisk& disk) { import(disk, import_csv(1, 40)); }),
     undelete, nullptr, Kind::kUndelete},
    {"winefile revert with re-filing", then(cellar(12), in_program(save_refiled)), revert, nullptr, Kind::kRevert},
    {"winefile history --prune-before", then(then(cellar(12), in_program(save_in_place)), in_program(save_tasting)),
     prune},
};

// The next program on the set: CRKMAIN's start-up or a winefile command, which undoes an
// interrupted change first.
void open_next(CrashDisk& disk) {
  WineFileSet again(disk, kDir, kBase);
  again.undo_interrupted_change();
  if (!disk.exists(kDir, std::string(kBase) + ".WNA")) return;
  again.read_control();
  again.open();
  again.close();
}

class CrashAtEveryWritePoint : public ::testing::TestWithParam<Operation> {};

TEST_P(CrashAtEveryWritePoint, LeavesTheSetAsItWasBeforeOrAfter) {
  const Operation& op = GetParam();
  CrashDisk clean;
  op.setup(clean);
  if (op.damage) {
    Snapshot damaged = set_files(clean);
    op.damage(damaged);
    clean.put_directory(kDir, damaged);
  }
  const auto before = whole_disk(clean);
  const bool set_before = clean.exists(kDir, std::string(kBase) + ".WNA");
  const std::string damage = set_before ? describe(check_wine_file(clean, kDir, kBase)) : "";

  auto whole = clean.clone();
  op.run(*whole);
  const long points = whole->points();
  const auto after = whole_disk(*whole);
  ASSERT_NE(before, after) << "the change changed nothing";
  ASSERT_TRUE(check_wine_file(*whole, kDir, kBase).empty());
  if (op.entry) {
    // The entry is part of the change: "after" holds it, so every cut below leaves both or neither.
    const ParsedHistory was = read_history(clean, kDir, kBase), is = read_history(*whole, kDir, kBase);
    ASSERT_GT(is.entries.size(), was.entries.size());
    EXPECT_EQ(is.entries.back().kind, *op.entry);
    EXPECT_TRUE(is.damage.empty());
  }
  whole->cut_power();  // after the end: everything the change wrote had reached the device
  EXPECT_EQ(whole_disk(*whole), after) << "a power cut after the change";
  std::cout << op.name << ": " << points << " write points\n";

  for (Fault fault : {Fault::power_cut, Fault::kill, Fault::eio, Fault::enospc}) {
    long undone = 0;
    for (long n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(fault_name(fault)) + " at write point " + std::to_string(n));
      auto disk = clean.clone();
      disk->arm(fault, n);
      try {
        op.run(*disk);
      } catch (const CrashDisk::Stopped&) {}
      if (disk->stopped()) {
        disk->restart();
      } else {
        // A failed call: the program's own recovery (or, for winefile, the command's end) has
        // undone the change already.
        const auto now = whole_disk(*disk);
        EXPECT_TRUE(now == before || now == after) << "before the set was opened again";
      }
      disk->disarm();

      open_next(*disk);  // the next start-up, or the next winefile command
      const auto now = whole_disk(*disk);
      const bool as_before = now == before, as_after = now == after;
      EXPECT_TRUE(as_before || as_after);
      undone += as_before;
      if (disk->exists(kDir, std::string(kBase) + ".WNA")) {
        // As before, the set holds the damage it held; as after, none.
        EXPECT_EQ(describe(check_wine_file(*disk, kDir, kBase)), as_before ? damage : "");
      }
      // The rollback flushed all it put back: a power cut now changes nothing. (A failed
      // directory flush at the very end may leave the journal to come back: then the next open
      // undoes the change again.)
      disk->cut_power();
      if (fault == Fault::eio || fault == Fault::enospc) {
        open_next(*disk);
        const auto later = whole_disk(*disk);
        EXPECT_TRUE(later == before || later == after) << "a power cut after the next open";
      } else {
        EXPECT_EQ(whole_disk(*disk), now) << "a power cut after the next open";
      }
      if (HasFailure()) return;
    }
    std::cout << "  " << fault_name(fault) << ": " << undone << " of " << points
              << " points left the set as before, the rest as after\n";
  }
}

// A delete over a free-number stack whose top lies beyond its file is refused before anything
// is written, in its own words, and the record view stays where it was: no data-disk prompt,
// no word of an undone change, no journal left.
TEST(DamagedSet, ADeleteOverADamagedFreeNumberStackIsRefusedBeforeAnythingIsWritten) {
  CrashDisk disk;
  build_cellar(disk, 12);
  {
    auto stack = disk.open_record_file(kDir, "CELLAR.WAV", 2, true);
    const char top[2] = {static_cast<char>(0xF4), 0x01};  // 500, in a file of no records
    stack->write(0, top);
    stack->sync();
  }
  const Snapshot before = set_files(disk);
  Program program(disk);
  program.show(6);
  script(program.console, "D");
  bool deleted = true;
  program.change([&] { deleted = delete_current_wine(program.session); });
  EXPECT_FALSE(deleted);
  EXPECT_EQ(
      program.console.screen().row_utf8(22).find("Nothing was deleted: the free-number stack of CELLAR is damaged."),
      std::string::npos)
      << "the message is cleared once a key is pressed";
  EXPECT_EQ(set_files(disk), before);
  EXPECT_EQ(program.state.cellar.heads.wine_count(), 12);
  EXPECT_EQ(disk.files(kDir).at("CELLAR.WAV").size(), 2u) << "the stack did not grow";
}

// The last write point of every change of CRKMAIN is the directory flush after its journal is
// removed: past the commit point. Failing there, the change stands on disk, and the program
// says so, never that it was undone.
TEST(LastStepFails, TheChangeStandsAndTheProgramSaysSo) {
  const struct {
    const char* name;
    void (*change)(Program&);
  } cases[] = {{"save", save_refiled},
               {"save in place", save_in_place},
               {"tasting", save_tasting},
               {"delete", delete_wine},
               {"printer setup", set_up_printer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashDisk clean;
    build_cellar(clean, 12);
    auto whole = clean.clone();
    in_program(c.change)(*whole);
    const long points = whole->points();
    const Snapshot after = set_files(*whole);

    auto disk = clean.clone();
    disk->arm(Fault::eio, points);
    std::vector<std::string> told;
    {
      Program program(*disk);
      c.change(program);
      told = program.told();
    }
    EXPECT_EQ(set_files(*disk), after);
    const std::string stands = "The change stands, but the directory could not be flushed: Input/output error.";
    EXPECT_NE(std::find(told.begin(), told.end(), stands), told.end()) << ::testing::PrintToString(told);
    for (const std::string& line : told) EXPECT_EQ(line.find("undone"), std::string::npos) << line;
    open_next(*disk);
    EXPECT_EQ(set_files(*disk), after) << "the next start-up finds nothing to undo";
  }
}

// The rollback itself cut short, at each of its own write points, after a power cut at each
// point of a re-filing save: opening once more finishes it, since putting old bytes back twice
// changes nothing.
TEST(CrashDuringRecovery, ARollbackCutShortIsFinishedByTheNextOpen) {
  const Operation& save = kOperations[0];
  CrashDisk clean;
  save.setup(clean);
  const Snapshot before = set_files(clean);
  CrashDisk whole;
  whole.put_directory(kDir, before);
  save.run(whole);
  const long points = whole.points();
  const Snapshot after = set_files(whole);

  auto open_again = [](CrashDisk& disk) {
    WineFileSet again(disk, kDir, kBase);
    again.open();
    again.close();
  };
  long pairs = 0;
  for (long n = 1; n <= points; ++n) {
    CrashDisk cut;
    cut.put_directory(kDir, before);
    cut.arm(Fault::power_cut, n);
    try {
      save.run(cut);
    } catch (const CrashDisk::Stopped&) {}
    cut.restart();
    const Snapshot left = set_files(cut);

    CrashDisk counting;
    counting.put_directory(kDir, left);
    const long start = counting.points();
    open_again(counting);
    const long recovery_points = counting.points() - start;
    for (long m = 1; m <= recovery_points; ++m) {
      SCOPED_TRACE("save cut at " + std::to_string(n) + ", its rollback at " + std::to_string(m));
      CrashDisk disk;
      disk.put_directory(kDir, left);
      disk.arm(Fault::power_cut, m);
      try {
        open_again(disk);
      } catch (const CrashDisk::Stopped&) {}
      disk.restart();
      open_again(disk);
      const Snapshot now = set_files(disk);
      EXPECT_TRUE(now == before || now == after);
      EXPECT_TRUE(check_wine_file(disk, kDir, kBase).empty());
      ++pairs;
      if (HasFailure()) return;
    }
  }
  std::cout << "rollbacks cut short: " << pairs << " pairs of write points\n";
}

INSTANTIATE_TEST_SUITE_P(Changes, CrashAtEveryWritePoint, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
}  // namespace corklore::test
