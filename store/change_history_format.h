#pragma once
// The history of changes BASE.WH: one entry per change to a wine, appended in the same
// journalled change as the change itself, holding what the wine's records held before it, so
// that every earlier state of a wine can be rebuilt from its current records and the entries
// after that state. A set without the file works as before; the first change that writes an
// entry makes it. Integers are unsigned unless said, low byte first.
//
// Header, 16 bytes:
//   0   8  magic "CORKWH1\n"
//   8   4  zero
//   12  4  checksum (CRC-32) of bytes 0..11
// Entries follow, oldest first, each kHeadSize bytes of head, its texts and images, and its
// length again at its end (so that the last entry is found from the end of the file):
//   0   4  marker "WHE1"
//   4   4  length of the whole entry, marker to trailing length
//   8   4  checksum (CRC-32) of bytes 12 .. length-1
//   12  4  sequence number: one more than the entry before (the first entry kept after a prune
//          keeps its number)
//   16  8  the system clock at the change, seconds since 1970-01-01 UTC (signed)
//   24  8  the program's "today", MM/DD/YY, or 8 blanks where it has none
//   32  8  the day a bottle was drunk (kind drink), MM/DD/YY, else 8 blanks
//   40  1  kind (below)
//   41  1  program: 1 CRKMAIN, 2 winefile
//   42  2  wine number, 1..9999 (0 for a change of the whole set: restore)
//   44  1  parts: kInventoryImage, kTastingImage, kExisted (below)
//   45  1  length C of the command text
//   46  2  length T of the note
//   48  2  bottles drunk (kind drink), signed
//   50  2  the wine number an undelete brought the wine back from, else 0
//   52  4  the entry an undelete or a revert refers to (the delete undone, the entry reverted
//          to), else 0
//   56  C  the command: "save", "delete", "import", "drink", ... (ASCII)
//   ..  T  the note (code page 437): drink's --note, a restore's source
//   ..  241  with kInventoryImage: bytes 34..274 of the inventory record before the change
//   ..  227  with kTastingImage: the tasting record before the change
//   ..  4  the entry's length again
//
// Rebuilding: going back over an entry, a wine takes the images it holds (the parts it does
// not hold stay as they were after it); an entry without kExisted means the wine had no record
// before it (it was added, imported or brought back by that change).
//
// An entry whose marker, lengths or checksum do not hold is damage: a reader names where it
// starts and looks for the next marker that begins a whole entry.

#include <cstdint>
#include <string_view>

namespace corklore::history {

inline constexpr std::string_view kSuffix{".WH"};
inline constexpr std::string_view kMagic{"CORKWH1\n", 8};
inline constexpr int kHeaderSize = 16;
inline constexpr int kHeaderChecksumOffset = 12;

inline constexpr std::string_view kMarker{"WHE1", 4};
inline constexpr int kLengthOffset = 4;
inline constexpr int kChecksumOffset = 8;
inline constexpr int kSequenceOffset = 12;
inline constexpr int kClockOffset = 16;
inline constexpr int kTodayOffset = 24;
inline constexpr int kDrunkOnOffset = 32;
inline constexpr int kDateWidth = 8;
inline constexpr int kKindOffset = 40;
inline constexpr int kProgramOffset = 41;
inline constexpr int kWineOffset = 42;
inline constexpr int kPartsOffset = 44;
inline constexpr int kCommandLengthOffset = 45;
inline constexpr int kNoteLengthOffset = 46;
inline constexpr int kBottlesOffset = 48;
inline constexpr int kFromWineOffset = 50;
inline constexpr int kRefersOffset = 52;
inline constexpr int kHeadSize = 56;
inline constexpr int kTrailerSize = 4;

inline constexpr int kMaxCommandLength = 255;
inline constexpr int kMaxNoteLength = 1000;
inline constexpr int kInventoryImageSize = 241;
inline constexpr int kTastingImageSize = 227;
inline constexpr int kMaxEntrySize =
    kHeadSize + kMaxCommandLength + kMaxNoteLength + kInventoryImageSize + kTastingImageSize + kTrailerSize;

enum Parts : std::uint8_t {
  kInventoryImage = 1,
  kTastingImage = 2,
  kExisted = 4,  // the wine had a record before the change
};
inline constexpr std::uint8_t kKnownParts = kInventoryImage | kTastingImage | kExisted;

enum class Kind : std::uint8_t {
  kEdit = 1,             // fields changed in place
  kRefile = 2,           // key fields changed: filed again in the indexes
  kTastingReplaced = 3,  // a new or group tasting over the one stored
  kDelete = 4,
  kDrink = 5,
  kImport = 6,
  kAdd = 7,
  kRebuild = 8,
  kRestore = 9,
  kRevert = 10,
  kUndelete = 11,
};
inline constexpr int kKindCount = 11;

enum class Program : std::uint8_t { kCrkmain = 1, kWinefile = 2 };

}  // namespace corklore::history
