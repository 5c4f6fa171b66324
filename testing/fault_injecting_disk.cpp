/*
 * Passes disk calls on to an inner disk, but sends most of them first through State::step, which
 * counts the call and throws a DiskError when it is due to fail. A call failed there never reaches
 * the inner disk, so it changes nothing on it. The disk and the record files it opens share one
 * State, so arming, removal and the counts hold for them together. An exception from the inner
 * disk itself passes through and is not added to failures.
 */
#include "testing/fault_injecting_disk.h"

namespace corklore::test {

struct FaultInjectingDisk::State {
  // Indexed by the DiskOp's own value, so kDiskOpKinds must grow with the enum.
  std::array<long, kDiskOpKinds> count{};
  long total = 0;
  long failures = 0;
  bool removed = false;
  // Armed fault: fails the operation whose number (in all, or of one kind) equals `at`, or
  // every one from `at` on when `sticky`.
  long at = 0;
  bool sticky = false;
  std::optional<DiskOp> kind;

  // Counts one operation and throws if it is meant to fail.
  void step(DiskOp op) {
    // Both counters go up before the fault is looked at: a failed call uses up its number, and a
    // retry gets the next one.
    long& of_kind = count[static_cast<int>(op)];
    ++of_kind;
    ++total;
    bool hit = false;
    if (at > 0 && (!kind || *kind == op)) {
      // `at` is measured on the same counter that arm() took its base from: the kind's own when a
      // kind is set, otherwise the total.
      long number = kind ? of_kind : total;
      // With `at` 10, a sticky fault hits numbers 10, 11, 12 and on; a single one hits 10 alone.
      hit = sticky ? number >= at : number == at;
      if (hit && !sticky) at = 0;
    }
    // Tested after the armed fault, so calls made while the disk is removed still move the
    // counters and can use up a single fault.
    if (removed || hit) {
      ++failures;
      throw DiskError(removed ? "disk removed" : "injected disk fault");
    }
  }

  // There is one armed fault at a time: arming again replaces the earlier one, whatever its kind.
  void arm(long n, std::optional<DiskOp> k, bool from) {
    kind = k;
    sticky = from;
    long base = k ? count[static_cast<int>(*k)] : total;
    // Turns "nth from now" into an absolute number: after 7 operations, n = 3 gives 10, and the
    // calls numbered 8 and 9 go through. Zero or a negative n disarms, as step() ignores an `at`
    // of 0.
    at = n > 0 ? base + n : 0;
  }
};

namespace {

// Owns the inner record file and holds a share of the State, so a fault armed after the file was
// opened still reaches it.
class FaultInjectingRecordFile : public RecordFile {
 public:
  FaultInjectingRecordFile(std::unique_ptr<RecordFile> inner, std::shared_ptr<FaultInjectingDisk::State> state)
      : inner_(std::move(inner)), state_(std::move(state)) {}

  void read(std::int64_t index, std::span<char> out, char fill) override {
    state_->step(DiskOp::read);
    inner_->read(index, out, fill);
  }
  void write(std::int64_t index, std::span<const char> bytes) override {
    state_->step(DiskOp::write);
    inner_->write(index, bytes);
  }
  std::int64_t record_count() override {
    state_->step(DiskOp::count);
    return inner_->record_count();
  }
  void sync() override {
    state_->step(DiskOp::sync);
    inner_->sync();
  }
  std::int64_t size_in_bytes() override {
    state_->step(DiskOp::size);
    return inner_->size_in_bytes();
  }
  void truncate(std::int64_t bytes) override {
    state_->step(DiskOp::truncate);
    inner_->truncate(bytes);
  }

