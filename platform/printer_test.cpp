#include "platform/printer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/paper_text.h"
#include "testing/named_case.h"
#include "testing/temp_dir.h"

namespace corklore::test {
namespace {

using namespace std::chrono_literals;

// --- the paper's text ---------------------------------------------------------------------

struct PaperCase : NamedCase {
  std::vector<std::string> writes;
  std::string text;  // fed, then finished
};

class PaperTextTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperTextTest, OneTextLinePerPrintedLine) {
  PaperText paper;
  std::string text;
  for (const std::string& bytes : GetParam().writes) text += paper.feed(bytes);
  text += paper.finish();
  EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Bytes, PaperTextTest,
                         ::testing::Values(PaperCase{"AutoLineFeed", {"    A\r", "\r", "B\r"}, "    A\n\nB\n"},
                                           PaperCase{"NoAutoLineFeed", {"    A\n\r", "\n\r", "B\n\r"}, "    A\n\nB\n"},
                                           PaperCase{"TrailingBlanksShowNothing", {"A    \r", "   \r"}, "A\n\n"},
                                           PaperCase{"LineEndSplitAcrossWrites", {"A\n", "\rB", "\r"}, "A\nB\n"},
                                           PaperCase{"CarriageReturnThenLineFeedFeedsTwice", {"A\r\n"}, "A\n\n"},
                                           PaperCase{"UnfinishedLineEndsWithTheJob", {"A\r", "tail  "}, "A\ntail\n"},
                                           PaperCase{"NothingPrintedNothingWritten", {}, ""},
                                           PaperCase{"CodePage437BecomesUtf8",
                                                     {"Ros\x82 \xCD\xCD\r"},
                                                     "Ros\xC3\xA9 \xE2\x95\x90\xE2\x95\x90\n"}),
                         [](const auto& info) { return info.param.name; });

// --- the printer stream ---------------------------------------------------------------------

constexpr auto kShortTimeOut = 150ms;

class PrinterStreamTest : public ::testing::Test {
 protected:
  std::unique_ptr<Printer> printer(const std::string& setting) {
    return make_printer(setting.c_str(), PrinterOptions{kShortTimeOut});
  }
  // The condition of the PrinterError that `action` throws (nullopt when it throws none).
  template <typename F>
  static std::optional<PrinterCondition> failure_of(F action, std::string* what = nullptr,
                                                    std::string* reason = nullptr) {
    try {
      action();
    } catch (const PrinterError& e) {
      if (what) *what = e.what();
      if (reason) *reason = e.reason();
      return e.condition();
    }
    return std::nullopt;
  }
  TempDir dir_;
};

TEST_F(PrinterStreamTest, RegularFileGetsThePapersTextAppendedJobByJob) {
  dir_.write("PRINTER.TXT", "earlier job\n");
  auto p = printer(dir_.file("PRINTER.TXT"));
  p->write("    FIRST\r");
  p->write("\r");
  p->end_job();
  p->write("    SECOND  \n\r");  // a printer without automatic line feed
  p->write("    UNFINISHED");
  p->end_job();
  EXPECT_EQ(dir_.read("PRINTER.TXT"), "earlier job\n    FIRST\n\n    SECOND\n    UNFINISHED\n");
}

TEST_F(PrinterStreamTest, NothingIsOpenedBeforeTheFirstWrite) {
  auto p = printer(dir_.file("PRINTER.TXT"));
  p->end_job();
  EXPECT_FALSE(std::filesystem::exists(dir_.file("PRINTER.TXT")));
}

TEST_F(PrinterStreamTest, UnsetMeansPrinterTxtInTheCurrentDirectory) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  {
    auto p = make_printer(nullptr);
    p->write("HERE\r");
    p->end_job();
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(dir_.read("PRINTER.TXT"), "HERE\n");
}

TEST_F(PrinterStreamTest, PathInAMissingDirectoryIsADeviceFaultUntilItExists) {
  auto p = printer(dir_.file("missing/PRINTER.TXT"));
  std::string what, reason;
  EXPECT_EQ(failure_of([&] { p->write("LINE\r"); }, &what, &reason), PrinterCondition::device_fault);
  EXPECT_NE(what.find("missing/PRINTER.TXT"), std::string::npos) << what;
  // The user is shown the path and the system's words.
  EXPECT_EQ(reason, dir_.file("missing/PRINTER.TXT") + ": No such file or directory");
  // The failed job is over; the next one starts afresh.
  std::filesystem::create_directory(dir_.file("missing"));
  p->write("AGAIN\r");
  p->end_job();
  EXPECT_EQ(dir_.read("missing/PRINTER.TXT"), "AGAIN\n");
}

TEST_F(PrinterStreamTest, FifoGetsTheBytesExactlyAsPrinted) {
  const std::string fifo = dir_.file("lp0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  });
  auto p = make_printer(fifo.c_str());  // the real time-out: the reader is there at once
  p->write("    A  \n\r");
  p->write("\n\r");
  p->end_job();
  reader.join();
  EXPECT_EQ(received, "    A  \n\r\n\r");
}

TEST_F(PrinterStreamTest, FifoWithoutAReaderTimesOut) {
  const std::string fifo = dir_.file("lp0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto p = printer(fifo);
  EXPECT_EQ(failure_of([&] { p->write("A\r"); }), PrinterCondition::no_response);
}

TEST_F(PrinterStreamTest, ReaderThatNeverReadsTimesOut) {
  const std::string fifo = dir_.file("lp0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto p = printer(fifo);
  const std::string line = std::string(999, 'x') + "\r";
  std::string what;
  const auto failure = failure_of(
      [&] {
        for (int i = 0; i < 1000; ++i) p->write(line);  // far more than a pipe holds
      },
      &what);
  ::close(reader);
  EXPECT_EQ(failure, PrinterCondition::no_response);
  EXPECT_NE(what.find("nothing accepted for 150 ms"), std::string::npos) << what;
}

TEST_F(PrinterStreamTest, CommandGetsThePapersTextAndEachJobRunsItOnce) {
  const std::string file = dir_.file("spooled.txt");
  auto p = printer("|cat >> '" + file + "'");
  p->write("    ONE\n\r");
  p->write("    TWO  \n\r");
  p->end_job();
  EXPECT_EQ(dir_.read("spooled.txt"), "    ONE\n    TWO\n");
  p->write("THREE\r");
  p->end_job();
  EXPECT_EQ(dir_.read("spooled.txt"), "    ONE\n    TWO\nTHREE\n");
}

struct CommandFailure : NamedCase {
  std::string command;
  PrinterCondition condition;
  std::string said;   // part of the failure's text
  std::string shown;  // the start of the reason the user is shown
};

class CommandFailureTest : public PrinterStreamTest, public ::testing::WithParamInterface<CommandFailure> {};

// A command fails the job when it is handed over, or as soon as a write cannot go through.
TEST_P(CommandFailureTest, ReportsWhatHappened) {
  auto p = printer(GetParam().command);
  std::string what, reason;
  const auto failure = failure_of(
      [&] {
        for (int i = 0; i < 200; ++i) p->write(std::string(999, 'x') + "\r");
        p->end_job();
      },
      &what, &reason);
  EXPECT_EQ(failure, GetParam().condition);
  EXPECT_NE(what.find(GetParam().said), std::string::npos) << what;
  EXPECT_TRUE(reason.starts_with(GetParam().shown)) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFailureTest,
    ::testing::Values(
        CommandFailure{"ExitsOne", "|cat > /dev/null; exit 1", PrinterCondition::device_fault, "exited with status 1",
                       "command \"cat > /dev/null; exit 1\" exited with status 1"},
        CommandFailure{"SaysWhy", "|cat > /dev/null; echo 'lp: printer jammed' >&2; echo more >&2; exit 2",
                       PrinterCondition::device_fault, "lp: printer jammed", "lp: printer jammed"},
        CommandFailure{"CannotStart", "|/nonexistent/lp -o raw", PrinterCondition::device_fault, "status 127", "sh: "},
        CommandFailure{"StopsReadingEarly", "|head -c 10 > /dev/null", PrinterCondition::device_fault, "Broken pipe",
                       "command \"head -c 10 > /dev/null\": Broken pipe"},
        CommandFailure{"NeverReads", "|sleep 5", PrinterCondition::no_response, "nothing accepted", "command"},
        CommandFailure{"NoCommand", "|  ", PrinterCondition::device_fault, "no command", "CORKLORE_PRINTER"},
        // Megabytes on its error output, nothing read: only the first line, and nothing kept
        // beyond the first 4 KiB of it.
        CommandFailure{"FloodsItsErrorOutput", "|head -c 3000000 /dev/zero | tr '\\0' X >&2; exit 4",
                       PrinterCondition::device_fault, "exited with status 4", std::string(4096, 'X')}),
    [](const auto& info) { return info.param.name; });

// A command that writes much to its error output while it takes the job is read as it goes:
// it never waits on a full pipe, and the job is a success. (The time-out is long here: the
// command talks before it reads.)
TEST_F(PrinterStreamTest, CommandTalkingOnItsErrorOutputIsNeverHeldUp) {
  const std::string file = dir_.file("spooled.txt");
  auto p = make_printer(
      ("|(head -c 2000000 /dev/zero | tr '\\0' Y >&2; cat > '" + file + "'; yes progress | head -c 500000 >&2)")
          .c_str(),
      PrinterOptions{10s});
  for (int i = 0; i < 100; ++i) p->write("LINE\r");
  EXPECT_EQ(failure_of([&] { p->end_job(); }), std::nullopt);
  const std::string spooled = dir_.read("spooled.txt");
  EXPECT_EQ(std::count(spooled.begin(), spooled.end(), '\n'), 100);
}

TEST_F(PrinterStreamTest, CommandThatNeverEndsTimesOutAndIsStopped) {
  auto p = printer("|cat > /dev/null; sleep 5");
  p->write("A\r");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(failure_of([&] { p->end_job(); }), PrinterCondition::no_response);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);  // stopped, not waited for
}

TEST_F(PrinterStreamTest, FullDeviceIsOutOfPaper) {
  auto p = printer("/dev/full");
  EXPECT_EQ(failure_of([&] { p->write("A\r"); }), PrinterCondition::out_of_paper);
}

// A regular file on a full file system: out of paper, and the line that did not fit is not
// left half on the file.
TEST_F(PrinterStreamTest, FullFileSystemIsOutOfPaperWithNoPartLine) {
  const std::string mount_point = dir_.file("small");
  std::filesystem::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "a small file system needs root";
  std::optional<PrinterCondition> failure;
  int printed = 0;
  {
    auto p = printer(mount_point + "/PRINTER.TXT");
    const std::string line = "    " + std::string(95, 'x') + "\r";  // 100 bytes on paper
    failure = failure_of([&] {
      for (; printed < 1000; ++printed) p->write(line);
    });
  }
  const std::string text = dir_.read("small/PRINTER.TXT");
  ::umount2(mount_point.c_str(), MNT_DETACH);
  EXPECT_EQ(failure, PrinterCondition::out_of_paper);
  EXPECT_GT(printed, 0);
  EXPECT_EQ(text.size(), static_cast<std::size_t>(printed) * 100);
}

// --- one print job ---------------------------------------------------------------------

// Counts the jobs ended; the end of a job fails when told to.
class JobCountingPrinter : public Printer {
 public:
  bool end_fails = false;
  int ends = 0;
  void write(std::string_view) override {}
  void end_job() override {
    ++ends;
    if (end_fails) throw PrinterError(PrinterCondition::device_fault, "the spooler refused the job");
  }
};

TEST(PrintJob, EndsOnceOnEveryWayOutAndKeepsTheFirstFailure) {
  struct Case {
    const char* name;
    bool ended;         // end() reached
    bool broken_off;    // an error leaves the job before end()
    bool end_fails;     // the printer fails to end the job
    const char* error;  // what the caller sees, "" for nothing
  } cases[] = {
      {"ended", true, false, false, ""},
      {"end fails", true, false, true, "the spooler refused the job"},
      {"broken off by the printer", false, true, false, "out of paper"},
      {"broken off, and the end fails too", false, true, true, "out of paper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobCountingPrinter printer;
    printer.end_fails = c.end_fails;
    std::string error;
    try {
      PrintJob job(printer);
      printer.write("line\r");
      if (c.broken_off) throw PrinterError(PrinterCondition::out_of_paper, "out of paper");
      if (c.ended) job.end();
    } catch (const PrinterError& e) { error = e.what(); }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(printer.ends, 1) << "a failed end is not tried again";
  }
}

TEST(PrintJob, AnyOtherErrorEndsTheJobToo) {
  JobCountingPrinter printer;
  EXPECT_THROW(
      {
        PrintJob job(printer);
        throw std::runtime_error("a disk error");
      },
      std::runtime_error);
  EXPECT_EQ(printer.ends, 1);
}

}  // namespace
}  // namespace corklore::test
