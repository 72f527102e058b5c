#include "walk/cutoff.h"

#include <charconv>
#include <tuple>

namespace tieba {
namespace {

// Reads digits up to the next hyphen (or the end), advancing past it.
int take_number(std::string_view& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)ec;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return value;
}

}  // namespace

bool posted_before(std::string_view tail_info, Date time7) {
  int year = take_number(tail_info);
  int month = take_number(tail_info);
  int day = take_number(tail_info);
  return std::tie(year, month, day) < std::tie(time7.year, time7.month, time7.day);
}

}  // namespace tieba
