#include "record/index_format.h"

#include <tuple>

namespace tieba {

namespace {

constexpr std::string_view prefix = "index-";
constexpr std::string_view suffix = ".csv";

}  // namespace

std::string index_file_name(int n) {
  return n <= 1 ? std::string(index_name) : std::string(prefix) + std::to_string(n) + ".csv";
}

int index_file_number(std::string_view name) {
  if (name == index_name) return 1;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  const std::string_view digits = name.substr(prefix.size(), name.size() - 10);
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 2 && n <= max_index_files ? n : 0;
}

std::optional<Date> post_day(std::string_view post_date) {
  const std::optional<Date> day = parse_written_date(post_date);
  if (!day || !is_calendar_date(*day)) return std::nullopt;
  return day;
}

std::optional<Date> post_day_found(std::string_view post_date, Date found) {
  const std::optional<Date> posted = post_day(post_date);
  if (posted && earlier_date(found, *posted)) return found;
  return posted;
}

Date latest_expiry(Date posted) { return days_after(posted, invitation_days); }

std::string latest_expiry(std::string_view post_date) {
  const std::optional<Date> posted = post_day(post_date);
  return posted ? format_date(latest_expiry(*posted)) : "";
}

bool earlier_date(Date a, Date b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

}  // namespace tieba
