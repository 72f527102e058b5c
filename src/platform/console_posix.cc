// The console on POSIX: UTF-8 bytes on file descriptors 0, 1 and 2.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/interrupt_posix.h"
#include "platform/line_reader.h"

namespace tieba {
namespace {

// Where the console's error lines go: descriptor 2 until it is taken,
// then a copy of it (-1 when there was none to copy).
int error_fd = 2;

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure("无法写出到控制台");
    text.remove_prefix(static_cast<size_t>(n));
  }
}

class PosixConsole : public Console {
 public:
  void write(std::string_view text) override { write_all(1, text); }

  void error_line(std::string_view text) override {
    std::string line(text);
    line += '\n';
    try {
      if (error_fd >= 0) write_all(error_fd, line);
    } catch (const Failure&) {
      // Nowhere left to say it.
    }
  }

  std::optional<std::string> read_line() override { return lines_.read_line(); }

 private:
  // Reads more input; false at end of input. Reads only once input is
  // there, so that the wait for it is one that an interrupt ends.
  static bool fill(std::string& buffer) {
    char chunk[4096];
    for (;;) {
      wait_for_fd(0, POLLIN, -1);
      ssize_t n = ::read(0, chunk, sizeof chunk);
      if (n > 0) {
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
      }
      if (n == 0) return false;
      if (errno != EINTR && errno != EAGAIN) return false;
    }
  }

  LineReader lines_{fill};
};

}  // namespace

std::unique_ptr<Console> make_system_console() { return std::make_unique<PosixConsole>(); }

void take_standard_error() {
  // Descriptors 0 to 2 that the program was started without are opened on
  // the null device, so that no file the program opens later (libcurl's
  // wake-up pipe, say) becomes its input or output.
  int fd;
  do {
    fd = open("/dev/null", O_RDWR);
  } while (fd >= 0 && fd <= 2);
  if (fd > 2) close(fd);
  error_fd = fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0 && null != 2) {
    dup2(null, 2);
    close(null);
  }
}

}  // namespace tieba
