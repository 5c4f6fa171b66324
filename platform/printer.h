#pragma once
// The line printer: a byte stream whose writes can fail with one of the three conditions a
// printer reports. The callers decide what the user sees; a failure is never a crash or a
// silent loss.
//
// A print job is a run of writes closed by end_job (one printer-menu run, one record-view
// print session, one printed listing or text page). A back end that spools jobs hands the
// job over at end_job; a failure there is a PrinterError as well.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corklore {

enum class PrinterCondition {
  no_response,   // nothing accepted in time
  device_fault,  // the device or the spooler failed
  out_of_paper,  // no room for more (a full disk for a file)
};

class PrinterError : public std::runtime_error {
 public:
  // `reason` is what the user is shown of it: the path and the system's words, or the first
  // line a command wrote to its error output; empty, the whole text.
  PrinterError(PrinterCondition condition, const std::string& what, std::string reason = {})
      : std::runtime_error(what), condition_(condition), reason_(reason.empty() ? what : std::move(reason)) {}
  PrinterCondition condition() const { return condition_; }
  const std::string& reason() const { return reason_; }

 private:
  PrinterCondition condition_;
  std::string reason_;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends bytes as the program prints them: text, the printer line ending, carriage returns.
  virtual void write(std::string_view bytes) = 0;
  // Ends the current job (nothing happens when nothing was written since the last one).
  virtual void end_job() = 0;
};

// One print job, from its first write to end(), which hands it over (a failure there is a
// PrinterError like any other). A job left any other way, by a printer failure or any other
// error, is ended quietly: what was printed stays printed, and the first failure is the one
// the user hears about.
//
//   PrintJob job(printer);
//   print_everything(printer);
//   job.end();
class PrintJob {
 public:
  explicit PrintJob(Printer& printer) : printer_(printer) {}
  ~PrintJob() {
    if (ended_) return;
    try {
      printer_.end_job();
    } catch (...) {
      // The job is over either way; the error under way is the one that counts.
    }
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  void end() {
    ended_ = true;
    printer_.end_job();
  }

 private:
  Printer& printer_;
  bool ended_ = false;
};

// How long a printer may accept nothing before a write is a time-out (no_response); tests
// shorten it.
struct PrinterOptions {
  std::chrono::milliseconds time_out{10'000};
};

// The printer named by the setting `CORKLORE_PRINTER` (nullptr or empty: unset):
// - a path: a regular file (or none yet) is appended to, with the paper as text, one line per
//   printed line; anything else there (a character device, a FIFO) is opened for writing and
//   gets the bytes exactly as printed;
// - "|command": each job is piped to the command, run by /bin/sh -c, as the paper's text; the
//   command's own output is discarded; a command that cannot start or exits non-zero fails
//   the job when it ends;
// - unset: the file PRINTER.TXT in the current directory.
// Nothing is opened before a job's first write.
std::unique_ptr<Printer> make_printer(const char* setting, PrinterOptions options = {});

}  // namespace corklore
