#include "platform/line_reader.h"

#include <utility>

namespace tieba {

std::optional<std::string> LineReader::read_line() {
  std::size_t searched = 0;
  for (;;) {
    if (std::size_t end = buffer_.find('\n', searched); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    searched = buffer_.size();
    if (!fill_(buffer_)) {
      if (buffer_.empty()) return std::nullopt;
      return std::exchange(buffer_, {});
    }
  }
}

}  // namespace tieba
