/*
 * Converts dates to and from text and does day arithmetic on them. The parsing helpers share one
 * string_view and take what they read off its front, so whatever is left after the date decides
 * whether the text is accepted. Parsing looks at the form alone; is_calendar_date has to be asked
 * before the arithmetic, which goes through a running count of days.
 */
#include "platform/clock.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace tieba {

std::string format_date(Date date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

namespace {

// The digits at the start of `text`, taken off it; nullopt when there are none.
std::optional<int> take_number(std::string_view& text) {
  // from_chars would accept a minus sign, and "2026--5-3" would then give month -5.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits that do not fit an int, like 99999999999, count as no number.
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool take(std::string_view& text, char c) {
  if (!text.starts_with(c)) return false;
  text.remove_prefix(1);
  return true;
}

// Year, month and day joined by `separator`, taken off the text.
std::optional<Date> take_date(std::string_view& text, char separator) {
  const std::optional<int> year = take_number(text);
  if (!year || !take(text, separator)) return std::nullopt;
  const std::optional<int> month = take_number(text);
  if (!month || !take(text, separator)) return std::nullopt;
  const std::optional<int> day = take_number(text);
  if (!day) return std::nullopt;
  return Date{*year, *month, *day};
}

// A number of one or two digits from 0 to `most`, taken off the text.
bool take_part(std::string_view& text, int most) {
  const std::size_t before = text.size();
  const std::optional<int> value = take_number(text);
  // The drop in size counts the digits, leading zeros included: "009" takes three and fails,
  // although its value is 9.
  return value && before - text.size() <= 2 && *value <= most;
}

// " h:mm" or " h:mm:ss", with hours 0 to 23.
bool is_time_of_day(std::string_view text) {
  // The order matters, as each step takes its piece off the text: " 9:30" loses the space, 9, the
  // colon and 30, and ends empty.
  if (!take(text, ' ') || !take_part(text, 23) || !take(text, ':') || !take_part(text, 59)) {
    return false;
  }
  return text.empty() || (take(text, ':') && take_part(text, 59) && text.empty());
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
  const std::optional<Date> date = take_date(text, '-');
  return date && text.empty() ? date : std::nullopt;
}

std::optional<Date> parse_written_date(std::string_view text) {
  // One slash anywhere makes it the separator for both joints, so "2026/12-18" fails at the
  // hyphen.
  const char separator = text.find('/') == text.npos ? '-' : '/';
  const std::optional<Date> date = take_date(text, separator);
  if (!date || !(text.empty() || is_time_of_day(text))) return std::nullopt;
  return date;
}

std::string format_date_time(DateTime when) {
  char text[32];
  // The leading space is the one between date and time.
  std::snprintf(text, sizeof text, " %02d:%02d:%02d", when.hour, when.minute, when.second);
  return format_date(when.date) + text;
}

namespace {

std::chrono::year_month_day calendar(Date date) {
  using namespace std::chrono;
  // Builds the value without checking it; February 30 gives one whose ok() is false.
  return {year{date.year}, month{static_cast<unsigned>(date.month)},
          day{static_cast<unsigned>(date.day)}};
}

}  // namespace

bool is_calendar_date(Date date) {
  // Out-of-range numbers would wrap in the unsigned month and day.
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31 &&
         date.year >= -32767 && date.year <= 32767 && calendar(date).ok();
}

Date days_before(Date date, int days) { return days_after(date, -days); }

Date days_after(Date date, int days) {
  using namespace std::chrono;
  // Adding to a day count carries over month and year ends: 2026-12-31 and 1 day give 2027-01-01.
  year_month_day later{sys_days{calendar(date)} + std::chrono::days{days}};
  return {static_cast<int>(later.year()), static_cast<int>(unsigned{later.month()}),
          static_cast<int>(unsigned{later.day()})};
}

int days_between(Date from, Date to) {
  using namespace std::chrono;
  // Counts the steps between the dates, not both ends: 2026-2-27 to 2026-3-1 is 2.
  return static_cast<int>((sys_days{calendar(to)} - sys_days{calendar(from)}).count());
}

}  // namespace tieba
