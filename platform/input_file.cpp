#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>

namespace corklore {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
  throw InputError("cannot " + what + " " + path + ": " + std::strerror(err));
}

// Reads of a file descriptor, a piece at a time, closed with the stream.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~DescriptorBuffer() override { ::close(fd_); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
      const ssize_t got = ::read(fd_, piece_, sizeof piece_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fail("read", path_, errno);
      if (got == 0) return traits_type::eof();
      setg(piece_, piece_, piece_ + got);
      return traits_type::to_int_type(*gptr());
    }
  }

 private:
  int fd_;
  std::string path_;
  char piece_[64 * 1024];
};

class InputFileStream : public std::istream {
 public:
  InputFileStream(int fd, const std::string& path) : std::istream(nullptr), buffer_(fd, path) {
    rdbuf(&buffer_);
    // The buffer's InputError reaches the reader instead of ending the text quietly.
    exceptions(std::ios::badbit);
  }

 private:
  DescriptorBuffer buffer_;
};

}  // namespace

std::unique_ptr<std::istream> open_input_file(const std::string& path) {
  // O_NONBLOCK: a FIFO without a writer opens at once (and then reads as empty).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) fail("read", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fail("examine", path, err);
  }
  const bool readable = S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
  if (!readable) {
    ::close(fd);
    throw InputError("cannot read " + path + ": it is " +
                     (S_ISDIR(st.st_mode) ? std::string("a directory") : std::string("no file to read")));
  }
  // From here on reads wait for their bytes, as they would on standard input.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    fail("read", path, err);
  }
  return std::make_unique<InputFileStream>(fd, path);
}

}  // namespace corklore
