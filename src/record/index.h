// The writer of the index of the codes found (index_format.h): one row for
// every detection line, in the order printed, added to the end of the run
// date's index file under a lock that every run takes, so that runs at
// once lose no row. A file is only ever added to, never rewritten, and only
// when it is the program's own: UTF-8 text whose header names every column
// and whose last record has ended, or lacks only its line end (as many
// fields as the header, no quote open), which the run then adds before its
// first row. Half a row at the end of such a file, as
// a run that was killed or ran out of disk leaves it, is set aside in a
// file of its own beside it and cut away, under the lock, said once; the
// run then adds to the file. Else the run's rows go to the next file of the
// day folder (index-2.csv, index-3.csv, ...), said once.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "record/code_history.h"
#include "record/csv.h"
#include "record/index_format.h"

namespace tieba {

class LockedFile;

// The row written for one detection line: the columns of `line` as the
// line gives them, with 此前发现 `earlier` and 最晚失效 `expiry`. Bytes that
// are not UTF-8 in the two addresses are percent-encoded, and in the title,
// the group's name and the forum's replaced, so that the file stays UTF-8;
// their invisible characters are written as the page shows them
// (shown_plain: "\u202E").
IndexRow written_row(IndexRow line, const std::string& earlier, const std::string& expiry);

// The index of one run date, for the whole run. The earlier days' indexes
// are read once, at the first row: those of EarlierDays through it, the
// days after them by the index itself; the day's own files are followed as
// they grow, each byte read once unless a file is replaced. A row costs the
// same however large the day's files are. Memory grows with the number of
// distinct texts (CodeHistory), not with the rows.
class CodeIndex {
 public:
  // Told each problem once, as a sentence: a file that could not be read,
  // a row that could not be written, the file the run's rows go to instead.
  using Warn = std::function<void(const std::string& sentence)>;

  // Writes to the archive folder of `run_date` under `work_dir`. `earlier`
  // holds the days read once; without one, the index makes its own.
  CodeIndex(std::filesystem::path work_dir, std::string run_date, Warn warn,
            std::shared_ptr<EarlierDays> earlier = nullptr);
  ~CodeIndex();
  CodeIndex(CodeIndex&&) noexcept;

  // Adds the row of one detection line, given with every column but 此前发现
  // and 最晚失效: 此前发现 is the first day its text was found, 最晚失效 the
  // earliest post date known for it (this one's included) plus
  // invitation_days. Never throws for a file that cannot be read or written.
  // The first row of a run also removes the temporary files that killed
  // runs left in the archive folder and the day's (remove_stale_temporaries).
  void add(const IndexRow& line);
  // An archive copy of the run could not be made: the warnings after it
  // leave out that the pictures are archived as always.
  void note_lost_picture() { pictures_lost_ = true; }

 private:
  struct Followed;

  std::filesystem::path folder() const;
  std::filesystem::path file(int number) const;
  void read_earlier_days();
  void follow_others();
  bool add_to(int number, const IndexRow& line, std::string& why_not);
  bool set_aside(LockedFile& locked, int number, std::uintmax_t& size);
  EachRow history_rows();
  IndexRow row_for(const IndexRow& line) const;
  void warn_once(const std::string& sentence);
  void warn_incomplete(const std::string& problem);
  Followed& followed(int number);

  std::filesystem::path work_dir_;
  std::string run_date_;
  Warn warn_;
  std::shared_ptr<EarlierDays> earlier_;
  bool earlier_read_ = false;
  CodeHistory history_;  // the days after earlier_'s and the day's own files
  std::map<int, std::unique_ptr<Followed>> files_;
  int target_ = 1;     // the number of the file this run adds to
  int last_seen_ = 0;  // the highest number of a day file seen
  std::set<std::string> told_;
  bool pictures_lost_ = false;
};

}  // namespace tieba
