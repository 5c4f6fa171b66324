#pragma once
// Printers for tests: one that keeps every byte and job it is sent, and one that wraps
// another and fails with a chosen condition at the Nth write from now.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace corklore::test {

class RecordingPrinter : public Printer {
 public:
  void write(std::string_view bytes) override { current_ += bytes; }
  void end_job() override {
    if (current_.empty()) return;
    jobs.push_back(std::move(current_));
    current_.clear();
  }

  // Every byte written, finished jobs first, then the job under way.
  std::string bytes() const {
    std::string all;
    for (const std::string& job : jobs) all += job;
    return all + current_;
  }
  // The printed lines of everything written: each line ends at the carriage return that ends
  // every printed line; the printer line ending (a line feed) before it is dropped.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string line;
    for (char c : bytes()) {
      if (c == '\r') {
        out.push_back(line);
        line.clear();
      } else if (c != '\n') {
        line += c;
      }
    }
    if (!line.empty()) out.push_back(line);
    return out;
  }

  std::vector<std::string> jobs;

 private:
  std::string current_;
};

class FaultInjectingPrinter : public Printer {
 public:
  explicit FaultInjectingPrinter(Printer& inner) : inner_(inner) {}

  // The nth write from now (1 = the next one) fails, and every write after it, until cleared.
  void fail_from(int nth, PrinterCondition condition = PrinterCondition::no_response) {
    countdown_ = nth;
    condition_ = condition;
  }
  void clear() { countdown_.reset(); }
  int writes() const { return writes_; }

  void write(std::string_view bytes) override {
    ++writes_;
    if (countdown_ && --*countdown_ <= 0) {
      countdown_ = 0;
      throw PrinterError(condition_, "printer fault injected by a test");
    }
    inner_.write(bytes);
  }
  void end_job() override { inner_.end_job(); }

 private:
  Printer& inner_;
  std::optional<int> countdown_;
  PrinterCondition condition_ = PrinterCondition::no_response;
  int writes_ = 0;
};

}  // namespace corklore::test
