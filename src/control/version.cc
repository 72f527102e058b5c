/*
 * Keeps each version group as a string of digits, so its size is not bound by an integer type.
 * Parsing trims the text, splits it at dots and strips leading zeros from each group. The
 * comparison depends on that stripping, since it takes the longer string for the larger number.
 */
#include "control/version.h"

#include <algorithm>

namespace tieba {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> parse_group(std::string_view digits) {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  // For a group of zeros the search returns npos, and min cuts that to the group's length: "00"
  // becomes "", while "007" becomes "7".
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return std::string(digits);
}

// Numbers written without leading zeros compare by length, then digit by digit.
std::strong_ordering compare_numbers(const std::string& a, const std::string& b) {
  if (auto by_length = a.size() <=> b.size(); by_length != 0) return by_length;
  int c = a.compare(b);
  return c < 0   ? std::strong_ordering::less
         : c > 0 ? std::strong_ordering::greater
                 : std::strong_ordering::equal;
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  text = trim_blanks(text);
  Version version;
  for (;;) {
    size_t dot = text.find('.');
    auto group = parse_group(text.substr(0, dot));
    if (!group) return std::nullopt;
    version.groups_.push_back(std::move(*group));
    if (dot == std::string_view::npos) return version;
    // After a final dot the text left is empty, and the next round refuses it, so "1." fails
    // instead of passing as "1".
    text.remove_prefix(dot + 1);
  }
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  // Has the same form that parse_group gives a group of zeros, so 1 and 1.0 compare equal.
  static const std::string zero;
  size_t n = std::max(a.groups_.size(), b.groups_.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& x = i < a.groups_.size() ? a.groups_[i] : zero;
    const std::string& y = i < b.groups_.size() ? b.groups_[i] : zero;
    if (auto c = compare_numbers(x, y); c != 0) return c;
  }
  return std::strong_ordering::equal;
}

}  // namespace tieba
