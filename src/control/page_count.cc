/*
 * Reads a typed number by decoding the text to code points, trimming white space at both ends,
 * taking at most one sign and passing the rest to parse_digits. Working on code points lets sorted
 * tables recognise spaces and digits of many scripts.
 */
#include "control/page_count.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/utf8.h"

namespace tieba {
namespace {

#include "control/unicode_tables.inc"

bool is_space(char32_t c) { return std::binary_search(std::begin(kSpaces), std::end(kSpaces), c); }

// The digit's value, or -1.
int digit_value(char32_t c) {
  // The table must be ascending: the entry before the upper bound is then the nearest zero at or
  // below c. For '7' after the zero '0' the offset is 7; 'a' is 49 away, so it is no digit.
  auto it = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), c);
  if (it == std::begin(kDigitZeros)) return -1;
  char32_t offset = c - *(it - 1);
  return offset < 10 ? static_cast<int>(offset) : -1;
}

std::optional<long long> parse_digits(const char32_t* p, const char32_t* end, bool negative) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  long long value = 0;  // kept negative while reading, so kMin fits
  bool saturated = false, last_was_digit = false;
  if (p == end) return std::nullopt;
  for (; p != end; ++p) {
    // Clearing last_was_digit makes a second underscore in a row fall through to digit_value,
    // which refuses it.
    if (*p == U'_' && last_was_digit && p + 1 != end) {
      last_was_digit = false;
      continue;
    }
    int d = digit_value(*p);
    if (d < 0) return std::nullopt;
    last_was_digit = true;
    // Tests whether value * 10 - d would pass kMin, without computing it. At value
    // -922337203685477580, d = 8 gives kMin exactly and is kept, while d = 9 saturates. Reading
    // goes on afterwards so that a bad character further along is still refused.
    if (saturated || value < (kMin + d) / 10) {
      saturated = true;
      continue;
    }
    value = value * 10 - d;
  }
  if (!last_was_digit) return std::nullopt;
  if (saturated) return negative ? kMin : kMax;
  if (negative) return value;
  // Negating kMin would overflow, so 9223372036854775808 without a minus sign becomes kMax.
  return value == kMin ? kMax : -value;
}

}  // namespace

std::optional<long long> parse_page_count(std::string_view text) {
  auto points = decode_utf8(text);
  if (!points) return std::nullopt;
  const char32_t* p = points->data();
  const char32_t* end = p + points->size();
  while (p != end && is_space(*p)) ++p;
  while (end != p && is_space(*(end - 1))) --end;
  bool negative = false;
  if (p != end && (*p == U'+' || *p == U'-')) negative = *p++ == U'-';
  return parse_digits(p, end, negative);
}

}  // namespace tieba
