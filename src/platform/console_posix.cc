// The console on POSIX: UTF-8 bytes on file descriptors 0, 1 and 2.
#include <errno.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/interrupt.h"

namespace tieba {
namespace {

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
      write_all(2, line);
    } catch (const Failure&) {
      // Nowhere left to say it.
    }
  }

  std::optional<std::string> read_line() override {
    std::string line;
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        line.append(buffer_, 0, end);
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      line += buffer_;
      buffer_.clear();
      if (!fill()) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    }
  }

 private:
  // Reads more input; false at end of input.
  bool fill() {
    char chunk[4096];
    for (;;) {
      throw_if_interrupted();
      ssize_t n = ::read(0, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.assign(chunk, static_cast<size_t>(n));
        return true;
      }
      if (n == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  std::string buffer_;
};

}  // namespace

std::unique_ptr<Console> make_system_console() { return std::make_unique<PosixConsole>(); }

}  // namespace tieba
