#include <system_error>

#include "record/archive.h"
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

// Every row of every day's index files, oldest day first, each file in its
// order; what could not be read goes to `problems`.
std::vector<Sighting> read_sightings(const fs::path& root, std::vector<std::string>& problems) {
  std::vector<Sighting> rows;
  for (const std::string& day : run_days(root)) {
    for (const fs::path& index : day_index_files(root / day)) {
      const IndexFileInfo info = read_index_file(index, [&](IndexRow& row) {
        rows.push_back({day, std::move(row.invitation), std::move(row.thread),
                        std::move(row.post_date), std::move(row.file)});
      });
      if (info.status != IndexStatus::read) problems.push_back(info.problem);
    }
  }
  return rows;
}

}  // namespace

CodePage::CodePage(fs::path work_dir) : work_dir_(std::move(work_dir)) {}

void CodePage::write(Date today) {
  const fs::path root = work_dir_ / "img_ewm";
  std::vector<std::string> problems;
  const std::vector<Sighting> rows = read_sightings(root, problems);
  PageModel model = page_model(rows, today, [&](const std::string& day, const std::string& file) {
    std::error_code ignored;
    return fs::is_regular_file(root / day / file, ignored);
  });
  model.problems = std::move(problems);
  // The drawings kept are those of this page: an expired code's go.
  std::map<std::string, std::string> drawn;
  const std::string html = page_html(model, [&](const std::string& text) {
    const auto kept = drawings_.find(text);
    if (kept != drawings_.end()) return drawn[text] = std::move(kept->second);
    const std::optional<QrModules> modules = qr_modules(text);
    return drawn[text] = modules ? qr_svg(*modules, code_pixels) : std::string();
  });
  drawings_ = std::move(drawn);
  NoInterrupts no_interrupts;
  store_copy(root, page_name, html, no_interrupts);
}

}  // namespace tieba