 private:
  std::unique_ptr<RecordFile> inner_;
  std::shared_ptr<FaultInjectingDisk::State> state_;
};

}  // namespace

FaultInjectingDisk::FaultInjectingDisk(Disk& inner) : inner_(inner), state_(std::make_shared<State>()) {}
FaultInjectingDisk::~FaultInjectingDisk() = default;

void FaultInjectingDisk::fail_nth(long n, std::optional<DiskOp> kind) { state_->arm(n, kind, false); }
void FaultInjectingDisk::fail_from(long n, std::optional<DiskOp> kind) { state_->arm(n, kind, true); }
// Leaves the counters and the removed flag alone; a removed disk goes on failing until
// set_removed(false).
void FaultInjectingDisk::clear_faults() { state_->at = 0; }
void FaultInjectingDisk::set_removed(bool removed) { state_->removed = removed; }
bool FaultInjectingDisk::removed() const { return state_->removed; }
long FaultInjectingDisk::operations() const { return state_->total; }
long FaultInjectingDisk::operations(DiskOp kind) const { return state_->count[static_cast<int>(kind)]; }
long FaultInjectingDisk::failures() const { return state_->failures; }

std::unique_ptr<RecordFile> FaultInjectingDisk::open_record_file(const std::string& dir, const std::string& name,
                                                                 int record_size, bool create) {
  state_->step(DiskOp::open);
  // step() has passed by now, so an open that fails by injection neither makes a file nor leaves a
  // wrapper behind.
  return std::make_unique<FaultInjectingRecordFile>(inner_.open_record_file(dir, name, record_size, create), state_);
}

std::vector<std::string> FaultInjectingDisk::read_lines(const std::string& dir, const std::string& name) {
  state_->step(DiskOp::read_text);
  return inner_.read_lines(dir, name);
}

void FaultInjectingDisk::write_lines(const std::string& dir, const std::string& name,
                                     const std::vector<std::string>& lines) {
  state_->step(DiskOp::write_text);
  inner_.write_lines(dir, name, lines);
}

std::vector<std::string> FaultInjectingDisk::list(const std::string& dir, const std::string& pattern) {
  state_->step(DiskOp::list);
  return inner_.list(dir, pattern);
}

bool FaultInjectingDisk::exists(const std::string& dir, const std::string& name) {
  state_->step(DiskOp::query);
  return inner_.exists(dir, name);
}

std::string FaultInjectingDisk::resolve_case(const std::string& dir, const std::string& name) {
  state_->step(DiskOp::query);
  return inner_.resolve_case(dir, name);
}

bool FaultInjectingDisk::remove(const std::string& dir, const std::string& name) {
  state_->step(DiskOp::remove);
  return inner_.remove(dir, name);
}

void FaultInjectingDisk::sync_directory(const std::string& dir) {
  state_->step(DiskOp::sync_dir);
  inner_.sync_directory(dir);
}

std::optional<FileStamp> FaultInjectingDisk::stamp(const std::string& dir, const std::string& name) {
  state_->step(DiskOp::query);
  return inner_.stamp(dir, name);
}

std::optional<SymbolicLink> FaultInjectingDisk::symbolic_link(const std::string& dir, const std::string& name) {
  state_->step(DiskOp::query);
  return inner_.symbolic_link(dir, name);
}

bool FaultInjectingDisk::writable(const std::string& dir, const std::string& name) {
  state_->step(DiskOp::query);
  return inner_.writable(dir, name);
}

void FaultInjectingDisk::rename(const std::string& dir, const std::string& from, const std::string& to) {
  state_->step(DiskOp::rename);
  inner_.rename(dir, from, to);
}

std::vector<LinkLeftOut> FaultInjectingDisk::links_left_out(const std::string& dir, const std::string& pattern) {
  // Checks the flag directly instead of calling step(), so an armed fault cannot hit here and
  // failures() does not grow.
  if (state_->removed) throw DiskError("disk removed");
  return inner_.links_left_out(dir, pattern);
}

std::unique_ptr<FileLock> FaultInjectingDisk::try_lock(const std::string& dir, const std::string& name, LockKind kind,
                                                       bool create) {
  if (state_->removed) throw DiskError("disk removed");
  // The inner disk's lock is handed out unwrapped: removing the disk later does not act on a lock
  // already held.
  return inner_.try_lock(dir, name, kind, create);
}

}  // namespace corklore::test
