/*
 * Converts between index rows and CSV records, and reads the numbers in file names and post dates.
 * A file's header is turned into ColumnPlaces, through which index_record lays out a row and
 * index_row_of takes one apart, so a file with its columns in another order keeps that order.
 * index_header and written_places belong together: both follow the order of index_columns.
 */
#include "record/index_format.h"

#include <algorithm>
#include <tuple>

namespace tieba {

namespace {

constexpr std::string_view prefix = "index-";
constexpr std::string_view suffix = ".csv";

}  // namespace

ColumnPlaces column_places(const CsvRecord& header) {
  ColumnPlaces places;
  for (std::size_t i = 0; i < index_columns.size(); ++i) {
    const auto it = std::find(header.begin(), header.end(), index_columns[i].name);
    if (it != header.end()) places[i] = static_cast<std::size_t>(it - header.begin());
  }
  return places;
}

bool has_required_columns(const ColumnPlaces& places) {
  return std::all_of(places.begin(), places.begin() + required_columns,
                     [](const std::optional<std::size_t>& at) { return at.has_value(); });
}

CsvRecord index_header() {
  CsvRecord header;
  for (const IndexColumn& column : index_columns) header.emplace_back(column.name);
  return header;
}

ColumnPlaces written_places() {
  ColumnPlaces places;
  for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
  return places;
}

CsvRecord index_record(const IndexRow& row, const ColumnPlaces& places) {
  CsvRecord record;
  for (std::size_t i = 0; i < index_columns.size(); ++i) {
    if (!places[i]) continue;
    // Grows only when needed: places 0 and 11 alone give twelve fields, ten of them empty.
    if (*places[i] >= record.size()) record.resize(*places[i] + 1);
    record[*places[i]] = row.*index_columns[i].field;
  }
  return record;
}

IndexRow index_row_of(CsvRecord& record, const ColumnPlaces& places) {
  IndexRow row;
  for (std::size_t i = 0; i < index_columns.size(); ++i) {
    // A record shorter than its header leaves the remaining fields empty.
    if (places[i] && *places[i] < record.size()) {
      row.*index_columns[i].field = std::move(record[*places[i]]);
    }
  }
  return row;
}

std::string index_file_name(int n) {
  return n <= 1 ? std::string(index_name) : std::string(prefix) + std::to_string(n) + ".csv";
}

int index_file_number(std::string_view name) {
  if (name == index_name) return 1;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  // 10 is the length of prefix and suffix together: index-12.csv has 12 characters and leaves 2
  // digits. The two cannot overlap in a name, so the subtraction does not wrap.
  const std::string_view digits = name.substr(prefix.size(), name.size() - 10);
  // Refusing a leading zero keeps each file number to one spelling, and six digits fit an int.
  if (digits.empty() || digits.size() > 6 || digits[0] == '0') return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // index-1.csv gives 0, since number 1 is index.csv.
  return n >= 2 ? n : 0;
}

std::optional<Date> post_day(std::string_view post_date) {
  const std::optional<Date> day = parse_date(post_date);
  if (!day || !is_calendar_date(*day)) return std::nullopt;
  return day;
}

// For a post of 2026-12-28 this is 2027-01-04.
Date latest_expiry(Date posted) { return days_after(posted, invitation_days); }

std::string latest_expiry(std::string_view post_date) {
  const std::optional<Date> posted = post_day(post_date);
  return posted ? format_date(latest_expiry(*posted)) : "";
}

bool earlier_date(Date a, Date b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

}  // namespace tieba
