// The page count typed at the prompt. On short ASCII inputs the answer must
// agree with a reference written from Python's int() rule: white space
// (space, \t \n \v \f \r) around, an optional sign, ASCII digits with single
// underscores between digits; values saturate at the range of long long.
// On every input, white space added around must not change the answer.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "control/page_count.h"
#include "testing/fuzz_seeds.h"

namespace {

namespace t = tieba::testing;

constexpr std::size_t kReferenceLength = 64;

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool is_python_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<long long> reference(std::string_view text) {
  while (!text.empty() && is_python_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_python_space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  using Magnitude = unsigned __int128;
  constexpr Magnitude kLimit = Magnitude{1} << 64;  // beyond either end
  Magnitude magnitude = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_' && i > 0 && i + 1 < text.size() && text[i - 1] != '_' && text[i + 1] != '_') {
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  if (negative) {
    return magnitude >= static_cast<Magnitude>(kMax) + 1 ? kMin
                                                         : -static_cast<long long>(magnitude);
  }
  return magnitude >= static_cast<Magnitude>(kMax) ? kMax : static_cast<long long>(magnitude);
}

t::Seeds make_seeds() {
  return {
      {"plain", "3"},
      {"spaced", " \t-1_000\r\n"},
      {"large", "+99999999999999999999999"},
      {"smallest", "-9223372036854775808"},
      {"wide", "\u3000\uff12\u0663\u3000"},
      {"mixed", "1\u0662_\U0001D7F9"},
      {"refused", "1__0"},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<long long> count = tieba::parse_page_count(text);
  if (size <= kReferenceLength && is_ascii(text) && count != reference(text)) __builtin_trap();
  if (tieba::parse_page_count(" " + std::string(text) + "\n") != count) __builtin_trap();
  return 0;
}
