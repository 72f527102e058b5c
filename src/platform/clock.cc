#include "platform/clock.h"

#include <chrono>
#include <cstdio>

namespace tieba {

std::string format_date(Date date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

Date days_before(Date date, int days) {
  using namespace std::chrono;
  year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                     day{static_cast<unsigned>(date.day)}};
  year_month_day earlier{sys_days{ymd} - std::chrono::days{days}};
  return {static_cast<int>(earlier.year()), static_cast<int>(unsigned{earlier.month()}),
          static_cast<int>(unsigned{earlier.day()})};
}

}  // namespace tieba
