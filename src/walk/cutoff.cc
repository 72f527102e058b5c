/*
 * Tells whether a post is older than the cutoff by parsing its date and comparing year, then
 * month, then day.
 */
#include "walk/cutoff.h"

#include <optional>
#include <tuple>

namespace tieba {

bool posted_before(std::string_view tail_info, Date time7) {
  const std::optional<Date> posted = parse_date(tail_info);
  if (!posted) return false;
  return std::tie(posted->year, posted->month, posted->day) <
         std::tie(time7.year, time7.month, time7.day);
}

}  // namespace tieba
