/*
 * Picks a log path from three environment values and appends reports to that file. Each record
 * makes the missing directories, opens the file, writes one headed entry and closes it again, so
 * no descriptor is held between reports. Failures along the way end the attempt without telling
 * the caller.
 */
#include "platform/fault_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace corklore {

namespace {

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

// Makes every missing directory on the way to `file`, each one 0700.
void make_parent_directories(const std::string& file) {
  // The search starts at 1 to skip the root slash, and the part after the last slash is never
  // made: "/a/b/x.log" makes "/a", then "/a/b".
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    const std::string directory = file.substr(0, slash);
    // EEXIST is the usual case once the directories are there. It also comes back for a plain file
    // of that name, and then the open in record fails.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char text[32];
  // The count leaves out the closing null and is 20 for a four-digit year, well within the buffer.
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return std::string(text, n);
}

class FileFaultLog : public FaultLog {
 public:
  FileFaultLog(std::string path, std::string program) : path_(std::move(path)), program_(std::move(program)) {}

  void record(const std::string& report) noexcept override {
    // An exception leaving a noexcept function would end the program, so the string building has
    // to stay inside this try.
    try {
      if (path_.empty()) return;
      make_parent_directories(path_);
      // O_APPEND moves each write to the current end of the file, even when another process has
      // added to it since the open.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
      if (fd < 0) return;
      // One write per report, so that two programs logging at once do not interleave lines.
      const std::string entry = "== " + utc_now() + " " + program_ + " (process " + std::to_string(::getpid()) + ")\n" +
                                report + (report.ends_with('\n') ? "" : "\n");
      std::size_t done = 0;
      // A write may take only part of the entry, so the loop goes on from what is done. An
      // interrupted write is tried again; any other failure gives up the rest.
      while (done < entry.size()) {
        const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    } catch (...) {
      // Out of memory while building the entry: nothing more can be told.
    }
  }

 private:
  std::string path_, program_;
};

}  // namespace

std::string fault_log_path(const char* corklore_log, const char* xdg_state_home, const char* home) {
  if (is_set(corklore_log)) return corklore_log;
  std::string state;
  if (is_set(xdg_state_home) && xdg_state_home[0] == '/') state = xdg_state_home;
  else if (is_set(home)) state = std::string(home) + (std::string(home).ends_with('/') ? "" : "/") + ".local/state";
  else return "";
  // Adds the slash only where it is missing, so "/s" and "/s/" both give
  // "/s/corklore/crkmain.log".
  if (!state.ends_with('/')) state += '/';
  return state + "corklore/crkmain.log";
}

std::unique_ptr<FaultLog> make_file_fault_log(const std::string& path, const std::string& program) {
  return std::make_unique<FileFaultLog>(path, program);
}

std::unique_ptr<FaultLog> make_fault_log_from_environment(const std::string& program) {
  return make_file_fault_log(
      fault_log_path(std::getenv("CORKLORE_LOG"), std::getenv("XDG_STATE_HOME"), std::getenv("HOME")), program);
}

}  // namespace corklore
