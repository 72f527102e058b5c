#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "record/archive.h"
#include "record/index_format.h"
#include "record/index_reader.h"
#include "record/page.h"
#include "record/qr_svg.h"

namespace tieba {

namespace {

namespace fs = std::filesystem;

struct FileState {
  std::uintmax_t size = 0;
  fs::file_time_type modified{};
};

FileState state_of(const fs::path& file) {
  std::error_code error;
  FileState state{fs::file_size(file, error), {}};
  if (error) return {};
  state.modified = fs::last_write_time(file, error);
  return state;
}

}  // namespace

CodePage::CodePage(fs::path work_dir, std::shared_ptr<EarlierDays> earlier)
    : work_dir_(std::move(work_dir)), earlier_(std::move(earlier)) {
  if (!earlier_) earlier_ = std::make_shared<EarlierDays>(work_dir_ / "img_ewm", "");
}

void CodePage::write(Date today) {
  const fs::path root = work_dir_ / "img_ewm";
  std::vector<std::string> problems = earlier_->problems();
  std::vector<std::string> later = refresh(root, today);
  problems.insert(problems.end(), later.begin(), later.end());
  CodeHistory recent;
  std::vector<const Sighting*> rows;
  for (const auto& [path, file] : files_) {
    recent.add(file.fold);
    for (const Sighting& row : file.rows) {
      if (may_be_valid(row, today)) rows.push_back(&row);
    }
  }
  const SightingCounts counts = count_sightings(recent, earlier_->history(), today);
  PageModel model =
      page_model(rows, recent, counts, today, [&](const std::string& day, const std::string& file) {
        std::error_code error;
        return fs::is_regular_file(root / day / file, error);
      });
  model.problems = std::move(problems);
  store_copy(root, page_name, html(model));
}

// A folder's time changes with its entries, but it may not change again for
// entries made within a second or two (it does not under Wine): a listing
// taken that soon after the folder's time is taken again next time.
const std::vector<fs::path>& CodePage::day_indexes(const fs::path& root, const std::string& day) {
  const fs::path folder = root / day;
  std::error_code error;
  const fs::file_time_type modified = fs::last_write_time(folder, error);
  DayFolder& known = days_[day];
  if (!error && known.modified == modified) return known.indexes;
  DayListing listing = list_day(folder);
  const bool settled = fs::file_time_type::clock::now() - modified > std::chrono::seconds(2);
  known = DayFolder{error || !listing.whole || !settled ? fs::file_time_type{} : modified,
                    std::move(listing.indexes)};
  return known.indexes;
}

// A file that changed in any way is read again whole, and its share of the
// fold made anew; so is one whose rows were chosen for a later day than
// `today` (the clock set back).
std::vector<std::string> CodePage::refresh(const fs::path& root, Date today) {
  std::vector<std::string> days = run_days(root);
  days.erase(days.begin(), std::lower_bound(days.begin(), days.end(), earlier_->until()));
  std::erase_if(days_, [&](const auto& known) {
    return !std::binary_search(days.begin(), days.end(), known.first);
  });
  std::vector<std::string> problems;
  std::map<fs::path, KnownFile> kept;
  for (const std::string& day : days) {
    for (const fs::path& file : day_indexes(root, day)) {
      const FileState now = state_of(file);
      const auto known = files_.find(file);
      const bool same = known != files_.end() && known->second.whole &&
                        known->second.size == now.size && known->second.modified == now.modified &&
                        !earlier_date(today, known->second.kept_for);
      KnownFile& file_now =
          kept.emplace(file, same ? std::move(known->second) : read(file, day, today))
              .first->second;
      if (!same) {
        file_now.size = now.size;
        file_now.modified = now.modified;
      }
      if (!file_now.problem.empty()) problems.push_back(file_now.problem);
    }
  }
  files_ = std::move(kept);
  return problems;
}

CodePage::KnownFile CodePage::read(const fs::path& file, const std::string& day, Date today) {
  KnownFile known;
  known.kept_for = today;
  const CodeHistory& earlier = earlier_->history();
  // Under the lock that every run takes to add a row, so that no row is
  // read half written; a file that cannot be locked is read all the same.
  std::error_code unlocked;
  const LockedFile lock(file, unlocked);
  const IndexFileInfo info = read_index_file(file, [&](IndexRow& row) {
    known.fold.add(day, row);
    Sighting sighting{day,
                      std::move(row.invitation),
                      std::move(row.thread),
                      std::move(row.post_date),
                      std::move(row.file),
                      std::move(row.title),
                      std::move(row.group_name),
                      std::move(row.card_expiry),
                      std::move(row.forum)};
    if (!may_be_valid(sighting, today)) return;
    // What the earlier days know of a text that may be shown, looked up
    // once, with the file's own share of the fold.
    known.fold.add_from(earlier, sighting.invitation);
    known.rows.push_back(std::move(sighting));
  });
  known.fold.size();  // folded now, while the rows are at hand
  known.whole = info.status == IndexStatus::read;
  known.problem = info.problem;
  return known;
}

// The drawings kept are those of this page: an expired code's go.
std::string CodePage::html(const PageModel& model) {
  std::map<std::string, std::string> drawn;
  std::vector<const std::string*> missing;
  for (const CodeCard& card : model.cards) {
    const auto kept = drawings_.find(card.text);
    if (kept == drawings_.end()) {
      missing.push_back(&card.text);
    } else {
      drawn.emplace(card.text, std::move(kept->second));
    }
  }
  std::vector<std::string> made = qr_drawings(missing, code_pixels);
  for (std::size_t i = 0; i < missing.size(); ++i) drawn.emplace(*missing[i], std::move(made[i]));
  std::string page = page_html(
      model, [&](const std::string& text) -> const std::string& { return drawn.at(text); });
  drawings_ = std::move(drawn);
  return page;
}

}  // namespace tieba
