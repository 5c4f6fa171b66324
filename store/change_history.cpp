/*
 * Turns the records of a wine before a change into history entries, appends them to the set's
 * history file and reads them back. A caller builds an entry with change_entry and the image
 * functions, and append_history numbers, stamps and encodes it and hands the bytes to the file
 * set. Reading runs through entry_at, which accepts an entry only when its lengths, checksum and
 * codes all agree; parse_history, the search past damage and the numbering of new entries rest on
 * that one test. encode_history_entry and entry_at must agree on the byte layout, so a change to
 * one needs the same change in the other.
 */
#include "store/change_history.h"

#include <algorithm>
#include <stdexcept>

#include "base/little_endian.h"
#include "store/journal.h"
#include "store/record_layout.h"

namespace corklore {

using namespace history;

namespace {

// The images are fields joined at their stored widths, so the sizes in the format must follow the
// record layout; a change of either stops the build here.
static_assert(kInventoryImageSize == kInventoryBodySize);
static_assert(kTastingImageSize == kTastingRecordSize);

// 56 bytes of head and 4 of trailing length: an entry with no texts and no images is 60 bytes.
constexpr int kMinEntrySize = kHeadSize + kTrailerSize;

// An empty date becomes eight blanks, which date_of turns back into an empty string. Only the
// width is checked, not that the characters form a date.
std::string date_bytes(const std::string& date) {
  if (date.empty()) return std::string(kDateWidth, ' ');
  if (date.size() != static_cast<std::size_t>(kDateWidth)) throw std::invalid_argument("a history date is MM/DD/YY");
  return date;
}

std::string date_of(std::string_view bytes) {
  std::string date(bytes);
  return date == std::string(kDateWidth, ' ') ? std::string() : date;
}

// Cuts a longer value and fills a shorter one with blanks, so that each field of an image starts
// at a fixed place.
std::string padded(const std::string& value, int f) {
  std::string out = value.substr(0, static_cast<std::size_t>(kFieldWidth[f]));
  out.resize(static_cast<std::size_t>(kFieldWidth[f]), ' ');
  return out;
}

// The entry at `at`, when a whole one begins there.
std::optional<ChangeEntry> entry_at(std::string_view bytes, std::size_t at) {
  // `at` must not lie beyond the end of `bytes`, since the subtraction is unsigned and would wrap
  // round.
  if (bytes.size() - at < static_cast<std::size_t>(kMinEntrySize)) return std::nullopt;
  if (bytes.substr(at, kMarker.size()) != kMarker) return std::nullopt;
  const std::uint64_t length = little_endian::read(bytes, at + kLengthOffset, 4);
  // The length is bounded before it is used to cut the entry out, so the reads below stay inside
  // `bytes`. The largest entry is 56 + 255 + 1000 + 241 + 227 + 4 = 1783 bytes.
  if (length < static_cast<std::uint64_t>(kMinEntrySize) || length > static_cast<std::uint64_t>(kMaxEntrySize) ||
      length > bytes.size() - at)
    return std::nullopt;
  const std::string_view e = bytes.substr(at, length);
  if (little_endian::read(e, length - kTrailerSize, 4) != length) return std::nullopt;
  // The checksum starts after its own field and runs through the trailing length. The leading
  // length lies outside it, but has just been compared with the trailing one.
  if (crc32(e.substr(kSequenceOffset)) != little_endian::read(e, kChecksumOffset, 4)) return std::nullopt;
  const int kind = static_cast<std::uint8_t>(e[kKindOffset]);
  const int program = static_cast<std::uint8_t>(e[kProgramOffset]);
  const auto parts = static_cast<std::uint8_t>(e[kPartsOffset]);
  // A kind, program or part bit unknown here is refused even under a good checksum, so the casts
  // to the enums below give named values.
  if (kind < 1 || kind > kKindCount || program < 1 || program > 2 || (parts & ~kKnownParts) != 0) return std::nullopt;
  const std::size_t command = static_cast<std::uint8_t>(e[kCommandLengthOffset]);
  const std::size_t note = little_endian::read(e, kNoteLengthOffset, 2);
  const std::size_t images =
      ((parts & kInventoryImage) ? kInventoryImageSize : 0) + ((parts & kTastingImage) ? kTastingImageSize : 0);
  // The parts must fill the entry exactly. A delete with a 6-letter command, no note and both
  // images is 56 + 6 + 0 + 468 + 4 = 534 bytes.
  if (kHeadSize + command + note + images + kTrailerSize != length) return std::nullopt;
  const int wine = static_cast<int>(little_endian::read(e, kWineOffset, 2));
  if (wine > kMaxWineNumber) return std::nullopt;

  ChangeEntry out;
  out.sequence = static_cast<std::uint32_t>(little_endian::read(e, kSequenceOffset, 4));
  out.clock = static_cast<std::int64_t>(little_endian::read(e, kClockOffset, 8));
  out.today = date_of(e.substr(kTodayOffset, kDateWidth));
  out.drunk_on = date_of(e.substr(kDrunkOnOffset, kDateWidth));
  out.kind = static_cast<Kind>(kind);
  out.program = static_cast<Program>(program);
  out.wine = wine;
  out.existed = (parts & kExisted) != 0;
  out.bottles = little_endian::read_int16(e, kBottlesOffset);
  out.from_wine = static_cast<int>(little_endian::read(e, kFromWineOffset, 2));
  out.refers = static_cast<std::uint32_t>(little_endian::read(e, kRefersOffset, 4));
  // The parts of varying size have no offsets of their own; each begins where the one before ends,
  // in the order the encoder wrote them.
  std::size_t p = kHeadSize;
  out.command = std::string(e.substr(p, command));
  p += command;
  out.note = std::string(e.substr(p, note));
  p += note;
  if (parts & kInventoryImage) {
    out.inventory = std::string(e.substr(p, kInventoryImageSize));
    p += kInventoryImageSize;
  }
  if (parts & kTastingImage) out.tasting = std::string(e.substr(p, kTastingImageSize));
  out.offset = static_cast<std::int64_t>(at);
  return out;
}

}  // namespace

// The other fields keep their defaults: no images, no note, and `existed` true, which a caller
// must clear for a wine that had no record.
ChangeEntry change_entry(Kind kind, Program program, std::string command, int wine) {
  ChangeEntry e;
  e.kind = kind;
  e.program = program;
  e.command = std::move(command);
  e.wine = wine;
  return e;
}

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::kEdit: return "edit";
    case Kind::kRefile: return "re-file";
    case Kind::kTastingReplaced: return "tasting replaced";
    case Kind::kDelete: return "delete";
    case Kind::kDrink: return "drink";
    case Kind::kImport: return "import";
    case Kind::kAdd: return "add";
    case Kind::kRebuild: return "rebuild";
    case Kind::kRestore: return "restore";
    case Kind::kRevert: return "revert";
    case Kind::kUndelete: return "undelete";
  }
  return "?";
}

