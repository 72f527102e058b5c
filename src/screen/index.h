// The index of the codes found: img_ewm/<run date>/index.csv, one row for
// every detection line, in the order printed, for the user's spreadsheet
// (csv.h). A later run on the same day adds to the day's index; a row
// names the run date of the first row, in that index or an earlier day's,
// with the same invitation text.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "screen/csv.h"

namespace tieba {

inline constexpr char index_name[] = "index.csv";
// How long a group invitation code works after it is made; none is made
// after the post that shows it.
inline constexpr int invitation_days = 7;

// The header row, in the order written.
inline constexpr std::array<std::string_view, 8> index_columns = {
    "发现时间", "文件", "邀请链接", "帖子", "发帖日期", "最晚失效", "图片链接", "此前发现"};

// One detection line.
struct Detection {
  DateTime found;          // local time of the line
  std::string file;        // the archive file's name, as the line shows it
  std::string invitation;  // the whole text of the symbol
  std::string thread;      // the thread address
  std::string post_date;   // as the thread page writes it
  std::string picture;     // the picture link
};

// The post date plus invitation_days, "%Y-%m-%d". The post date is read as
// three numbers, year-month-day, with one or two digits for month and day;
// empty when it does not name a day of the calendar (2026-13-40, 2026-2-30),
// as no day can then be told.
std::string latest_expiry(std::string_view post_date);

// The row of `detection`; `earlier` is the 此前发现 column.
CsvRecord index_row(const Detection& detection, const std::string& earlier);

// The index of the run date's folder as one walk adds to it. Every index it
// cannot read or write is told to `warn` in words and costs nothing else:
// an earlier day's is passed over, and a row that cannot be added to the
// run date's index is lost while the index stays as it was.
class CodeIndex {
 public:
  using Warn = std::function<void(const std::string& problem)>;

  // Writes to the archive folder of `run_date` under `work_dir`.
  CodeIndex(std::filesystem::path work_dir, std::string run_date, Warn warn);

  // Adds the row of `detection` and writes the index anew: to a temporary
  // file that is flushed and renamed over the old one (store_copy), so the
  // index on disk is always whole. Reads the day's index back first, so that
  // rows added since, and columns a person added or moved, are kept. Never
  // throws for a file that cannot be read or written.
  void add(const Detection& detection);

 private:
  void read_earlier_days();
  std::string earlier_finding(const std::vector<CsvRecord>& today, std::size_t invitations,
                              const std::string& invitation) const;

  std::filesystem::path work_dir_;
  std::string run_date_;
  Warn warn_;
  // Invitation text -> run date of its first row in an earlier day's index;
  // read at the walk's first detection.
  std::optional<std::map<std::string, std::string>> earlier_days_;
};

}  // namespace tieba
