#pragma once
// The files of one wine file, named by a directory and a base name:
//   BASE.WNA control file (text)       BASE.W   inventory records (274 bytes)
//   BASE.WA  tasting records (227)     BASE.WPO chain heads (413 x 2 bytes)
//   BASE.WAV free-number stack (2)     BASE.W0  supplement index (text), BASE.W1.. sections
// All reading and writing of wines goes through the operations of this class.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "store/chain_heads.h"
#include "store/control_settings.h"
#include "store/inventory_image.h"
#include "store/record_layout.h"
#include "store/set_resolution.h"
#include "store/wine_record.h"

namespace corklore {

class Journal;
namespace test {
class WineFileSetProbe;
}

class WineFileSet {
 public:
  // `directory` is the drive's directory; `base_name` 1..8 characters (a name holding a path
  // separator or NUL, or "." / "..", is refused like a missing file when opened).
  WineFileSet(Disk& disk, std::string directory, std::string base_name);
  ~WineFileSet();
  WineFileSet(const WineFileSet&) = delete;
  WineFileSet& operator=(const WineFileSet&) = delete;

  const std::string& directory() const { return directory_; }
  const std::string& base_name() const { return base_name_; }
  // The on-disk name of one file of the set, e.g. file_name(".WPO") -> "CELLAR.WPO"
  // (matched case-insensitively against the directory): the plain file that holds it, which
  // may be the one a link of the set leads to, or the name the set would make it under.
  std::string file_name(const std::string& suffix) const;
  // The journal of the set's changes: named after the control file the set's name leads to
  // (through a link inside the drive), "CELLAR.WJ".
  std::string journal_name() const;
  // The set's files, resolved when the set is first looked at and again by each open:
  // SetLinkRefused (from here, and from every operation that needs the files) for a link of
  // the set that is not followed.
  const ResolvedSet& resolved() const;

  // One operation on the set: a walk, a save, a delete. While one lives, the data disk's
  // presence is checked once per record file, at its first access (a DiskError if the disk is
  // out), and again only where an access fails, instead of before every record read and write.
  // Operations nest; record files reopened meanwhile join the operation.
  //
  //   WineFileSet::Operation walk(files);
  //   for (...) files.read_wine(w, wine);
  class Operation {
   public:
    explicit Operation(WineFileSet& files);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    WineFileSet& files_;
  };

  // 1. Close everything; check the control file can be read (its first value); open the four
  //    record files (a missing record file is created empty). A change of this set still under
  //    way is one an error cut short: it is dropped and, like any change a journal shows was
  //    interrupted, rolled back before anything is read. Recovery::kNone reads the set as it
  //    is, a change half made included (the chain checker, beside a change under way).
  enum class Recovery { kRollBack, kNone };
  void open(Recovery recovery = Recovery::kRollBack);
  // 2. Close everything and open the four record files again. The change under way is
  //    committed first (every write flushed, then its journal removed), so a reopened set has
  //    every change on disk. A change that failed is rolled back; a journal this set did not
  //    leave is left alone (the next change refuses to begin over it). A failure after the
  //    commit point (ChangeStands) comes once the set is open again.
  void reopen();
  // Commits the change under way and closes every file.
  void close();
  bool is_open() const;

  // Changes. Every write from the first after an open, a reopen or a commit belongs to one
  // change, which a rollback journal beside the set (BASE.WJ) guards until the change is
  // committed: cut short anywhere, by a power cut, a kill or a failed write, the set comes back
  // as it was before the change the next time it is opened. A change that had a failed write
  // is never committed. write_control outside a change is a change of its own.
  //
  // A change that cannot begin (a file of the set write-protected, its journal not to be made
  // or one in the way) is ChangeRefused at its first write, before anything is written. A
  // failure after the commit point (the directory flush) is ChangeStands: the change stays.
  //
  // begin_change starts one now, so that a change of many steps (or files) is refused before
  // its first step rather than at its first write.
  void begin_change();
  void commit_change();
  bool change_under_way() const { return change_ != nullptr; }
  // True once after an open that undid an interrupted change:
  // the caller tells the user, and reloads the chain heads it holds.
  bool take_undone_change();
  // True once after an open that removed a journal under which nothing had been written yet
  // (its change had not begun to write): nothing of the set changed.
  bool take_empty_journal_removed();
  // Removes the program's own temporary files of the set (NAME.part, .NAME.new) that a
  // broken change left; returns their names. For writers holding the set.
  std::vector<std::string> remove_leftovers();
  // Rolls back the journal of an interrupted change, if there is one, before a tool works on
  // the set; true when a change was undone.
  bool undo_interrupted_change();
  // The same for a tool that holds the set's lock, and what it did in a line each, to tell the
  // user ("an interrupted change to CELLAR was undone"); a writer also removes the program's
  // temporary files of the set.
  std::vector<std::string> recover_for_tool(bool writer);

