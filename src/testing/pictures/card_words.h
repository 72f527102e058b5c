// What a generated group card says: group names as people name their groups
// (Chinese words, digits, Latin words, circled numbers, brackets half and
// full width), the name line's prefix, the validity line in each of its
// forms, and the dates they carry. Drawn from std::mt19937 alone.
#pragma once

#include <chrono>
#include <random>
#include <string>

namespace tieba::testing {

using Date = std::chrono::year_month_day;

std::string iso_date(const Date& date);
Date days_after(const Date& date, int days);

// A day of 2025 to 2027.
Date random_post_date(std::mt19937& random);

// 2 to about 30 characters; `long_name` makes one long enough to wrap.
std::string random_group_name(std::mt19937& random, bool long_name);

// The line above the code: "群聊: name", "群聊：name" or the name alone;
// "Group: name" or the name alone on an English card.
std::string name_line_of(const std::string& name, bool english, std::mt19937& random);

// The line below the code, for a code valid until `until`:
// "该二维码7天内(9月4日前)有效，重新进入将更新" with half- or full-width
// brackets, the older "该二维码9月4日前有效", or on an English card
// "Valid until 9/4 and will update upon joining".
std::string validity_line_of(const Date& until, bool english, std::mt19937& random);

}  // namespace tieba::testing
