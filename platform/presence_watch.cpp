#include "platform/presence_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <unordered_map>

namespace corklore::presence_watch {
namespace {

std::atomic<std::uint64_t> notices{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "counted in a signal handler");

extern "C" void on_notice(int) { notices.fetch_add(1, std::memory_order_relaxed); }

// A child made by fork() shares the parent's descriptor, but the signals go to the parent.
std::atomic<bool> in_child{false};
extern "C" void on_fork_child() { in_child.store(true); }

// The path leads through a directory only while that directory keeps its name in its parent:
// it is renamed or moved (IN_MOVE_SELF) or removed (IN_DELETE_SELF) before anything else can
// take its place. The names of other entries beside it do not matter, and are not asked for.
constexpr std::uint32_t kAncestorMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD;
// The file's own directory: also its permissions (a directory that can no longer be searched
// fails the look-up). This reports its files' attribute changes too: a look-up each.
constexpr std::uint32_t kDirectoryMask = kAncestorMask | IN_ATTRIB;
// The file: renamed or moved, or its link count changed (removed, or replaced by a rename over
// it). Writes are not asked for: a signal for each would slow every save and import, and what
// a write changes is read from the shared mapping at once.
constexpr std::uint32_t kFileMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB | IN_DONT_FOLLOW | IN_MASK_ADD;
// An unmounted file system (IN_UNMOUNT) and a full queue (IN_Q_OVERFLOW) come without asking.

std::atomic<bool> mounts_unwatched{false};

// A file system mounted over a directory along the path, or one detached from under it (a lazy
// unmount, as a desktop makes when a stick is pulled out while the file is open), changes where
// the path leads without a notice on any inode. A thread sleeps on the mount table and counts
// each change. It counts within moments of the change, not before the call that made it
// returns as the signal does; a disk is taken out by a person, long before the next key.
extern "C" void* count_mount_changes(void* table) {
  pollfd changes{static_cast<int>(reinterpret_cast<std::intptr_t>(table)), POLLPRI, 0};
  for (;;) {
    const int ready = ::poll(&changes, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (changes.revents & POLLNVAL) != 0) break;
    if ((changes.revents & (POLLERR | POLLPRI)) != 0) notices.fetch_add(1, std::memory_order_relaxed);
  }
  mounts_unwatched.store(true);  // from now on every access looks its file up
  return nullptr;
}

// The thread takes no signal: each goes to the thread it interrupts, the one that reads keys.
bool start_mount_counter(int table) {
  sigset_t all, before;
  sigfillset(&all);
  if (::pthread_sigmask(SIG_SETMASK, &all, &before) != 0) return false;
  pthread_t thread{};
  const bool started = ::pthread_create(&thread, nullptr, count_mount_changes,
                                        reinterpret_cast<void*>(static_cast<std::intptr_t>(table))) == 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started) ::pthread_detach(thread);
  return started;
}

struct Watcher {
  int fd = -1;
  std::uint64_t taken_at = 0;  // the generation before the last reading-away of notices
  // Each directory prefix (with the mark of its mask) and the generation it was watched at.
  std::unordered_map<std::string, std::uint64_t> watched_at;
};

bool set_up(Watcher& w) {
  struct sigaction before {};
  if (::sigaction(SIGIO, nullptr, &before) != 0) return false;
  // A handler someone else put on SIGIO keeps it: the notices would not reach us.
  if ((before.sa_flags & SA_SIGINFO) != 0 || (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN))
    return false;
  // A program started with SIGIO blocked (the mask comes from whoever started it) would hold
  // every notice pending, uncounted: its files are looked up at every access instead.
  sigset_t mask;
  if (::pthread_sigmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, SIGIO) != 0) return false;
  const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (table < 0) return false;
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) {
    ::close(table);
    return false;
  }
  struct sigaction notice {};
  notice.sa_handler = on_notice;
  notice.sa_flags = SA_RESTART;  // a key read, a wait for the print command, go on after it
  sigemptyset(&notice.sa_mask);
  // The handler first: SIGIO left at its default would end the program.
  if (::sigaction(SIGIO, &notice, nullptr) != 0) {
    ::close(fd);
    ::close(table);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETOWN, ::getpid()) != 0 || ::fcntl(fd, F_SETFL, flags | O_ASYNC) != 0 ||
      !start_mount_counter(table)) {
    ::sigaction(SIGIO, &before, nullptr);
    ::close(fd);
    ::close(table);
    return false;
  }
  ::pthread_atfork(nullptr, nullptr, on_fork_child);
  w.fd = fd;
  w.taken_at = notices.load();
  return true;
}

