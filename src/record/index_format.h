// What the index of the codes found holds: img_ewm/<run date>/index.csv
// (index-2.csv, index-3.csv, ... beside it when a run cannot add to the
// file before), one row per detection line, for the user's spreadsheet.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "record/csv.h"

namespace tieba {

inline constexpr char index_name[] = "index.csv";
// How long a group invitation code works after it is made; none is made
// after the post that shows it.
inline constexpr int invitation_days = 7;

// One row of an index, a field for each column. A column a file lacks
// reads as empty. (Each field is initialized so that a row may name only
// some of them.)
struct IndexRow {
  std::string found{};       // 发现时间, "%Y-%m-%d %H:%M:%S"
  std::string file{};        // 文件: the archive copy's name in the day folder
  std::string invitation{};  // 邀请链接: the whole text of the code
  std::string thread{};      // 帖子: the thread address
  std::string post_date{};   // 发帖日期, as the thread page wrote it
  std::string expiry{};      // 最晚失效
  std::string picture{};     // 图片链接
  std::string earlier{};     // 此前发现: the first day the text was found before
  std::string title{};       // 帖子标题: the thread's title on the list page
  // Read from the picture: the group's name that its card prints (群名称),
  // and the last day its card says the code is valid (二维码有效期至,
  // "%Y-%m-%d"); empty where none was read.
  std::string group_name{};
  std::string card_expiry{};
  std::string forum{};  // 贴吧: the forum's name, as the user typed it
};

struct IndexColumn {
  std::string_view name;
  std::string IndexRow::*field;
};

// The columns, in the order written: the header names them, and every
// reading and writing of a row goes through this table (its size follows
// from its lines).
inline constexpr auto index_columns = std::to_array<IndexColumn>({
    {"发现时间", &IndexRow::found},
    {"文件", &IndexRow::file},
    {"邀请链接", &IndexRow::invitation},
    {"帖子", &IndexRow::thread},
    {"发帖日期", &IndexRow::post_date},
    {"最晚失效", &IndexRow::expiry},
    {"图片链接", &IndexRow::picture},
    {"此前发现", &IndexRow::earlier},
    {"帖子标题", &IndexRow::title},
    {"群名称", &IndexRow::group_name},
    {"二维码有效期至", &IndexRow::card_expiry},
    {"贴吧", &IndexRow::forum},
});

// A file whose header names the first this many columns is one the program
// may add to; the columns after them came later, and a file without them
// (written before they did) gets its rows without them.
inline constexpr std::size_t required_columns = 8;

// Where each of index_columns stands in a file's header; nullopt for a
// column the header does not name.
using ColumnPlaces = std::array<std::optional<std::size_t>, index_columns.size()>;

// The places of the columns in `header` (a column named twice: the first).
ColumnPlaces column_places(const CsvRecord& header);
// Whether `places` has every one of the required columns.
bool has_required_columns(const ColumnPlaces& places);
// The header as the program writes it, and the places it gives.
CsvRecord index_header();
ColumnPlaces written_places();

// The fields of `row` at `places`, in a record as long as the furthest place
// needs; a column without a place is left out, and a place no column has
// stays empty.
CsvRecord index_record(const IndexRow& row, const ColumnPlaces& places);
// The row of `record` read at `places`; the fields are moved out of it.
IndexRow index_row_of(CsvRecord& record, const ColumnPlaces& places);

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

// The last day a code posted on `posted` can still work.
Date latest_expiry(Date posted);

// latest_expiry of the post date, "%Y-%m-%d"; empty when post_day is none.
std::string latest_expiry(std::string_view post_date);

// Whether `a` comes before `b` in the calendar.
bool earlier_date(Date a, Date b);

}  // namespace tieba