std::string_view program_name(Program program) { return program == Program::kCrkmain ? "CRKMAIN" : "winefile"; }

std::string inventory_image(const WineRecord& wine) {
  std::string image;
  for (int f = 1; f <= kInventoryFields; ++f) image += padded(wine[f], f);
  return image;
}

std::string tasting_image(const WineRecord& wine) {
  std::string image;
  for (int f = kInventoryFields + 1; f <= kColourCodeField; ++f) image += padded(wine[f], f);
  return image;
}

// Takes the fields back by width in the order inventory_image joined them. The blanks at their
// ends stay, and the image must have its full size, or the later fields come out short or substr
// throws.
void apply_inventory_image(WineRecord& wine, std::string_view image) {
  std::size_t at = 0;
  for (int f = 1; f <= kInventoryFields; ++f) {
    wine[f] = std::string(image.substr(at, static_cast<std::size_t>(kFieldWidth[f])));
    at += static_cast<std::size_t>(kFieldWidth[f]);
  }
}

void apply_tasting_image(WineRecord& wine, std::string_view image) {
  std::size_t at = 0;
  for (int f = kInventoryFields + 1; f <= kColourCodeField; ++f) {
    wine[f] = std::string(image.substr(at, static_cast<std::size_t>(kFieldWidth[f])));
    at += static_cast<std::size_t>(kFieldWidth[f]);
  }
}

