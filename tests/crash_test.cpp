// Every change cut at every one of its write points: by a power cut (whatever was not flushed
// is lost), a kill (everything written stays), or a failed call (EIO, ENOSPC: the program goes
// on to its recovery). Opened again as the program opens it, the set must be byte for byte the
// set before the change or the set after it, and the chain checker must find nothing.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

#include "index/chain_check.h"
#include "index/chains.h"
#include "search/display_preparation.h"
#include "search/edit_cycle.h"
#include "search/record_view.h"
#include "search/search_session.h"
#include "shell/recovery.h"
#include "state/app_state.h"
#include "store/control_file.h"
#include "store/wine_file_set.h"
#include "testing/crash_disk.h"
#include "testing/key_script.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"
#include "tools/import.h"
#include "tools/rebuild.h"

namespace corklore::test {
namespace {

constexpr const char* kDir = "/B";
constexpr const char* kBase = "CELLAR";
using Fault = CrashDisk::Fault;
using Snapshot = CrashDisk::Files;

// The files of the directory, less the half-made copies a text-file replacement can leave
// (names beginning with a dot, which nothing reads).
Snapshot set_files(const CrashDisk& disk) {
  Snapshot out;
  for (const auto& [name, bytes] : disk.files(kDir))
    if (name[0] != '.') out[name] = bytes;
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
      run();
    } catch (const DiskError&) {
      // A key for the notice that the change was undone, where there is one to undo.
      console.key(" ");
      reopen_wine_file_set(state);
      const bool told = console.keys_left() == 0;
      console.drop_keys();
      EXPECT_EQ(told, told_undone(console.screen(), kBase));
      ChainHeads on_disk;
      state.cellar.files->load_chain_heads(on_disk);
      EXPECT_EQ(state.cellar.heads.entry, on_disk.entry) << "the chain heads in memory after the recovery";
    }
  }

  TestConsole console;
  RecordingPrinter printer;
  AppState state;
  SearchSession session;
};

void edit_and_save(CrashDisk& disk, int n, const std::function<void(WineRecord&)>& edit) {
  Program program(disk);
  program.show(n);
  program.change([&] {
    const KeyFields starting = key_fields_of(program.state.wine);
    edit(program.state.wine);
    save_edited_wine(program.session, starting);
  });
}

std::string import_csv(int wines, int from) {
  std::string csv = "appellation,producer,vintage,type,country,region,comment1\n";
  for (int i = from; i < from + wines; ++i) {
    const WineRecord w = nth_wine(i);
    csv += std::string(kAppellations[i % 6]) + "," + w[field::kProducer] + "," + w[field::kVintage] + "," +
           w[field::kType] + "," + w[field::kCountry] + "," + w[field::kRegion] + ",imported " + std::to_string(i) + "\n";
  }
  return csv;
}

// winefile import: a failed call ends the command; the next command opens the set again.
void import(CrashDisk& disk, const std::string& csv) {
  try {
    import_wines(disk, kDir, kBase, csv);
  } catch (const DiskError&) {
  }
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
  } catch (const DiskError&) {
  }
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

struct Operation {
  const char* name;
  int wines;  // in the set before the change
  std::function<void(CrashDisk&)> run;
  std::function<void(Snapshot&)> damage = nullptr;  // what the set holds beyond what the forms leave
  friend void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }
};

const Operation kOperations[] = {
    {"save with re-filing (producer changed)", 12,
     [](CrashDisk& disk) { edit_and_save(disk, 5, [](WineRecord& w) { w[field::kProducer] = "ABBAYE"; }); }},
    {"save without re-filing (vendor changed)", 12,
     [](CrashDisk& disk) { edit_and_save(disk, 5, [](WineRecord& w) { w[field::kVendor] = "HARBOUR WINES"; }); }},
    {"tasting save", 12,
     [](CrashDisk& disk) {
       edit_and_save(disk, 7, [](WineRecord& w) {
         w[field::kTastingDate] = "06/01/26";
         w[field::kComment1] = "deep colour, long finish";
         w[field::kFirstScore] = "4";
       });
     }},
    {"delete", 12,
     [](CrashDisk& disk) {
       Program program(disk);
       program.show(6);
       script(program.console, "D");
       program.change([&] { delete_current_wine(program.session); });
     }},
    {"printer setup (control file)", 12,
     [](CrashDisk& disk) {
       Program program(disk);
       program.change([&] {
         ControlSettings changed = program.state.cellar.control;
         changed.title = "MINE";  // a shorter control file
         changed.printer_flag = 'N';
         changed.line_feed_flag = 'N';
         program.state.cellar.files->write_control(changed);
         program.state.cellar.files->reopen();
       });
     }},
    {"winefile import of 300 wines into a new file", 0, [](CrashDisk& disk) { import(disk, import_csv(300, 0)); }},
    {"winefile import of 300 wines into a file of 50", 50, [](CrashDisk& disk) { import(disk, import_csv(300, 50)); }},
    {"winefile rebuild of a damaged set from before the letter rule", 12, rebuild, damage_for_rebuild},
};

