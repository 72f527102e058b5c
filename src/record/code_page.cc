#include <algorithm>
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

// The page is written whole even when an interrupt is pending: the
// interrupt is left for the walk to take.
class NoInterrupts : public Interrupts {
 public:
  void throw_if_pending() override {}
};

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

CodePage::CodePage(fs::path work_dir) : work_dir_(std::move(work_dir)) {}

void CodePage::write(Date today) {
  const fs::path root = work_dir_ / "img_ewm";
  std::vector<std::string> problems = refresh(root, today);
  std::vector<Sighting> rows;
  for (const auto& [path, file] : files_) {
    for (const Sighting& row : file.rows) {
      if (may_be_valid(row, today)) rows.push_back(row);
    }
  }
  PageModel model =
      page_model(rows, history_, today, [&](const std::string& day, const std::string& file) {
        return days_[day].listing.files.contains(file);
      });
  model.problems = std::move(problems);
  NoInterrupts no_interrupts;
  store_copy(root, page_name, html(model), no_interrupts);
}

const CodePage::DayFolder& CodePage::day_folder(const fs::path& root, const std::string& day) {
  const fs::path folder = root / day;
  std::error_code error;
  const fs::file_time_type modified = fs::last_write_time(folder, error);
  DayFolder& known = days_[day];
  if (!error && known.modified == modified) return known;
  known = DayFolder{modified, list_day(folder)};
  if (error || !known.listing.whole) known.modified = {};  // listed again next time
  return known;
}

// A file that shrank or changed in place, or went, may have lost rows that
// the fold holds: the fold starts again. A file that grew, as the day's
// index does, is read again and its rows fold into what is known.
std::vector<std::string> CodePage::refresh(const fs::path& root, Date today) {
  std::vector<std::pair<fs::path, std::string>> present;  // each file with its day
  const std::vector<std::string> days = run_days(root);
  std::erase_if(days_, [&](const auto& known) {
    return !std::binary_search(days.begin(), days.end(), known.first);
  });
  for (const std::string& day : days) {
    for (const fs::path& file : day_folder(root, day).listing.indexes)
      present.emplace_back(file, day);
  }
  std::vector<FileState> states;
  std::set<fs::path> names;
  bool again = false;
  for (const auto& [file, day] : present) {
    states.push_back(state_of(file));
    names.insert(file);
    const auto known = files_.find(file);
    if (known == files_.end() || !known->second.whole) continue;
    const KnownFile& was = known->second;
    const FileState& now = states.back();
    again = again || now.size < was.size || (now.size == was.size && now.modified != was.modified);
  }
  for (const auto& [file, known] : files_) again = again || !names.contains(file);
  if (again) {
    files_.clear();
    history_ = CodeHistory();
  }
  std::vector<std::string> problems;
  std::map<fs::path, KnownFile> kept;
  for (std::size_t i = 0; i < present.size(); ++i) {
    const auto& [file, day] = present[i];
    const auto known = files_.find(file);
    if (known != files_.end() && known->second.whole && known->second.size == states[i].size &&
        known->second.modified == states[i].modified) {
      kept.emplace(file, std::move(known->second));
      continue;
    }
    KnownFile now = read(file, day, today, problems);
    now.size = states[i].size;
    now.modified = states[i].modified;
    kept.emplace(file, std::move(now));
  }
  files_ = std::move(kept);
  return problems;
}

CodePage::KnownFile CodePage::read(const fs::path& file, const std::string& day, Date today,
                                   std::vector<std::string>& problems) {
  KnownFile known;
  // Under the lock that every run takes to add a row, so that no row is
  // read half written; a file that cannot be locked is read all the same.
  std::error_code unlocked;
  const LockedFile lock(file, unlocked);
  const IndexFileInfo info = read_index_file(file, [&](IndexRow& row) {
    history_.add(day, row);
    Sighting sighting{day,
                      std::move(row.invitation),
                      std::move(row.thread),
                      std::move(row.post_date),
                      std::move(row.file),
                      std::move(row.title)};
    if (may_be_valid(sighting, today)) known.rows.push_back(std::move(sighting));
  });
  known.whole = info.status == IndexStatus::read;
  if (!known.whole) problems.push_back(info.problem);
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
