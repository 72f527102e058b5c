// What the indexes know of each code text across days: the first day it
// was found and the earliest post that showed it. 此前发现 and 最晚失效 of
// a new row come from here, and so does the page's test of which codes
// still work, so that the two never disagree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The rows folded by invitation text. The order of adding does not matter,
// and a row added twice changes nothing: each text keeps the least day and
// the least post day. Memory grows with the number of distinct texts (their
// length and about 100 bytes more each), not with the rows.
class CodeHistory {
 public:
  // A row of the index of run date `day` (a run-date folder's name, or the
  // day itself). Rows with an empty text, or a `day` that is no date, are
  // passed over. The post date counts no later than `day` (post_day_found).
  void add(std::string_view day, std::string_view invitation, std::string_view post_date);
  void add(std::string_view day, const IndexRow& row) { add(day, row.invitation, row.post_date); }

  std::optional<CodeSighting> find(std::string_view invitation) const;
  std::size_t size() const { return codes_.size(); }

  // Every text with what is known of it, in no particular order.
  void for_each(const std::function<void(const std::string& invitation,
                                         const CodeSighting& sighting)>& each) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // Days as yyyymmdd, 0 for none, to keep an entry small.
  struct Known {
    std::uint32_t first_day;
    std::uint32_t earliest_post;
  };
  std::unordered_map<std::string, Known, Hash, std::equal_to<>> codes_;
};

// Adds every row of every index file of the run-date folders under
// `archive_root` (img_ewm) whose date comes before `until` ("%Y-%m-%d";
// empty for all of them), oldest day first. Each file that is not read
// whole as an index goes to `problem` (its rows read before are added), and
// so does one that had records skipped.
// Returns the days read. Throws Failure when the root cannot be listed.
std::vector<std::string> fold_days(const std::filesystem::path& archive_root,
                                   std::string_view until, CodeHistory& history,
                                   const std::function<void(const IndexFileInfo&)>& problem);

}  // namespace tieba
