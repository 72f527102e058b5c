#include "record/code_history.h"

#include <algorithm>

#include "record/index_format.h"

namespace tieba {

namespace {

std::uint32_t packed(Date date) {
  return static_cast<std::uint32_t>(date.year * 10000 + date.month * 100 + date.day);
}

Date unpacked(std::uint32_t day) {
  return {static_cast<int>(day / 10000), static_cast<int>(day / 100 % 100),
          static_cast<int>(day % 100)};
}

// The least of two packed days, 0 standing for none.
std::uint32_t least(std::uint32_t a, std::uint32_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

// A day that packs into 32 bits and keeps its order.
std::uint32_t packed_day(std::optional<Date> date) {
  return date && date->year > 0 && date->year < 400000 ? packed(*date) : 0;
}

}  // namespace

std::optional<Date> latest_expiry(const CodeSighting& sighting) {
  if (!sighting.earliest_post) return std::nullopt;
  return latest_expiry(*sighting.earliest_post);
}

bool still_valid(const CodeSighting& sighting, Date today) {
  const std::optional<Date> expiry = latest_expiry(sighting);
  return expiry && !earlier_date(*expiry, today);
}

void CodeHistory::add(std::string_view day, std::string_view invitation,
                      std::string_view post_date) {
  const std::optional<Date> found = post_day(day);
  const std::uint32_t seen = packed_day(found);
  if (invitation.empty() || seen == 0) return;
  const std::uint32_t posted = packed_day(post_day_found(post_date, *found));
  const auto it = codes_.find(invitation);
  if (it == codes_.end()) {
    codes_.emplace(std::string(invitation), Known{seen, posted});
    return;
  }
  it->second.first_day = std::min(it->second.first_day, seen);
  it->second.earliest_post = least(it->second.earliest_post, posted);
}

std::optional<CodeSighting> CodeHistory::find(std::string_view invitation) const {
  const auto it = codes_.find(invitation);
  if (it == codes_.end()) return std::nullopt;
  CodeSighting sighting{unpacked(it->second.first_day), std::nullopt};
  if (it->second.earliest_post != 0) sighting.earliest_post = unpacked(it->second.earliest_post);
  return sighting;
}

void CodeHistory::for_each(
    const std::function<void(const std::string&, const CodeSighting&)>& each) const {
  for (const auto& [text, known] : codes_) each(text, *find(text));
}

std::vector<std::string> fold_days(const std::filesystem::path& archive_root,
                                   std::string_view until, CodeHistory& history,
                                   const std::function<void(const IndexFileInfo&)>& problem) {
  std::vector<std::string> days = run_days(archive_root);
  if (!until.empty()) {
    days.erase(std::lower_bound(days.begin(), days.end(), until), days.end());
  }
  for (const std::string& day : days) {
    for (const std::filesystem::path& path : day_index_files(archive_root / day)) {
      const IndexFileInfo info =
          read_index_file(path, [&](IndexRow& row) { history.add(day, row); });
      if (!info.problem.empty()) problem(info);
    }
  }
  return days;
}

}  // namespace tieba
