#include "platform/printer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corklore {
namespace {

// Appends every byte to a file, opened for each job.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override {
    if (file_) std::fclose(file_);
  }
  void write(std::string_view bytes) override {
    if (!file_) file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) throw PrinterError(PrinterCondition::device_fault, path_ + ": " + std::strerror(errno));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      throw PrinterError(PrinterCondition::out_of_paper, path_ + ": " + std::strerror(errno));
  }
  void end_job() override {
    if (!file_) return;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) throw PrinterError(PrinterCondition::out_of_paper, path_ + ": " + std::strerror(errno));
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace

std::unique_ptr<Printer> make_printer(const char* setting) {
  return std::make_unique<FilePrinter>(setting && *setting ? setting : "PRINTER.TXT");
}

}  // namespace corklore
