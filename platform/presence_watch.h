#pragma once
// The kernel's word that something changed along the path of an open record file, so that the
// file need not look itself up before every operation to know it is still the one named there.
//
// One notice descriptor serves the whole process. It raises SIGIO for every notice it queues;
// the handler only counts. A rename or a removal of the file or of a directory along its path
// makes the signal pending in this process before that call returns, so it is handled at the
// latest when the read of the next key returns: a change made while the program waits for a
// key is counted before the key acts. A change of the mount table (a file system mounted over a directory of
// the path, or detached from under it) is counted too, by a thread that sleeps on the table.
// Every notice counts, those of the program's own writes included: a change costs one look-up
// next time, never a miss.

#include <cstdint>
#include <string>

namespace corklore::presence_watch {

// A count that moves with every notice for any watched path. Two equal readings mean nothing
// watched changed in between.
std::uint64_t generation();

// False where the notices do not reach this process: no notice descriptor could be had (or
// SIGIO belongs to someone else, or was blocked when the watch was to be made), or this is a
// child made by fork(), whose parent gets them.
bool available();

// Watches every directory along `dir` (each prefix as spelled: the root or "." first) and the
// file `path` in it, as they stand now. `seen` is the generation read before the call and
// before the look-up that is to confirm the path: a directory already watched since that
// generation is not asked again. False where a watch is refused (no descriptor, limits, a
// prefix that is a symbolic link or no directory, a part of the path on a file system that
// another machine can change): then the caller must look the file up at
// every access, as if no watch existed.
bool watch(const std::string& dir, const std::string& path, std::uint64_t seen);

// True for a file system that only this machine's kernel changes, which gives notice of every
// change. On a network or user-space file system another machine or program can remove or
// replace a file without a notice here: watch() refuses a path that leads through one.
bool notices_every_change_on(std::int64_t file_system_type);

// Reads away the notices queued before `seen` was read, so that the kernel's queue never fills
// up. Nothing to do (and no system call) when no notice came since the last call.
void take_notices(std::uint64_t seen);

}  // namespace corklore::presence_watch