  // 3. Read the control file (lines 1..14). A file ending before line 11, or with numbers
  //    that cannot be read, is a DiskError. An interrupted change is not rolled back here (the
  //    set may not be locked yet): read it again after an open that undid a change.
  ControlSettings read_control() const;
  // 4. Write all 14 lines of the control file; the record files stay usable afterwards.
  void write_control(const ControlSettings& settings);

  // Other files of the set, by their names, changed as part of the change under way (or as a
  // change of their own outside one): a text file written whole (made when missing), a file
  // written whole with these bytes (made when missing), a file removed.
  void write_text_file(const std::string& name, const std::vector<std::string>& lines);
  void write_whole_file(const std::string& name, std::string_view bytes);
  void remove_file(const std::string& name);
  // Adds `bytes` at the end of the file `name` (made when missing), flushed; a rollback cuts
  // the file back to its old length (or removes it).
  void append_to_file(const std::string& name, std::string_view bytes);
  // The disk the set lives on, for readers of its other files.
  Disk& disk() const { return disk_; }
  // Names a file the change makes (absent now, or made empty just now to be locked), so that
  // a rollback removes it; record files opened after this are made by the change.
  void note_made(const std::string& name);

  // 5. Load records 1..413 of the chain-head file.
  void load_chain_heads(ChainHeads& heads);
  // 6. Set chain head (or any entry) `entry` to `value`, in the file and in the table.
  void set_chain_head(ChainHeads& heads, int entry, int value);
  // 7. Write entries 412 (number of wines) and 413 (highest wine number) to the file.
  void write_counters(const ChainHeads& heads);

  // 8. Read inventory record n: status, links, fields 1..19 at their full stored width.
  void read_wine(int n, WineRecord& wine);
  // 9. Read only the status and links of record n into `wine` (fields untouched).
  void read_header(int n, WineRecord& wine);
  // Field f (1..19) of the inventory record last read (8, 9), at its full stored width, as a
  // view into the bytes held; valid until the next read or write. After a header read (9)
  // the field is taken from the file when first asked for: within an operation alone, so a
  // walk that tests one field of each wine reads no more; outside one, with the rest of the
  // record.
  std::string_view stored_field(int f) const;
  // Every field of the record last read held at once (one read where a header read left
  // them out), for a wine about to be shown whole.
  void hold_whole_record() const;
  // 10. Write record n: the header built from wine.status and the links, followed by the
  //     241 body bytes last read (8, 9) or assembled (11, 14). If the bytes held were read
  //     from another record, record n's own body is read first, so no wine's fields ever
  //     land in another wine's record. Status 0..9 and links 0..9999, else out_of_range.
  void write_header(int n, const WineRecord& wine);
  // Record n gets the erased header (status 0, no links), as a delete leaves it; its fields stay
  // as they are on disk.
  void write_erased_header(int n);
  // 11. Assemble fields 1..19 of `wine` into the body bytes kept for write_header.
  void assemble_body(const WineRecord& wine);
  // 12. Read tasting record n into fields 20..42.
  void read_tasting(int n, WineRecord& wine);
  // 13. Assemble fields 20..42 into the tasting bytes kept for the next tasting write.
  void assemble_tasting(const WineRecord& wine);
  // 14. Write the whole wine at number n: every empty field 1..41 of `wine` becomes "\";
  //     the inventory record gets the erased header when `erased_header`, else the header
  //     of wine.status and its links; then the tasting record.
  void write_whole_wine(int n, WineRecord& wine, bool erased_header);
  // 15. Push freed number n: one wine fewer, n onto the free-number stack, the highest
  //     number lowered by one when n is the highest; counters written.
  void push_freed_number(ChainHeads& heads, int n);
  // Before a delete begins: a free-number stack whose top lies outside its file is damage the
  // delete would only grow; ChangeRefused, before anything is written.
  void check_free_number_stack();
  // Record r of the free-number file (1 holds the top entry's record number, 2.. the freed
  // numbers), read and written as one more change of the set; for tools that give freed
  // numbers out again or lay the stack anew.
  int read_free_number_record(int r);
  void write_free_number_record(int r, int value);

