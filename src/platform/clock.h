// The local calendar date and time, and whole-second pauses.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tieba {

struct Date {
  int year;
  int month;
  int day;
};

struct DateTime {
  Date date;
  int hour;
  int minute;
  int second;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() = 0;    // the local calendar date
  virtual DateTime now() = 0;  // the local date and time of day, to the second
};

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Throws Interrupted when a console interrupt comes during the pause.
  virtual void sleep_seconds(int seconds) = 0;
};

std::string format_date(Date date);  // "%Y-%m-%d"
// Three decimal numbers joined by single hyphens, year-month-day, as a post
// date is written ("2026-12-1"); nullopt for any other text. No calendar
// check: 2026-13-40 is read as it stands.
std::optional<Date> parse_date(std::string_view text);
// A date as this program writes it into a file or as a spreadsheet saves it
// back: three decimal numbers, year, month and day, joined by single
// hyphens or by single slashes (2026-12-18, 2026/12/18), then nothing or a
// space and a time of day, hours and minutes with or without seconds
// (2026/12/18 9:30, 2026-12-18 09:30:00); nullopt for any other text. No
// calendar check, as parse_date.
std::optional<Date> parse_written_date(std::string_view text);
std::string format_date_time(DateTime when);  // "%Y-%m-%d %H:%M:%S"
// False for a date that names no day of the calendar, like 2026-2-30.
bool is_calendar_date(Date date);
// `date` must be a calendar date.
Date days_before(Date date, int days);
Date days_after(Date date, int days);
// The days from `from` to `to`, negative when `to` comes first; both must be
// calendar dates.
int days_between(Date from, Date to);

std::unique_ptr<Clock> make_system_clock();
std::unique_ptr<Sleeper> make_system_sleeper();

}  // namespace tieba