// The process's one watcher, made at the first use; null where the system gives none.
Watcher* watcher() {
  static Watcher one;
  static const bool usable = set_up(one);
  return usable && !in_child.load(std::memory_order_relaxed) && !mounts_unwatched.load(std::memory_order_relaxed)
             ? &one
             : nullptr;
}

// What the watch at `path` stands on is told of every change to it: its file system is one
// that only this machine's kernel changes.
bool on_local_file_system(const std::string& path) {
  struct statfs on {};
  while (::statfs(path.c_str(), &on) != 0)
    if (errno != EINTR) return false;
  return notices_every_change_on(static_cast<std::int64_t>(on.f_type));
}

bool watch_directory(Watcher& w, const std::string& prefix, bool own, std::uint64_t seen) {
  std::string key = (own ? "d" : "a") + prefix;
  auto at = w.watched_at.find(key);
  if (at != w.watched_at.end() && at->second == seen) return true;
  if (::inotify_add_watch(w.fd, prefix.c_str(), own ? kDirectoryMask : kAncestorMask) < 0) return false;
  if (!on_local_file_system(prefix)) return false;
  w.watched_at[std::move(key)] = seen;
  return true;
}

}  // namespace

bool notices_every_change_on(std::int64_t file_system_type) {
  switch (file_system_type) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x794C7630:  // overlay
    case 0xF2F52010:  // f2fs
    case 0x4D44:      // vfat, msdos
    case 0x2011BAB0:  // exfat
    case 0x5346544E:  // ntfs
    case 0x7366746E:  // ntfs3
    case 0x9660:      // iso9660
    case 0x15013346:  // udf
    case 0x482B:      // hfsplus
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
    case 0x73717368:  // squashfs
    case 0xE0F5E1E2:  // erofs
      return true;
    default: return false;  // a network or user-space file system, or one not known here
  }
}

std::uint64_t generation() { return notices.load(); }

bool available() { return watcher() != nullptr; }

bool watch(const std::string& dir, const std::string& path, std::uint64_t seen) {
  Watcher* w = watcher();
  if (!w) return false;
  // A relative path is looked up from the working directory, which this program never
  // changes: its prefixes are watched as they are spelled, from "." on.
  const bool absolute = !dir.empty() && dir.front() == '/';
  std::size_t end = 0;
  bool more = dir.find_first_not_of('/') != std::string::npos;
  if (!watch_directory(*w, absolute ? "/" : ".", !more, seen)) return false;
  while (more) {
    const std::size_t start = dir.find_first_not_of('/', end);
    end = std::min(dir.find('/', start), dir.size());
    more = dir.find_first_not_of('/', end) != std::string::npos;
    if (!watch_directory(*w, dir.substr(0, end), !more, seen)) return false;
  }
  return ::inotify_add_watch(w->fd, path.c_str(), kFileMask) >= 0 && on_local_file_system(path);
}

void take_notices(std::uint64_t seen) {
  Watcher* w = watcher();
  if (!w || seen == w->taken_at) return;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(w->fd, buffer, sizeof buffer);
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    break;  // EAGAIN: the queue is empty
  }
  w->taken_at = seen;
}

}  // namespace corklore::presence_watch
