// The console line reader. The input's first byte drives how the rest
// arrives: in pieces of varying size, with empty fills and with fills that
// throw, as an interrupt does. The lines read must be the rest split at
// "\n", each without its "\r\n" or "\n", and a last line without a line
// end; nothing may be lost to a throw, and end of input stays.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_reader.h"
#include "testing/fuzz_seeds.h"

namespace {

namespace t = tieba::testing;

struct Thrown {};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<std::string> expected_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Hands out `text` as the plan says: a small pseudo-random sequence seeded by
// the plan picks, fill by fill, a piece length, an empty fill, or a throw.
class Pieces {
 public:
  Pieces(std::uint8_t plan, std::string_view text) : state_(plan * 2654435761u + 1), text_(text) {}

  bool fill(std::string& buffer) {
    const std::uint32_t roll = next();
    if (roll % 8 == 0) throw Thrown{};
    if (text_.empty()) return false;
    if (roll % 8 == 1) return true;
    const std::size_t length =
        std::min<std::size_t>(text_.size(), 1 + (roll >> 8) % (1u << (roll % 13)));
    buffer += text_.substr(0, length);
    text_.remove_prefix(length);
    return true;
  }

 private:
  std::uint32_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 1;
  }

  std::uint32_t state_;
  std::string_view text_;
};

t::Seeds make_seeds() {
  return {
      {"lines", std::string("\x01") + "a\nbb\r\nccc"},
      {"empty-lines", std::string("\x02") + "\n\r\n\n\r\r\n"},
      {"utf8", std::string("\x03") + "互粉\r\n微信公众号\n2\n"},
      {"long", std::string("\x07") + std::string(3000, 'x') + "\r\n" + std::string(200, '\n')},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Pieces pieces(data[0], text);
  tieba::LineReader reader([&pieces](std::string& buffer) { return pieces.fill(buffer); });
  const std::vector<std::string> expected = expected_lines(text);
  std::size_t next = 0;
  int ends = 0;
  while (ends < 3) {
    std::optional<std::string> line;
    try {
      line = reader.read_line();
    } catch (const Thrown&) {
      continue;
    }
    if (!line) {
      check(next == expected.size());
      ++ends;
      continue;
    }
    check(ends == 0 && next < expected.size() && *line == expected[next]);
    ++next;
  }
  return 0;
}
