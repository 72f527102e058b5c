// The local calendar date and whole-second pauses.
#pragma once

#include <memory>
#include <string>

namespace tieba {

struct Date {
  int year;
  int month;
  int day;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() = 0;  // the local calendar date
};

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Throws Interrupted when a console interrupt comes during the pause.
  virtual void sleep_seconds(int seconds) = 0;
};

std::string format_date(Date date);  // "%Y-%m-%d"
Date days_before(Date date, int days);

std::unique_ptr<Clock> make_system_clock();
std::unique_ptr<Sleeper> make_system_sleeper();

}  // namespace tieba
