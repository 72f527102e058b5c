// What the index of the codes found holds: img_ewm/<run date>/index.csv
// (index-2.csv, index-3.csv, ... beside it when a run cannot add to the
// file before), one row per detection line, for the user's spreadsheet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tieba {

inline constexpr char index_name[] = "index.csv";
// How long a group invitation code works after it is made; none is made
// after the post that shows it.
inline constexpr int invitation_days = 7;

// The header row, in the order written.
inline constexpr std::array<std::string_view, 8> index_columns = {
    "发现时间", "文件", "邀请链接", "帖子", "发帖日期", "最晚失效", "图片链接", "此前发现"};

// How many index files a day folder may have: runs add to no file past it,
// and no reader looks at one.
inline constexpr int max_index_files = 99;

// The name of the n-th index file of a day folder: index.csv for 1,
// index-<n>.csv after it.
std::string index_file_name(int n);
// The n of index_file_name, from 1 to max_index_files, or 0 for any other
// name (index-999999.csv among them).
int index_file_number(std::string_view name);

// The day that a post date or a found time of an index names: three
// numbers, year-month-day, with one or two digits for month and day
// (2026-12-1), or year/month/day as a spreadsheet saves it back, either
// with a time of day or without (parse_written_date: 2026/12/18 9:30);
// nullopt when it names no day of the calendar (2026-13-40, 2026-2-30).
std::optional<Date> post_day(std::string_view post_date);

// post_day of a row of the index of run date `found`, capped at that day:
// no code is posted after the day it was found, whatever a cell says.
std::optional<Date> post_day_found(std::string_view post_date, Date found);

// The last day a code posted on `posted` can still work.
Date latest_expiry(Date posted);

// latest_expiry of the post date, "%Y-%m-%d"; empty when post_day is none.
std::string latest_expiry(std::string_view post_date);

// Whether `a` comes before `b` in the calendar.
bool earlier_date(Date a, Date b);

}  // namespace tieba
