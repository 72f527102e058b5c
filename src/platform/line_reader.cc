#include "platform/line_reader.h"

#include <utility>

namespace tieba {

// Lines are cut from the front of the buffer by moving start_; the bytes
// that remain are moved to the front only before a fill, so that each byte
// is moved at most once however many lines one fill brings.
std::optional<std::string> LineReader::read_line() {
  std::size_t searched = start_;
  for (;;) {
    if (std::size_t end = buffer_.find('\n', searched); end != std::string::npos) {
      std::string line = buffer_.substr(start_, end - start_);
      start_ = end + 1;
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    buffer_.erase(0, start_);
    start_ = 0;
    searched = buffer_.size();
    if (!fill_(buffer_)) {
      if (buffer_.empty()) return std::nullopt;
      return std::exchange(buffer_, {});
    }
  }
}

}  // namespace tieba
