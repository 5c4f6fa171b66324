/*
 * Reads and writes the records and files of one wine file set, so that a change either stands
 * whole or can be rolled back. Opening resolves the names, rolls back a journal if asked, and
 * wraps four record files so that journalled writes save the old bytes first; committing syncs the
 * touched files before it finishes the journal. Inventory reads and writes share one record
 * buffer, with body_owner_ and fields_held_ telling whose bytes it holds and which fields are
 * current. A failed write bars the commit, and the change is then left to a rollback.
 */
#include "store/wine_file_set.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <stdexcept>

#include "base/letters.h"
#include "base/little_endian.h"
#include "store/control_file.h"
#include "store/journal.h"
#include "store/record_layout.h"
#include "store/set_files.h"
#include "store/stored_digits.h"

namespace corklore {

namespace {

constexpr int kIntegerRecordSize = 2;
// Zero characters, not zero bytes: read back, they give status 0 and links of 0.
const std::string kErasedHeader(kHeaderSize, '0');

void check_wine_number(int n) {
  if (n < 1 || n > kMaxWineNumber) throw std::out_of_range("wine number " + std::to_string(n) + " outside 1..9999");
}

// A stored field into a buffer that mostly has the room already (a walk reads wine after wine
// into the same record): no allocation, one copy.
void copy_field(std::string& to, const std::string& bytes, int f) {
  // The offset counts from the start of the record that holds field f, so bytes must be the buffer
  // of that field's own file, inventory or tasting.
  const auto width = static_cast<std::size_t>(kFieldWidth[f]);
  to.resize(width);
  std::memcpy(to.data(), bytes.data() + kFieldOffset[f], width);
}

// A value too long is refused before bytes is touched, not cut; a short one is padded with blanks,
// so the fields behind it keep their places. In a field of 5, "ab" is stored as "ab" and three
// blanks.
void put_field(std::string& bytes, int f, const std::string& value) {
  int width = kFieldWidth[f];
  if (static_cast<int>(value.size()) > width)
    throw std::length_error("field " + std::to_string(f) + " is longer than its " + std::to_string(width) +
                            " characters");
  bytes.replace(kFieldOffset[f], width, value + std::string(width - value.size(), ' '));
}

// Link 37 becomes "000037", whose last four characters are "0037". The range check comes first
// because a fifth digit would be lost without a sign.
std::string four_digits(int link) {
  if (link < 0 || link > kMaxWineNumber) throw std::out_of_range("link " + std::to_string(link) + " outside 0..9999");
  std::string text = "0000" + std::to_string(link);
  return text.substr(text.size() - 4);
}

// One status digit, then eight digits for each index: next and prev, four each. Index 1 thus
// starts at byte 1 and index 2 at byte 9, the places take_header reads from.
std::string header_of(const WineRecord& wine) {
  if (wine.status < 0 || wine.status > 9) throw std::out_of_range("status digit " + std::to_string(wine.status));
  std::string header(1, static_cast<char>('0' + wine.status));
  for (int k = 1; k <= kIndexCount; ++k) header += four_digits(wine.next[k]) + four_digits(wine.prev[k]);
  return header;
}

// Records count from 1 here and from 0 in RecordFile. The fill is a zero byte, so a record the
// file does not have yet reads as 0.
int read_integer(RecordFile& file, int record) {
  char bytes[kIntegerRecordSize];
  file.read(record - 1, bytes, '\0');
  return little_endian::read_int16({bytes, kIntegerRecordSize});
}

void write_integer(RecordFile& file, int record, int value) {
  if (value < INT16_MIN || value > INT16_MAX)
    throw std::out_of_range("value " + std::to_string(value) + " beyond 16 bits");
  file.write(record - 1, little_endian::int16_bytes(value));
}

}  // namespace

// A record file of the set whose writes go through the change's journal: the old bytes are
// saved before they are overwritten, and a failed write marks the change as never to commit.
class WineFileSet::GuardedFile : public RecordFile {
 public:
  // The name is the resolved one, as it is also the name the journal knows the file by. The
  // reference to the owner holds because the set owns its files.
  GuardedFile(WineFileSet& owner, std::string name, int record_size, std::unique_ptr<RecordFile> inner)
      : owner_(owner), name_(std::move(name)), record_size_(record_size), inner_(std::move(inner)) {}