  // What walks read of each inventory record (status, next links, Appellation and Producer),
  // held in memory and in step with the file: made in one pass over the inventory file when
  // first asked for (a disk that fails meanwhile is a DiskError), kept across a reopen. None
  // while the set is closed, or after a write to the inventory file failed, until the record
  // files are opened again.
  const InventoryImage* image();
  // Every inventory record the file holds, in record order, each handed to `visit` with its
  // number and all 274 bytes (valid during the call only): one pass, a few hundred records
  // read at a time, as a walk that must look at every wine can afford. Counts as no record
  // read of operation 8 or 9.
  void scan_inventory(const std::function<void(int n, std::string_view record)>& visit);
  // Goes up at every write of the inventory file (one that failed too), every open and
  // reopen of the record files, and whenever the image is dropped: what was learnt from the
  // file's records at one value may no longer hold at another.
  unsigned long inventory_version() const { return inventory_version_; }
  // A hint that the header and fields `fields` (bit f for field f) of inventory record n are
  // about to be read; changes nothing.
  void prefetch_wine(int n, std::uint32_t fields) const;

  // Number of records in the inventory file (for tools adding wines after the last record).
  int inventory_record_count();

  // The raw 274 bytes of the last inventory record read or assembled: the stored header
  // and body, for checks that look at the bytes themselves.
  const std::string& inventory_bytes() const;

  // A base name that names files inside the drive's directory only: 1 or more characters,
  // no "/" or NUL, not "." or "..".
  static bool is_valid_base_name(const std::string& base_name);

 private:
  // Tests and benchmarks look at the counters and bytes below through it.
  friend class test::WineFileSetProbe;
  struct Files;
  class GuardedFile;
  friend class GuardedFile;
  Files& open_files();
  // With the image of the inventory file kept from before, or a new one made.
  void open_record_files(std::unique_ptr<InventoryImage> image = nullptr);
  void make_image();
  void drop_image();
  // Rolls back the set's journal, if there is one, and removes the temporary files of the
  // change it broke off; true when there was a journal.
  bool recover() const;
  // The change under way, begun if there is none.
  Journal& change();
  // Runs one step of the change on a file that is not a record file: a refusal before the
  // change began leaves no change; any other failure marks the change never to commit.
  template <class Step>
  void file_step(Step step);
  void abandon_change();
  std::unique_ptr<Journal> change_;
  bool change_failed_ = false;
  mutable bool own_journal_left_ = false;  // a change of this set's was dropped, its journal left
  mutable bool empty_journal_removed_ = false;
  bool journalled_ = true;
  bool unjournalled_writes_ = false;
  mutable bool undone_ = false;
  void hold_presence(Files& files);
  void read_inventory(int n);
  void read_inventory_header(int n);
  void take_header(WineRecord& wine) const;
  // The body bytes of the record last read, taken from the file where a header read left
  // them out: field f, or all of them.
  void hold_field(int f) const;
  void write_inventory(int n);
  // The plain file `name` stands for among the set's files; a DiskError for no file of the set.
  std::string member_file(const std::string& name) const;
  Disk& disk_;
  std::string directory_;
  std::string base_name_;
  mutable std::optional<ResolvedSet> resolved_;
  std::unique_ptr<Files> files_;
  mutable std::string inventory_bytes_;  // 274 bytes: header + the body kept for write_header
  // Which fields of body_owner_'s record inventory_bytes_ holds (bit f for field f).
  static constexpr std::uint32_t kEveryField = ((1u << (kInventoryFields + 1)) - 1) & ~1u;
  mutable std::uint32_t fields_held_ = kEveryField;
  std::string tasting_bytes_;  // 227 bytes
  // Whose body inventory_bytes_ holds: the wine number it was read from, or kAssembledBody
  // (not yet written anywhere). write_header never writes one wine's body into another's
  // record: a body read from another record is replaced by record n's own first.
  static constexpr int kAssembledBody = -1;
  int body_owner_ = 0;
  int operations_ = 0;  // Operations alive
  unsigned long inventory_version_ = 0;
  long inventory_reads_ = 0, tasting_reads_ = 0, inventory_writes_ = 0, tasting_writes_ = 0;
};

// Text of a stored field turned back for showing or editing: a leading "\" means empty.
std::string unmark_empty(const std::string& stored);

// Every empty field first..last of `wine` becomes the empty-field mark "\".
void mark_empty_fields(WineRecord& wine, int first, int last);

}  // namespace corklore
