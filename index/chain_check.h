#pragma once
// Verifies a whole wine file set on disk: every chain of every index that is on, the chain
// heads, the two counters and the free-number stack. It only reads; it never repairs.
//
// What is checked:
//   - each chain: the head and every next link point at a record inside the inventory file
//     that holds a wine (status "1"); each member belongs to the chain's bucket; members
//     are in ascending order; every previous link names the member before (0 for the head);
//     no wine is met twice (a cycle, or a wine in two chains of one index);
//   - every wine in exactly one chain per index that is on;
//   - the link header of every wine: a status digit and eight groups of four digits;
//   - entry 412 equals the number of wines; entry 413 is at least the highest wine number
//     and inside the inventory file;
//   - the free-number stack: its top inside the file, every entry an erased record inside
//     the inventory file, no number twice.
//
// Tests of every layer that writes call check_wine_file after they have written.

#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

enum class ChainProblemKind {
  MissingFile,           // a file of the set does not exist
  ShortChainHeadFile,    // fewer than 413 records in the chain-head file
  BadHeader,             // status or link bytes that are not digits
  HeadOutsideFile,       // a bucket head beyond the inventory file (or negative)
  LinkOutsideFile,       // a next link beyond the inventory file
  MemberNotWine,         // a chain reaches a record whose status is not "1"
  WrongBucket,           // a member whose key fields belong to another bucket
  OutOfOrder,            // a member that sorts before the member in front of it
  WrongPrevious,         // a previous link that does not name the member before
  Cycle,                 // a chain that comes back to a wine already in it
  InTwoChains,           // a wine reached from two chains of the same index
  NotInIndex,            // a wine that no chain of an index reaches
  WrongWineCount,        // entry 412 differs from the number of wines
  WrongHighestNumber,    // entry 413 below a wine's number, or beyond the file
  FreeStackTop,          // the free-number stack's top is outside its file
  FreeEntryOutsideFile,  // a free number outside 1..records of the inventory file
  FreeEntryNotErased,    // a free number whose record still holds a wine
  FreeEntryRepeated,     // a free number on the stack twice
};

struct ChainProblem {
  ChainProblemKind kind;
  int index = 0;        // 1..4 for chain problems, 0 otherwise
  int bucket = 0;       // chain-head record 1..411 where it applies
  int wine = 0;         // the wine (or record) concerned, 0 when none
  std::string message;  // one line a person can act on
};

// Checks the set `base_name` in `directory` (the set's files are only read; a missing file
// is reported, not created). An unreadable control file is a DiskError, because nothing can
// be checked without knowing which indexes are on.
std::vector<ChainProblem> check_wine_file(Disk& disk, const std::string& directory, const std::string& base_name);

// All messages, one per line (empty when the set is sound): handy in test failure output.
std::string describe(const std::vector<ChainProblem>& problems);

}  // namespace corklore
