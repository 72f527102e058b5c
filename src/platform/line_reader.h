// Lines out of input that arrives in pieces, as every console reads it: the
// pieces come from a platform's own fill function.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tieba {

class LineReader {
 public:
  // Appends more input to `buffer` and returns true, or returns false at
  // end of input. It may append nothing and return true; it may throw
  // (Interrupted, say), and the input read so far stays for the next line.
  using Fill = std::function<bool(std::string& buffer)>;

  explicit LineReader(Fill fill) : fill_(std::move(fill)) {}

  // The next line without its "\n" or "\r\n". A last line without a line
  // end is a line too; after it, nullopt, as often as asked.
  std::optional<std::string> read_line();

 private:
  Fill fill_;
  std::string buffer_;
  std::size_t start_ = 0;  // where the next line begins in buffer_
};

}  // namespace tieba