// Both reads fill the same WineRecord, so either image can be made from the result.
WineRecord read_stored_wine(WineFileSet& files, int n) {
  WineRecord wine;
  files.read_wine(n, wine);
  files.read_tasting(n, wine);
  return wine;
}

std::string history_header() {
  std::string header(kMagic);
  little_endian::append(header, 0, 4);
  little_endian::append(header, crc32(header), 4);
  return header;
}

std::string encode_history_entry(const ChangeEntry& entry) {
  // These limits are checked before any byte is built: the command's length is stored in one byte,
  // and entry_at would refuse a wrong image size or wine number when reading.
  if (entry.wine < 0 || entry.wine > kMaxWineNumber) throw std::invalid_argument("a history entry's wine number");
  if (entry.command.size() > static_cast<std::size_t>(kMaxCommandLength) ||
      entry.note.size() > static_cast<std::size_t>(kMaxNoteLength))
    throw std::invalid_argument("a history entry's command or note is too long");
  if ((entry.inventory && entry.inventory->size() != static_cast<std::size_t>(kInventoryImageSize)) ||
      (entry.tasting && entry.tasting->size() != static_cast<std::size_t>(kTastingImageSize)))
    throw std::invalid_argument("a history entry's image is not a record's size");
  std::string e(kMarker);
  little_endian::append(e, 0, 4);  // length, below
  little_endian::append(e, 0, 4);  // checksum, below
  little_endian::append(e, entry.sequence, 4);
  little_endian::append(e, static_cast<std::uint64_t>(entry.clock), 8);
  e += date_bytes(entry.today);
  e += date_bytes(entry.drunk_on);
  e += static_cast<char>(entry.kind);
  e += static_cast<char>(entry.program);
  little_endian::append(e, static_cast<std::uint64_t>(entry.wine), 2);
  std::uint8_t parts = entry.existed ? kExisted : 0;
  if (entry.inventory) parts |= kInventoryImage;
  if (entry.tasting) parts |= kTastingImage;
  e += static_cast<char>(parts);
  e += static_cast<char>(entry.command.size());
  little_endian::append(e, entry.note.size(), 2);
  e += little_endian::int16_bytes(entry.bottles);
  little_endian::append(e, static_cast<std::uint64_t>(entry.from_wine), 2);
  little_endian::append(e, entry.refers, 4);
  e += entry.command;
  e += entry.note;
  if (entry.inventory) e += *entry.inventory;
  if (entry.tasting) e += *entry.tasting;
  // The length counts the trailer before it is appended. The checksum comes last because it covers
  // the trailing length.
  const std::uint64_t length = e.size() + kTrailerSize;
  little_endian::append(e, length, 4);
  little_endian::write(e, kLengthOffset, length, 4);
  little_endian::write(e, kChecksumOffset, crc32(std::string_view(e).substr(kSequenceOffset)), 4);
  return e;
}

namespace {

// The first offset from `from` on where a whole entry begins, or the end.
std::size_t next_entry(std::string_view bytes, std::size_t from) {
  // The marker's bytes can also occur inside a text or a damaged entry, so each hit must pass
  // entry_at; a false one is stepped over by a single byte.
  for (std::size_t next = from;; ++next) {
    next = bytes.find(kMarker, next);
    if (next == std::string_view::npos) return bytes.size();
    if (entry_at(bytes, next)) return next;
  }
}

}  // namespace