class CrashAtEveryWritePoint : public ::testing::TestWithParam<Operation> {};

TEST_P(CrashAtEveryWritePoint, LeavesTheSetAsItWasBeforeOrAfter) {
  const Operation& op = GetParam();
  CrashDisk clean;
  build_cellar(clean, op.wines);
  Snapshot before = set_files(clean);
  if (op.damage) op.damage(before);
  CrashDisk damaged;
  damaged.put_directory(kDir, before);
  const std::string damage = describe(check_wine_file(damaged, kDir, kBase));

  CrashDisk whole;
  whole.put_directory(kDir, before);
  op.run(whole);
  const long points = whole.points();
  const Snapshot after = set_files(whole);
  ASSERT_NE(before, after) << "the change changed nothing";
  ASSERT_TRUE(check_wine_file(whole, kDir, kBase).empty());
  std::cout << op.name << ": " << points << " write points\n";

  for (Fault fault : {Fault::power_cut, Fault::kill, Fault::eio, Fault::enospc}) {
    long undone = 0;
    for (long n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(fault_name(fault)) + " at write point " + std::to_string(n));
      CrashDisk disk;
      disk.put_directory(kDir, before);
      disk.arm(fault, n);
      try {
        op.run(disk);
      } catch (const CrashDisk::Stopped&) {
      }
      if (disk.stopped()) {
        disk.restart();
      } else {
        // A failed call: the program's own recovery (or, for winefile, the command's end) has
        // undone the change already.
        const Snapshot now = set_files(disk);
        EXPECT_TRUE(now == before || now == after) << "before the set was opened again";
      }
      disk.disarm();

      WineFileSet again(disk, kDir, kBase);  // the next start-up, or the next winefile command
      again.read_control();
      again.open();
      again.close();
      const Snapshot now = set_files(disk);
      const bool as_before = now == before, as_after = now == after;
      EXPECT_TRUE(as_before || as_after);
      undone += as_before;
      // As before, the set holds the damage it held; as after, none.
      EXPECT_EQ(describe(check_wine_file(disk, kDir, kBase)), as_before ? damage : "");
      if (HasFailure()) return;
    }
    std::cout << "  " << fault_name(fault) << ": " << undone << " of " << points
              << " points left the set as before, the rest as after\n";
  }
}

// A delete over a free-number stack whose top lies beyond its file: the stack is refused as
// damaged after the wine was erased and unlinked, and the recovery undoes the whole delete, so
// the menu's count and the disk agree.
TEST(DamagedSet, ADeleteOverADamagedFreeNumberStackIsUndoneWhole) {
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
  program.change([&] { delete_current_wine(program.session); });
  EXPECT_EQ(set_files(disk), before);
  EXPECT_EQ(program.state.cellar.heads.wine_count(), 12);
  EXPECT_EQ(disk.files(kDir).at("CELLAR.WAV").size(), 2u) << "the stack did not grow";
}

// The rollback itself cut short, at each of its own write points, after a power cut at each
// point of a re-filing save: opening once more finishes it, since putting old bytes back twice
// changes nothing.
TEST(CrashDuringRecovery, ARollbackCutShortIsFinishedByTheNextOpen) {
  const Operation& save = kOperations[0];
  CrashDisk clean;
  build_cellar(clean, save.wines);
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
    } catch (const CrashDisk::Stopped&) {
    }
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
      } catch (const CrashDisk::Stopped&) {
      }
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