  void read(std::int64_t index, std::span<char> out, char fill) override { inner_->read(index, out, fill); }
  void read_part(std::int64_t index, int record_size, int offset, std::span<char> out, char fill) override {
    inner_->read_part(index, record_size, offset, out, fill);
  }
  void prefetch(std::int64_t offset, std::int64_t length) override { inner_->prefetch(offset, length); }
  // The journal gets the place in bytes, not in records. If saving the old bytes fails, the write
  // below is not reached, and the change is marked as failed just as if the write had.
  void write(std::int64_t index, std::span<const char> bytes) override {
    try {
      if (owner_.journalled_)
        owner_.change().before_write(name_, *inner_, record_size_, index * record_size_,
                                     static_cast<std::int64_t>(bytes.size()));
      else owner_.unjournalled_writes_ = true;
      inner_->write(index, bytes);
    } catch (...) {
      owner_.change_failed_ = true;
      throw;
    }
  }
  std::int64_t record_count() override { return inner_->record_count(); }
  void sync() override { inner_->sync(); }
  std::int64_t size_in_bytes() override { return inner_->size_in_bytes(); }
  void truncate(std::int64_t bytes) override { inner_->truncate(bytes); }
  void hold_presence() override { inner_->hold_presence(); }
  void release_presence() override { inner_->release_presence(); }
  const std::string& name() const { return name_; }

 private:
  WineFileSet& owner_;
  std::string name_;
  int record_size_;
  std::unique_ptr<RecordFile> inner_;
};

struct WineFileSet::Files {
  std::unique_ptr<GuardedFile> inventory, tasting, heads, free_numbers;
  // What walks read of the inventory file, while it is known to say what the file says.
  std::unique_ptr<InventoryImage> image;
  // Made at the first walk that asks for it (start-up reads nothing of the inventory file);
  // once dropped, not made again until the record files are opened again.
  bool image_dropped = false;