ParsedHistory parse_history(std::string_view bytes) {
  ParsedHistory parsed;
  parsed.size = static_cast<std::int64_t>(bytes.size());
  // An empty file counts as a history without entries, not as one with a damaged header.
  if (bytes.empty()) return parsed;
  std::size_t at = history::kHeaderSize;
  if (bytes.size() < static_cast<std::size_t>(history::kHeaderSize) || bytes.substr(0, kMagic.size()) != kMagic ||
      crc32(bytes.substr(0, kHeaderChecksumOffset)) != little_endian::read(bytes, kHeaderChecksumOffset, 4)) {
    // Entries may still follow, even where the header is short: the first whole one.
    at = next_entry(bytes, 0);
    // When a whole entry stands at offset 0 nothing was passed over, and the damage is reported
    // with 0 bytes. When none is found, `at` is the file's end and the loop below does not run.
    parsed.damage.push_back({0, static_cast<std::int64_t>(at), at == 0 ? "it has no header" : "its header is damaged"});
  }
  while (at < bytes.size()) {
    if (auto entry = entry_at(bytes, at)) {
      // entry_at has already checked this length to be at least 60, so the loop moves forward.
      at += little_endian::read(bytes, at + kLengthOffset, 4);
      parsed.entries.push_back(std::move(*entry));
      continue;
    }
    // Damage: passed over up to the next marker that begins a whole entry.
    const std::size_t next = next_entry(bytes, at + 1);
    // Neighbouring damaged entries make one report. If the entry at 16 is damaged and the next
    // whole one begins at 116, the report is offset 16, 100 bytes.
    parsed.damage.push_back({static_cast<std::int64_t>(at), static_cast<std::int64_t>(next - at),
                             next == bytes.size() ? "an entry cut short or damaged" : "a damaged entry"});
    at = next;
  }
  return parsed;
}

std::string history_file_name(const WineFileSet& files) { return files.file_name(std::string(kSuffix)); }

namespace {

std::string file_bytes(Disk& disk, const std::string& directory, const std::string& name, std::int64_t from,
                       std::int64_t count) {
  auto handle = disk.open_record_file(directory, name, 1, false);
  std::string bytes(static_cast<std::size_t>(count), '\0');
  if (count > 0) handle->read(from, bytes, '\0');
  return bytes;
}

}  // namespace

ParsedHistory read_history(Disk& disk, const std::string& directory, const std::string& base_name) {
  const WineFileSet files(disk, directory, base_name);
  const std::string name = history_file_name(files);
  if (!disk.exists(directory, name)) return {};
  auto handle = disk.open_record_file(directory, name, 1, false);
  const std::int64_t size = handle->size_in_bytes();
  // The handle is given up before file_bytes opens the same file again.
  handle.reset();
  return parse_history(file_bytes(disk, directory, name, 0, size));
}

// Takes the entries by value because it writes the sequence and clock into them. An empty list
// leaves the file untouched and does not make it.
void append_history(WineFileSet& files, std::vector<ChangeEntry> entries) {
  if (entries.empty()) return;
  Disk& disk = files.disk();
  const std::string name = history_file_name(files);
  std::string bytes;
  std::uint32_t next = 1;
  std::int64_t size = 0;
  if (disk.exists(files.directory(), name)) {
    auto handle = disk.open_record_file(files.directory(), name, 1, false);
    size = handle->size_in_bytes();
  }
  if (size == 0) {
    bytes = history_header();
  } else {
    // The last entry, found from its trailing length; a whole file read only when it is damaged.
    bool found = false;
    // A shorter file, such as a header alone, cannot end in an entry; it goes to the full parse,
    // which finds none and leaves the numbering at 1.
    if (size >= kMinEntrySize) {
      const std::string tail = file_bytes(disk, files.directory(), name, size - kTrailerSize, kTrailerSize);
      const std::int64_t length = static_cast<std::int64_t>(little_endian::read(tail, 0, 4));
      // In a damaged tail these four bytes can hold anything, so they are bounded before they set
      // the offset and size of the next read.
      if (length >= kMinEntrySize && length <= kMaxEntrySize && length <= size) {
        const std::string last = file_bytes(disk, files.directory(), name, size - length, length);
        if (auto entry = entry_at(last, 0)) {
          next = entry->sequence + 1;
          found = true;
        }
      }
    }
    if (!found) {
      const ParsedHistory whole = parse_history(file_bytes(disk, files.directory(), name, 0, size));
      // The highest number counts, not the last one found: with entries 7 and 9 still whole, the
      // next is 10.
      for (const ChangeEntry& e : whole.entries) next = std::max(next, e.sequence + 1);
    }
  }
  // Read once, so that all entries of one call carry the same time.
  const std::int64_t clock = disk.clock_seconds();
  for (ChangeEntry& e : entries) {
    e.sequence = next++;
    e.clock = clock;
    bytes += encode_history_entry(e);
  }
  // A new file's header and all the entries go out in a single append.
  files.append_to_file(name, bytes);
}

}  // namespace corklore
