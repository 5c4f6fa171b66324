// Loaded into a real program (LD_PRELOAD) by the crash tests: counts the calls that change
// files (pwrite, fsync, fdatasync, ftruncate, unlinkat, renameat) and, when
// CORKLORE_KILL_AT_WRITE=N, kills the program with SIGKILL just before the Nth, so that the
// call never happens. CORKLORE_WRITE_COUNT_FILE names a file that gets the count when the
// program ends normally. Its clock (time()) stands still at one moment, so that every run of a
// change writes the same bytes, the time stamp of its history entry among them.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<long> calls{0};

long kill_at() {
  static const long n = [] {
    const char* v = std::getenv("CORKLORE_KILL_AT_WRITE");
    return v ? std::atol(v) : 0L;
  }();
  return n;
}

void step() {
  const long n = ++calls;
  if (kill_at() > 0 && n == kill_at()) ::kill(::getpid(), SIGKILL);
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void report_count() {
  if (const char* path = std::getenv("CORKLORE_WRITE_COUNT_FILE")) {
    if (std::FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "%ld\n", calls.load());
      std::fclose(f);
    }
  }
}

}  // namespace

extern "C" {

time_t time(time_t* out) noexcept {
  constexpr time_t kStandingClock = 1798137000;  // 2026-12-24 18:30 UTC
  if (out) *out = kStandingClock;
  return kStandingClock;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  step();
  return real(fd, buf, n, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  step();
  return real(fd, buf, n, at);
}
int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  step();
  return real(fd);
}
int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  step();
  return real(fd);
}
int ftruncate(int fd, off_t length) {
  static auto real = next<int (*)(int, off_t)>("ftruncate");
  step();
  return real(fd, length);
}
int ftruncate64(int fd, off_t length) {
  static auto real = next<int (*)(int, off_t)>("ftruncate64");
  step();
  return real(fd, length);
}
int unlinkat(int dirfd, const char* path, int flags) {
  static auto real = next<int (*)(int, const char*, int)>("unlinkat");
  step();
  return real(dirfd, path, flags);
}
int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  step();
  return real(olddirfd, oldpath, newdirfd, newpath);
}

}  // extern "C"
