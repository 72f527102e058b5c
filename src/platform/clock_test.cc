#include "platform/clock.h"

#include <gtest/gtest.h>

namespace tieba {
namespace {

TEST(ParseDate, ThreeNumbersJoinedBySingleHyphensAndNothingElse) {
  const struct {
    const char* text;
    std::optional<Date> date;
  } cases[] = {
      {"2026-12-18", Date{2026, 12, 18}},
      {"2026-1-5", Date{2026, 1, 5}},
      {"2026-13-40", Date{2026, 13, 40}},
      {"2026-12", std::nullopt},
      {"2026--5-3", std::nullopt},
      {"+2026-1-1", std::nullopt},
      {"2026-1-1x", std::nullopt},
      {"2026-1-1-", std::nullopt},
      {"", std::nullopt},
      {"99999999999-1-1", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Date> date = parse_date(c.text);
    ASSERT_EQ(date.has_value(), c.date.has_value()) << c.text;
    if (date) {
      EXPECT_EQ(format_date(*date), format_date(*c.date)) << c.text;
    }
  }
}

}  // namespace
}  // namespace tieba
