/*
 * Checks the date comparison of the cutoff, the day arithmetic that yields such a date, and the
 * building of list and thread addresses.
 */
#include "walk/cutoff.h"

#include <gtest/gtest.h>

#include "walk/list_address.h"

namespace tieba {
namespace {

// 2026-5-3 is before the cutoff because 5 is less than 12, though as text it would sort after.
// 2026-13-40 is no real date, yet 13 is greater than 12, so it is not before.
TEST(Cutoff, ComparesDatesAsNumbers) {
  const Date time7{2026, 12, 10};
  const struct {
    const char* tail_info;
    bool before;
  } cases[] = {
      {"2026-12-10", false}, {"2026-12-09", true}, {"2026-12-9", true},  {"2026-12-11", false},
      {"2026-5-3", true},    {"2027-1-1", false},  {"2025-12-31", true}, {"2026-13-40", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posted_before(c.tail_info, time7), c.before) << c.tail_info;
  }
}

TEST(Cutoff, EightDaysBeforeCrossesMonthsAndYears) {
  EXPECT_EQ(format_date(days_before({2026, 12, 18}, 8)), "2026-12-10");
  EXPECT_EQ(format_date(days_before({2027, 1, 3}, 8)), "2026-12-26");
  // 2028 is a leap year: one day back is 29 February, eight are the 22nd.
  EXPECT_EQ(format_date(days_before({2028, 3, 1}, 8)), "2028-02-22");
}

TEST(ListAddress, EncodesEverythingButUnreservedCharacters) {
  EXPECT_EQ(list_address("微信", 50),
            "https://tieba.baidu.com/f?kw=%E5%BE%AE%E4%BF%A1&ie=utf-8&pn=50");
  EXPECT_EQ(list_address("a&pn=9#x%y ~-._", 0),
            "https://tieba.baidu.com/f?kw=a%26pn%3D9%23x%25y%20~-._&ie=utf-8&pn=0");
}

TEST(ListAddress, FollowsOnlyLinksOnTheForumHost) {
  EXPECT_EQ(thread_address("/p/8123"), "https://tieba.baidu.com/p/8123");
  // Appended to the base address, this would turn the forum's host into a user name, and the next
  // case would lengthen the host name.
  EXPECT_EQ(thread_address("@other.host/x"), "");
  EXPECT_EQ(thread_address(".other.host/x"), "");
  EXPECT_EQ(thread_address("https://other.host/p/1"), "");
  EXPECT_EQ(thread_address(""), "");
}

}  // namespace
}  // namespace tieba
