// The index of the codes found: img_ewm/<run date>/index.csv, one row for
// every detection line, in the order printed, for the user's spreadsheet
// (csv.h). A later run on the same day adds to the day's index; a row
// names the run date of the first row, in that index or an earlier day's,
// with the same invitation text.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "record/csv.h"
#include "record/index_format.h"

namespace tieba {

// One detection line.
struct Detection {
  DateTime found;          // local time of the line
  std::string file;        // the archive file's name, as the line shows it
  std::string invitation;  // the whole text of the symbol
  std::string thread;      // the thread address
  std::string post_date;   // as the thread page writes it
  std::string picture;     // the picture link
};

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
