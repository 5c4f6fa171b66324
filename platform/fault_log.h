#pragma once
// Where a program leaves a trace of an error nobody expected, so that it can be reported:
// the file CORKLORE_LOG names, else corklore/crkmain.log in the user's state directory
// ($XDG_STATE_HOME, else ~/.local/state).

#include <memory>
#include <string>

namespace corklore {

class FaultLog {
 public:
  virtual ~FaultLog() = default;
  // Adds one report (lines ended by "\n"). Never throws: a log that cannot be written is
  // passed over, and the program carries on as it would without one.
  virtual void record(const std::string& report) noexcept = 0;
};

// The log file for these variables' values (null when unset): CORKLORE_LOG when set and not
// empty, else the state directory's corklore/crkmain.log. XDG_STATE_HOME counts only as an
// absolute path. Empty when there is none (no usable XDG_STATE_HOME and no HOME).
std::string fault_log_path(const char* corklore_log, const char* xdg_state_home, const char* home);

// Appends each report to the file `path`, after a line with the time (UTC) and `program`;
// missing directories are made (readable by the user alone, as is a new file). An empty
// path logs nothing.
std::unique_ptr<FaultLog> make_file_fault_log(const std::string& path, const std::string& program);

// The file log at the place the environment names.
std::unique_ptr<FaultLog> make_fault_log_from_environment(const std::string& program);

}  // namespace corklore
