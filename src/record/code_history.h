// What the indexes know of each code text across days: the first day it
// was found and the earliest post that showed it. 此前发现 and 最晚失效 of
// a new row come from here, and so does the page's test of which codes
// still work, so that the two never disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "record/index_reader.h"

namespace tieba {

struct CodeSighting {
  Date first_day;                     // the run date of the first row with the text
  std::optional<Date> earliest_post;  // the earliest post date of its rows that names a day
};

// The last day the code can still work: its earliest post plus
// invitation_days; nullopt when no post date of it names a day.
std::optional<Date> latest_expiry(const CodeSighting& sighting);

// Whether the code may still work on `today`: latest_expiry is today or
// later. A code with no post date that names a day is not.
bool still_valid(const CodeSighting& sighting, Date today);

// The day a row's post date counts as: the day it names, but never after
// the run date `day` that found it (a post is not found before it is made).
std::optional<Date> counted_post_day(std::string_view day, std::string_view post_date);

// The rows folded by invitation text. The order of adding does not matter,
// and a row added twice changes nothing: each text keeps the least day and
// the least post day (counted_post_day). A text is kept as a 64-bit keyed
// hash of it with its two days, 16 bytes, whatever its length, so that a
// year of history fits in a few tens of megabytes; the key is drawn anew
// each run, so that no text can be made to meet another's on purpose.
class CodeHistory {
 public:
  CodeHistory();
  ~CodeHistory();
  CodeHistory(CodeHistory&&) noexcept;
  CodeHistory& operator=(CodeHistory&&) noexcept;

  // A row of the index of run date `day` (a run-date folder's name, or the
  // day itself). Rows with an empty text, or a `day` that is no date, are
  // passed over.
  void add(std::string_view day, std::string_view invitation, std::string_view post_date);
  void add(std::string_view day, const IndexRow& row) { add(day, row.invitation, row.post_date); }
  // Every text of `other`, as if its rows were added.
  void add(const CodeHistory& other);
  // What `other` knows of one text, as if its rows of the text were added.
  void add_from(const CodeHistory& other, std::string_view invitation);

  std::optional<CodeSighting> find(std::string_view invitation) const;
  // The number of texts.
  std::size_t size() const;

 private:
  friend struct SightingCounts count_sightings(const CodeHistory& a, const CodeHistory& b,
                                               Date today);
  struct Entries;
  void settle() const;

  std::unique_ptr<Entries> entries_;
};

// The sighting of a text in either of two folds, as one fold of both.
std::optional<CodeSighting> find_in(const CodeHistory& a, const CodeHistory& b,
                                    std::string_view invitation);
// Of the texts of two folds, each counted once with its sighting in both:
// those with no post day, and those no longer still_valid on `today`.
struct SightingCounts {
  int undated = 0;
  int expired = 0;
};
SightingCounts count_sightings(const CodeHistory& a, const CodeHistory& b, Date today);

// Adds every row of every index file of the run-date folders under
// `archive_root` (img_ewm) whose date is `from` or later and before `until`
// ("%Y-%m-%d"; empty for no bound), oldest day first. Each file that is not
// read whole as an index (its rows read before are added), or that has
// records past the reader's bounds, goes to `problem`. Returns the days
// read. Throws Failure when the root cannot be listed.
std::vector<std::string> fold_days(const std::filesystem::path& archive_root, std::string_view from,
                                   std::string_view until, CodeHistory& history,
                                   const std::function<void(const IndexFileInfo&)>& problem);

// The days of the archive that a run reads once and then leaves: every
// run-date folder before `until`. The collector makes one for the run and
// hands it to the index and to the page, which read the later days
// themselves. Folded at the first call of history().
class EarlierDays {
 public:
  // How many days before the run date the days read once end: a code of an
  // earlier day cannot be valid on the run date, nor 8 days before it, for
  // a clock set back.
  static constexpr int recent_days = 15;

  // The days of `archive_root` before `until`; an empty `until` names none.
  EarlierDays(std::filesystem::path archive_root, std::string until);
  // The days before the run date `run_date` less recent_days.
  static std::shared_ptr<EarlierDays> before_run(const std::filesystem::path& archive_root,
                                                 Date run_date);

  // The first day that is not one of them; empty when there are none.
  const std::string& until() const { return until_; }
  const CodeHistory& history();
  // The files not read whole, and a root that could not be listed, in words.
  const std::vector<std::string>& problems();

 private:
  void fold();

  std::filesystem::path root_;
  std::string until_;
  bool folded_ = false;
  CodeHistory history_;
  std::vector<std::string> problems_;
};

}  // namespace tieba