  // The pointers are borrowed and last no longer than this Files.
  std::array<RecordFile*, 4> all() const { return {inventory.get(), tasting.get(), heads.get(), free_numbers.get()}; }
  void release_all() {
    for (RecordFile* file : all()) file->release_presence();
  }
};

void WineFileSet::hold_presence(Files& files) {
  for (RecordFile* file : files.all()) file->hold_presence();
}

// Only the outermost operation holds the files; nested ones just count. If the set is not open
// yet, open_record_files takes the hold when it opens them.
WineFileSet::Operation::Operation(WineFileSet& files) : files_(files) {
  if (files_.operations_ == 0 && files_.files_) files_.hold_presence(*files_.files_);
  ++files_.operations_;
}

// The set may have been closed while the operation ran, and then there is nothing to release.
WineFileSet::Operation::~Operation() {
  if (--files_.operations_ == 0 && files_.files_) files_.files_->release_all();
}

WineFileSet::WineFileSet(Disk& disk, std::string directory, std::string base_name)
    : disk_(disk),
      directory_(std::move(directory)),
      base_name_(std::move(base_name)),
      inventory_bytes_(kInventoryRecordSize, ' '),
      tasting_bytes_(kTastingRecordSize, ' ') {}

WineFileSet::~WineFileSet() {
  // Leaving without an error: what was written stands. Leaving by an error, or after a failed
  // write: the change is undone now if the disk allows, else by the next open.
  if (change_ && !change_failed_ && std::uncaught_exceptions() == 0) {
    // A destructor must not throw. After a failed commit change_ is still set, unless the change
    // stands, and the rollback below takes over.
    try {
      commit_change();
    } catch (...) {}
  }
  // The handles are closed before the rollback works on the same files.
  files_.reset();
  if (change_) {
    abandon_change();
    try {
      recover();
    } catch (...) {}
  }
}

bool WineFileSet::is_valid_base_name(const std::string& base_name) { return is_plain_file_name(base_name); }

// Resolved at the first need and kept. The reference ends with the next reset of resolved_, so
// anything needed beyond that has to be copied first, as recover does with the identity.
const ResolvedSet& WineFileSet::resolved() const {
  if (!resolved_) resolved_ = ResolvedSet::resolve(disk_, directory_, base_name_);
  return *resolved_;
}

std::string WineFileSet::file_name(const std::string& suffix) const {
  if (!is_valid_base_name(base_name_)) return base_name_ + suffix;
  if (const SetMember* member = resolved().member(suffix)) return member->file;
  // A file that was not there when the set was looked at is looked at when it is asked for.
  resolved_.reset();
  if (const SetMember* member = resolved().member(suffix)) return member->file;
  // A file that does not exist yet is named after the family, not the name the set was opened by:
  // for X leading to MYCELLAR, ".W7" gives MYCELLAR.W7.
  return resolved().identity() + suffix;
}

std::string WineFileSet::journal_name() const {
  // Named after the control file the set's name leads to, so that every name of one set
  // (a link inside the drive, another case) finds the same journal.
  if (!is_valid_base_name(base_name_)) return base_name_ + ".WJ";
  return resolved().journal_name();
}

// Takes a member's name or its file and gives the plain file to work on. A family name without a
// file is allowed, since it may be about to be made; a name outside the family throws, so a step
// cannot reach another set's files through here.
std::string WineFileSet::member_file(const std::string& name) const {
  if (!is_valid_base_name(base_name_)) throw DiskError("no wine file named \"" + base_name_ + "\"");
  if (!resolved().member_for(name)) resolved_.reset();  // a file that is new since: looked at now
  const std::optional<std::string> file = resolved().file_for(name);
  if (!file) throw DiskError(name + " is no file of the wine file " + base_name_);
  return *file;
}

WineFileSet::Files& WineFileSet::open_files() {
  if (!files_) throw DiskError("the wine file " + base_name_ + " is not open");
  return *files_;
}

void WineFileSet::open(Recovery recovery) {
  // A change still running is not committed here. Its journal stays on the disk, and the rollback
  // below undoes it if asked for.
  abandon_change();
  files_.reset();
  if (!is_valid_base_name(base_name_)) throw DiskError("no wine file named \"" + base_name_ + "\"");
  resolved_.reset();  // looked at afresh: every file of the set, every link among them
  resolved();
  // This comes before the control file is read and the record files are opened, so that both are
  // seen as restored.
  if (recovery == Recovery::kRollBack) recover();
  // The control file's first value proves the wine disk is in the drive.
  if (disk_.read_lines(directory_, file_name(".WNA")).empty())
    throw DiskError("the control file of " + base_name_ + " is empty");
  open_record_files();
}

void WineFileSet::reopen() {
  // A failure after the commit point leaves the change standing: the set is opened again all
  // the same, and then the failure is told.
  std::optional<ChangeStands> stands;
  try {
    // Any failure other than ChangeStands leaves from here, with the record files still open and
    // the change still pending.
    commit_change();
  } catch (const ChangeStands& e) { stands = e; }
  // Every change stands now, so the image of the inventory file says what it says, unless a
  // journal is rolled back.
  std::unique_ptr<InventoryImage> image = files_ && !files_->image_dropped ? std::move(files_->image) : nullptr;
  files_.reset();
  if (!is_valid_base_name(base_name_)) throw DiskError("no wine file named \"" + base_name_ + "\"");
  // A journal this set did not leave is not one to apply while the set is open: it came from
  // elsewhere, and the next change refuses to begin over it.
  if (own_journal_left_ && recover()) image.reset();
  // Handing the image over spares the next walk a pass over the whole inventory file. It is null
  // if it was dropped, was never made, or a rollback changed the file under it.
  open_record_files(std::move(image));
  if (stands) throw *stands;
}

// The four files are gathered in a local Files and become the set's only when all have opened. The
// callers have cleared files_ before, so a failure part way leaves the set closed, not half open.
void WineFileSet::open_record_files(std::unique_ptr<InventoryImage> image) {
  auto files = std::make_unique<Files>();
  auto guarded = [&](const std::string& suffix, int size) {
    const std::string name = file_name(suffix);
    auto file = std::make_unique<GuardedFile>(*this, name, size, disk_.open_record_file(directory_, name, size, true));
    resolved_->made(name);  // a record file that was missing is the set's from now on
    return file;
  };
  files->inventory = guarded(".W", kInventoryRecordSize);
  files->tasting = guarded(".WA", kTastingRecordSize);
  files->heads = guarded(".WPO", kIntegerRecordSize);
  files->free_numbers = guarded(".WAV", kIntegerRecordSize);
  // An operation that spans a reopen took its hold on the old handles; the new ones need their
  // own, which its end then releases.
  if (operations_ > 0) hold_presence(*files);
  files_ = std::move(files);
  // The version rises wherever the inventory may now read differently: here, at each inventory
  // write and when the image is dropped.
  ++inventory_version_;
  files_->image = std::move(image);
}

// Visits the wines in order from 1, leaving out records beyond kMaxWineNumber. The view given to
// visit lasts for that call only, as the next chunk overwrites it.
void WineFileSet::scan_inventory(const std::function<void(int n, std::string_view record)>& visit) {
  // A few hundred records at a time; a disk that fails meanwhile is a DiskError.
  constexpr int kChunk = 256;
  const Operation pass(*this);
  RecordFile& file = *open_files().inventory;
  const int records = static_cast<int>(std::min<std::int64_t>(file.record_count(), kMaxWineNumber));
  std::string chunk;
  for (int first = 1; first <= records; first += kChunk) {
    // The last chunk may be short: 600 records are read as 256, 256 and 88.
    const int count = std::min(kChunk, records - first + 1);
    chunk.resize(static_cast<std::size_t>(count) * kInventoryRecordSize);
    file.read(first - 1, chunk, ' ');
    for (int r = 0; r < count; ++r)
      visit(first + r,
            std::string_view(chunk).substr(static_cast<std::size_t>(r) * kInventoryRecordSize, kInventoryRecordSize));
  }
}

// The set must be open. The image is put in place only after the full pass, so a disk that fails
// midway leaves none rather than a partial one.
void WineFileSet::make_image() {
  const Operation pass(*this);  // the disk checked once for the whole pass
  auto image = std::make_unique<InventoryImage>();
  image->hold_records(static_cast<int>(std::min<std::int64_t>(files_->inventory->record_count(), kMaxWineNumber)));
  scan_inventory([&](int n, std::string_view record) { image->assign(n, record); });
  files_->image = std::move(image);
}

// Only a hint, so a closed set or a number out of range is passed over without an error. Bit f of
// fields asks for field f; the header is always included.
void WineFileSet::prefetch_wine(int n, std::uint32_t fields) const {
  if (!files_ || n < 1 || n > kMaxWineNumber) return;
  // Widened before multiplying, so the byte offset is worked out in 64 bits.
  const std::int64_t record = static_cast<std::int64_t>(n - 1) * kInventoryRecordSize;
  files_->inventory->prefetch(record, kHeaderSize);
  for (int f = 1; f <= kInventoryFields; ++f)
    if (fields & (1u << f)) files_->inventory->prefetch(record + kFieldOffset[f], kFieldWidth[f]);
}

// Null means the set is closed or the image was dropped, and the caller has to read the file
// instead. The pointer ends with a drop or when the files are closed. The first call may throw a
// DiskError, as it reads the file.
const InventoryImage* WineFileSet::image() {
  if (!files_) return nullptr;
  if (!files_->image && !files_->image_dropped) make_image();
  return files_->image.get();
}

void WineFileSet::drop_image() {
  if (!files_) return;
  files_->image.reset();
  files_->image_dropped = true;
  ++inventory_version_;
}

// If the commit throws, the files stay open and a change that failed stays pending.
void WineFileSet::close() {
  commit_change();
  files_.reset();
}

bool WineFileSet::is_open() const { return files_ != nullptr; }

// True means a journal was dealt with, even one that had written nothing; the two flags keep the
// cases apart for the take_ methods.
bool WineFileSet::recover() const {
  if (!is_valid_base_name(base_name_)) return false;
  const Rollback outcome = roll_back_journal(disk_, directory_, resolved());
  own_journal_left_ = false;
  if (outcome == Rollback::kNoJournal) return false;
  // The files it made are gone and those it removed are back: the set is looked at again.
  const std::string identity = resolved().identity();
  resolved_.reset();
  if (outcome == Rollback::kUndone) undone_ = true;
  if (outcome == Rollback::kNothingWritten) empty_journal_removed_ = true;
  // Whatever the broken change left half made beside the set goes with it.
  const std::vector<std::string> leftovers = set_temporary_names(disk_, directory_, identity);
  for (const std::string& name : leftovers) disk_.remove(directory_, name);
  // Syncing the directory makes the removals last; with nothing removed it is skipped.
  if (!leftovers.empty()) disk_.sync_directory(directory_);
  return true;
}

// Works without a journal, for temporary files that recover did not clear because it found none.
std::vector<std::string> WineFileSet::remove_leftovers() {
  if (!is_valid_base_name(base_name_)) return {};
  std::vector<std::string> removed = set_temporary_names(disk_, directory_, resolved().identity());
  for (const std::string& name : removed) disk_.remove(directory_, name);
  if (!removed.empty()) disk_.sync_directory(directory_);
  return removed;
}

// Begins the change at its first use, with the set's files as they stand at that moment. A failure
// mark from an earlier change is cleared only once the new journal exists.
Journal& WineFileSet::change() {
  if (!change_) {
    if (!is_valid_base_name(base_name_)) throw DiskError("no wine file named \"" + base_name_ + "\"");
    change_ = std::make_unique<Journal>(disk_, directory_, journal_name(), resolved().files());
    change_failed_ = false;
  }
  return *change_;
}

void WineFileSet::commit_change() {
  // Unjournalled writes have no journal to fall back on, so syncing is all a commit can do for
  // them. It happens even when no change is running.
  if (std::exchange(unjournalled_writes_, false) && files_)
    for (GuardedFile* file :
         {files_->inventory.get(), files_->tasting.get(), files_->heads.get(), files_->free_numbers.get()})
      file->sync();
  if (!change_) return;
  // change_ is kept, so that the next open or the destructor still finds the change and undoes it.
  if (change_failed_)
    throw DiskError("a write of this change to " + base_name_ + " failed; it is undone when the set is opened again");
  try {
    // The new bytes must be on the disk before the journal is finished, since after that the old
    // ones can no longer be brought back.
    if (files_)
      for (GuardedFile* file :
           {files_->inventory.get(), files_->tasting.get(), files_->heads.get(), files_->free_numbers.get()})
        if (change_->touches(file->name())) file->sync();
    change_->finish();
  } catch (const ChangeStands&) {
    change_.reset();  // past the commit point: the change stands
    throw;
  } catch (...) {
    // A failed sync leaves it unknown which bytes reached the disk, so a second commit is barred.
    change_failed_ = true;
    throw;
  }
  change_.reset();
}

// The note own_journal_left_ is what allows reopen to roll this journal back. Without a change
// nothing happens, and the files stay open.
void WineFileSet::abandon_change() {
  if (!change_) return;
  files_.reset();
  change_.reset();  // its journal stays on disk for the rollback
  change_failed_ = false;
  own_journal_left_ = true;
}

bool WineFileSet::take_undone_change() { return std::exchange(undone_, false); }

bool WineFileSet::take_empty_journal_removed() { return std::exchange(empty_journal_removed_, false); }

// The flag is returned rather than recover's result, which is also true for an empty journal. An
// undo done by an earlier open and not yet taken is reported too.
bool WineFileSet::undo_interrupted_change() {
  recover();
  return take_undone_change();
}

// The rollback comes first, as it clears temporary files itself when it finds a journal. The
// separate sweep is for a writer, and serves the case where there was none.
std::vector<std::string> WineFileSet::recover_for_tool(bool writer) {
  std::vector<std::string> notices;
  if (undo_interrupted_change()) notices.push_back("an interrupted change to " + base_name_ + " was undone");
  if (take_empty_journal_removed())
    notices.push_back(journal_name() + ", the journal of a change that had written nothing yet, was removed");
  if (writer)
    for (const std::string& name : remove_leftovers())
      notices.push_back(name + ", a temporary file left by a change cut short, was removed");
  return notices;
}

ControlSettings WineFileSet::read_control() const {
  if (!is_valid_base_name(base_name_)) throw DiskError("no wine file named \"" + base_name_ + "\"");
  return parse_control_lines(disk_.read_lines(directory_, file_name(".WNA")));
}

void WineFileSet::write_control(const ControlSettings& settings) {
  if (!is_valid_base_name(base_name_)) throw DiskError("no wine file named \"" + base_name_ + "\"");
  // Formatted before the file step begins, so settings that cannot be formatted leave the file and
  // the journal alone.
  const std::vector<std::string> lines = format_control_lines(settings);
  write_text_file(file_name(".WNA"), lines);
}

template <class Step>
void WineFileSet::file_step(Step step) {
  if (!is_valid_base_name(base_name_)) throw DiskError("no wine file named \"" + base_name_ + "\"");
  // Asked before change() is called, since that call sets change_. A step inside a running change
  // joins it and leaves the commit to whoever began it; a step on its own commits at once.
  const bool own_change = !change_;
  try {
    step(change());
  } catch (const ChangeRefused&) {
    // The journal refused to begin, so there is no change to mark as failed.
    if (!change_) throw;
    change_failed_ = true;
    throw;
  } catch (...) {
    change_failed_ = true;
    throw;
  }
  if (own_change) commit_change();
}

// File steps after this one join the change instead of each committing its own.
void WineFileSet::begin_change() { change(); }

void WineFileSet::write_text_file(const std::string& name, const std::vector<std::string>& lines) {
  file_step([&](Journal& journal) {
    const std::string file = member_file(name);
    // The old file is saved before it is overwritten, and the set learns of the new one only after
    // the write succeeded.
    journal.before_replace(file);
    disk_.write_lines(directory_, file, lines);
    resolved_->made(file);
  });
}

void WineFileSet::write_whole_file(const std::string& name, std::string_view bytes) {
  file_step([&](Journal& journal) {
    const std::string file = member_file(name);
    journal.before_replace(file);
    // This handle is not a GuardedFile, so the journal has to be told by the call above. With
    // records of one byte, record numbers are byte offsets.
    auto handle = disk_.open_record_file(directory_, file, 1, true);
    resolved_->made(file);
    if (!bytes.empty()) handle->write(0, std::span<const char>(bytes.data(), bytes.size()));
    // Cuts off what is left of a longer old file: 40 bytes written over 100 would otherwise keep
    // the last 60.
    handle->truncate(static_cast<std::int64_t>(bytes.size()));
    handle->sync();
  });
}

// Writes no content itself. With no change running, the note is committed at once, so it can serve
// a rollback only inside a change already begun.
void WineFileSet::note_made(const std::string& name) {
  file_step([&](Journal& journal) { journal.before_create(member_file(name)); });
}

void WineFileSet::remove_file(const std::string& name) {
  file_step([&](Journal& journal) {
    const std::string file = member_file(name);
    // Journalled before the removal, so that a rollback can bring the file back.
    journal.before_remove(file);
    disk_.remove(directory_, file);
    resolved_->removed(file);
  });
}

void WineFileSet::append_to_file(const std::string& name, std::string_view bytes) {
  file_step([&](Journal& journal) {
    // Asked before the file is opened, which may create it; afterwards a new file could not be
    // told from an old one, and the two are journalled differently.
    const bool existed = disk_.exists(directory_, name);
    if (!existed) journal.before_create(name);
    auto file = disk_.open_record_file(directory_, name, 1, true);
    const std::int64_t end = file->size_in_bytes();
    if (existed) journal.before_append(name, *file);
    if (!bytes.empty()) file->write(end, std::span<const char>(bytes.data(), bytes.size()));
    file->sync();
  });
}

// Everything is read into a local table first, so a failed read leaves heads as it was. Entry r
// lies at byte 2 * (r - 1), entry 3 at byte 4.
void WineFileSet::load_chain_heads(ChainHeads& heads) {
  std::array<char, kChainHeadRecords * kIntegerRecordSize> bytes;
  open_files().heads->read(0, bytes, '\0');
  ChainHeads loaded;
  const std::string_view table(bytes.data(), bytes.size());
  for (int r = 1; r <= kChainHeadRecords; ++r)
    loaded.entry[r] = little_endian::read_int16(table, static_cast<std::size_t>(kIntegerRecordSize * (r - 1)));
  // The count goes on from the old table's, so that whoever remembers it can tell the heads were
  // loaded again.
  loaded.changes = heads.changes + 1;
  heads = loaded;
}

void WineFileSet::set_chain_head(ChainHeads& heads, int entry, int value) {
  if (entry < 1 || entry > kChainHeadRecords) throw std::out_of_range("chain-head entry " + std::to_string(entry));
  // The file comes first: if the write fails or the value is beyond 16 bits, the table in memory
  // keeps its old value, and the cast below loses nothing.
  write_integer(*open_files().heads, entry, value);
  heads.entry[entry] = static_cast<std::int16_t>(value);
}

void WineFileSet::write_counters(const ChainHeads& heads) {
  RecordFile& file = *open_files().heads;
  write_integer(file, kWineCountEntry, heads.wine_count());
  write_integer(file, kHighestNumberEntry, heads.highest_number());
}

void WineFileSet::read_inventory(int n) {
  check_wine_number(n);
  open_files().inventory->read(n - 1, inventory_bytes_, ' ');
  ++inventory_reads_;
  body_owner_ = n;
  fields_held_ = kEveryField;
}

// Only the header bytes are replaced; the rest of the buffer still belongs to an earlier record.
// Clearing fields_held_ says so, and hold_field or hold_whole_record fetches the body when it is
// needed.
void WineFileSet::read_inventory_header(int n) {
  check_wine_number(n);
  open_files().inventory->read_part(n - 1, kInventoryRecordSize, 0,
                                    std::span<char>(inventory_bytes_.data(), kHeaderSize), ' ');
  ++inventory_reads_;
  body_owner_ = n;
  fields_held_ = 0;
}

// Makes field f in the buffer that of body_owner_. An assembled body has every field held, so it
// does not get as far as a read.
void WineFileSet::hold_field(int f) const {
  if (fields_held_ & (1u << f)) return;
  if (operations_ == 0) {
    // Outside an operation every access checks the disk: one read for the rest of the body.
    hold_whole_record();
    return;
  }
  if (!files_) throw DiskError("the wine file " + base_name_ + " is not open");
  files_->inventory->read_part(body_owner_ - 1, kInventoryRecordSize, kFieldOffset[f],
                               std::span<char>(inventory_bytes_.data() + kFieldOffset[f], kFieldWidth[f]), ' ');
  fields_held_ |= 1u << f;
}

// Reads from the end of the header on, so header bytes already in the buffer are kept.
void WineFileSet::hold_whole_record() const {
  if (fields_held_ == kEveryField) return;
  if (!files_) throw DiskError("the wine file " + base_name_ + " is not open");
  files_->inventory->read_part(
      body_owner_ - 1, kInventoryRecordSize, kHeaderSize,
      std::span<char>(inventory_bytes_.data() + kHeaderSize, kInventoryRecordSize - kHeaderSize), ' ');
  fields_held_ = kEveryField;
}

// Writes the buffer as it stands, so the caller must have made it whole first: write_header by
// holding the record, write_whole_wine by assembling it.
void WineFileSet::write_inventory(int n) {
  check_wine_number(n);
  Files& files = open_files();
  ++inventory_version_;
  try {
    files.inventory->write(n - 1, inventory_bytes_);
  } catch (...) {
    drop_image();  // the record may hold part of what was written
    throw;
  }
  // The image gets the same bytes as the file, so walks need no new pass after a write.
  if (files.image) files.image->assign(n, inventory_bytes_);
  ++inventory_writes_;
  body_owner_ = n;
}

// Fills the inventory fields only; the tasting fields of wine stay as they were until read_tasting
// is called.
void WineFileSet::read_wine(int n, WineRecord& wine) {
  read_inventory(n);
  take_header(wine);
  for (int f = 1; f <= kInventoryFields; ++f) copy_field(wine[f], inventory_bytes_, f);
  wine.number = n;
}

void WineFileSet::read_header(int n, WineRecord& wine) {
  read_inventory_header(n);
  take_header(wine);
}

// Index 2 has its next at byte 9 and its prev at byte 13. A blank record gives 0 throughout, as
// blanks read as no digits.
void WineFileSet::take_header(WineRecord& wine) const {
  std::string_view bytes = inventory_bytes_;
  wine.status = stored_digits_value(bytes.substr(0, 1));
  for (int k = 1; k <= kIndexCount; ++k) {
    wine.next[k] = stored_digits_value(bytes.substr(1 + 8 * (k - 1), 4));
    wine.prev[k] = stored_digits_value(bytes.substr(5 + 8 * (k - 1), 4));
  }
}

// The view points into the shared buffer, so it must be used or copied before another record is
// read or assembled.
std::string_view WineFileSet::stored_field(int f) const {
  if (f < 1 || f > kInventoryFields) throw std::out_of_range("inventory field " + std::to_string(f));
  hold_field(f);
  return std::string_view(inventory_bytes_).substr(kFieldOffset[f], kFieldWidth[f]);
}

void WineFileSet::write_header(int n, const WineRecord& wine) {
  // Built first, so a status or link out of range throws before the buffer is changed.
  std::string header = header_of(wine);
  // The header is written together with a body. An assembled body is taken as the new one for n;
  // any other body that is not n's is replaced by reading n, or n would get another wine's fields.
  if (body_owner_ != n && body_owner_ != kAssembledBody) read_inventory(n);
  hold_whole_record();
  inventory_bytes_.replace(0, kHeaderSize, header);
  write_inventory(n);
}

void WineFileSet::write_erased_header(int n) {
  WineRecord erased;
  // The values read are overwritten below; the read is there to make n the owner of the buffer.
  // Without it an assembled body left there would be written into n. The wine's fields stay on the
  // disk, and only its header is cleared.
  read_header(n, erased);
  erased.status = 0;
  erased.next.fill(0);
  erased.prev.fill(0);
  write_header(n, erased);
}

// Works on a copy, so a field that is too long leaves the buffer as it was. The header bytes are
// still the old ones, and the caller has to replace them before writing.
void WineFileSet::assemble_body(const WineRecord& wine) {
  std::string bytes = inventory_bytes_;
  for (int f = 1; f <= kInventoryFields; ++f) put_field(bytes, f, wine[f]);
  inventory_bytes_ = std::move(bytes);
  body_owner_ = kAssembledBody;
  fields_held_ = kEveryField;
}

void WineFileSet::read_tasting(int n, WineRecord& wine) {
  check_wine_number(n);
  open_files().tasting->read(n - 1, tasting_bytes_, ' ');
  ++tasting_reads_;
  for (int f = kInventoryFields + 1; f <= kColourCodeField; ++f) copy_field(wine[f], tasting_bytes_, f);
}

// Starts from the record last read, so bytes that belong to no field are carried over; a field too
// long leaves the buffer unchanged.
void WineFileSet::assemble_tasting(const WineRecord& wine) {
  std::string bytes = tasting_bytes_;
  for (int f = kInventoryFields + 1; f <= kColourCodeField; ++f) put_field(bytes, f, wine[f]);
  tasting_bytes_ = std::move(bytes);
}

void WineFileSet::write_whole_wine(int n, WineRecord& wine, bool erased_header) {
  check_wine_number(n);
  std::string header = erased_header ? kErasedHeader : header_of(wine);
  // This changes the caller's wine as well: its empty labelled fields hold the mark afterwards.
  mark_empty_fields(wine, 1, kLabelledFields);
  assemble_body(wine);
  assemble_tasting(wine);
  inventory_bytes_.replace(0, kHeaderSize, header);
  write_inventory(n);
  open_files().tasting->write(n - 1, tasting_bytes_);
  ++tasting_writes_;
}

// Record 1 of the stack holds the number of its top record, and the freed numbers follow from
// record 2. An empty stack with top 0 thus puts its first number in record 2, and a top of 5
// becomes 6.
void WineFileSet::push_freed_number(ChainHeads& heads, int n) {
  check_wine_number(n);
  RecordFile& stack = *open_files().free_numbers;
  heads.entry[kWineCountEntry] = static_cast<std::int16_t>(heads.wine_count() - 1);
  // The stack grows one record at a time: a top below the first entry, or beyond the records
  // the file holds, is damage (and would make the file grow by the whole gap).
  const int old_top = read_integer(stack, 1);
  const std::int64_t records = stack.record_count();
  if (old_top != 0 && (old_top < 2 || old_top > records || old_top >= INT16_MAX))
    throw DiskError("the free-number stack of " + base_name_ + " is damaged");
  const int top = old_top == 0 ? 2 : old_top + 1;
  write_integer(stack, 1, top);
  write_integer(stack, top, n);
  // Freeing the highest number lowers it by one: with 120 the highest, freeing 120 gives 119.
  // Freeing a lower number leaves it alone.
  if (n == heads.highest_number()) heads.entry[kHighestNumberEntry] = static_cast<std::int16_t>(n - 1);
  write_counters(heads);
}

// Makes the same test as push_freed_number without writing anything, and throws ChangeRefused
// instead of DiskError, so a change can be turned down before it begins.
void WineFileSet::check_free_number_stack() {
  RecordFile& stack = *open_files().free_numbers;
  const int top = read_integer(stack, 1);
  if (top != 0 && (top < 2 || top > stack.record_count() || top >= INT16_MAX))
    throw ChangeRefused("the free-number stack of " + base_name_ + " is damaged");
}

// Counted from 1, where record 1 is the top and not a freed number.
int WineFileSet::read_free_number_record(int r) { return read_integer(*open_files().free_numbers, r); }

void WineFileSet::write_free_number_record(int r, int value) { write_integer(*open_files().free_numbers, r, value); }

int WineFileSet::inventory_record_count() { return static_cast<int>(open_files().inventory->record_count()); }

// After a header read the rest of the record is fetched first, so the caller gets bytes of one
// wine only.
const std::string& WineFileSet::inventory_bytes() const {
  if (body_owner_ > 0) hold_whole_record();
  return inventory_bytes_;
}

// Only the first character is looked at, because a stored field comes back padded: a backslash
// followed by blanks is empty too.
std::string unmark_empty(const std::string& stored) {
  return !stored.empty() && stored[0] == '\\' ? std::string() : stored;
}

// Both ends of the range are included. Only a field of no length is marked; one that holds blanks
// is left as it is.
void mark_empty_fields(WineRecord& wine, int first, int last) {
  for (int f = first; f <= last; ++f)
    if (wine[f].empty()) wine[f] = "\\";
}

}  // namespace corklore
