#include "platform/path_printer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

#include "platform/paper_text.h"
#include "platform/printer_stream.h"

namespace corklore {

namespace {

using Clock = std::chrono::steady_clock;

class PathPrinter : public Printer {
 public:
  PathPrinter(std::string path, PrinterOptions options) : path_(std::move(path)), options_(options) {}
  ~PathPrinter() override {
    if (fd_ < 0) return;
    try {
      end_job();
    } catch (const PrinterError&) {
      // Leaving the program: nothing more can be told.
    }
  }
  PathPrinter(const PathPrinter&) = delete;
  PathPrinter& operator=(const PathPrinter&) = delete;

  void write(std::string_view bytes) override {
    if (fd_ < 0) open_job();
    try {
      if (device_) {
        printer_stream::write_all(fd_, bytes, options_.time_out, path_);
      } else {
        append(paper_.feed(bytes));
      }
    } catch (const PrinterError&) {
      abandon_job();
      throw;
    }
  }

  void end_job() override {
    if (fd_ < 0) return;
    try {
      if (!device_) append(paper_.finish());
    } catch (const PrinterError&) {
      abandon_job();
      throw;
    }
    const int fd = fd_;
    fd_ = -1;
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    const int error = errno;
    pipe_signal_.release();
    if (!closed) printer_stream::fail(error, path_);
  }

 private:
  void open_job() {
    struct stat st {};
    device_ = ::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    paper_.reset();
    if (!device_) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
      if (fd_ < 0) printer_stream::fail(errno, path_);
      struct stat opened {};
      size_ = ::fstat(fd_, &opened) == 0 ? opened.st_size : -1;
      return;
    }
    pipe_signal_.hold();
    // A FIFO without a reader refuses to open; wait for one as for a printer coming on line.
    const Clock::time_point give_up = Clock::now() + options_.time_out;
    for (;;) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd_ >= 0) return;
      if (errno != ENXIO && errno != EAGAIN && errno != EBUSY && errno != EINTR) printer_stream::fail(errno, path_);
      if (Clock::now() >= give_up) printer_stream::time_out(path_, options_.time_out);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Whole lines onto the file. A line that does not fit is taken off again, so the file never
  // ends in part of a line that was reported as not printed.
  void append(const std::string& text) {
    if (text.empty()) return;
    try {
      printer_stream::write_all(fd_, text, options_.time_out, path_);
    } catch (const PrinterError&) {
      if (size_ >= 0 && ::ftruncate(fd_, size_) != 0) {
        // The error already on its way says what went wrong.
      }
      throw;
    }
    if (size_ >= 0) size_ += static_cast<off_t>(text.size());
  }

  void abandon_job() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    paper_.reset();
    pipe_signal_.release();
  }

  std::string path_;
  PrinterOptions options_;
  int fd_ = -1;
  bool device_ = false;
  off_t size_ = -1;  // the file's length after the last whole line; -1 unknown
  PaperText paper_;
  printer_stream::PipeSignalHold pipe_signal_;  // held while a FIFO or device job is open
};

}  // namespace

std::unique_ptr<Printer> make_path_printer(std::string path, PrinterOptions options) {
  return std::make_unique<PathPrinter>(std::move(path), options);
}

}  // namespace corklore
