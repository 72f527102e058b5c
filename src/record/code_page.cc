#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/errors.h"
#include "record/page.h"
#include "record/qr_svg.h"
#include "screen/archive.h"
#include "screen/csv.h"

namespace tieba {

namespace {

namespace fs = std::filesystem;

// The page is written whole even when an interrupt is pending: the
// interrupt is left for the walk to take.
class NoInterrupts : public Interrupts {
 public:
  void throw_if_pending() override {}
};

bool is_run_date(std::string_view name) {
  if (name.size() != 10) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool hyphen = i == 4 || i == 7;
    if (hyphen ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

// Until the record's reader: index.csv of each day, by its header.
std::vector<Sighting> read_sightings(const fs::path& root, std::vector<std::string>& problems) {
  std::vector<std::string> days;
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (is_run_date(name)) days.push_back(name);
  }
  std::sort(days.begin(), days.end());
  std::vector<Sighting> rows;
  for (const std::string& day : days) {
    if (!fs::is_regular_file(root / day / "index.csv", error)) continue;
    std::ifstream in(root / day / "index.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<CsvRecord> table = csv_records(text);
    if (table.empty()) continue;
    auto column = [&](std::string_view name) {
      return std::find(table[0].begin(), table[0].end(), name) - table[0].begin();
    };
    const auto code = column("邀请链接"), thread = column("帖子"), posted = column("发帖日期"),
               file = column("文件");
    if (code == static_cast<long>(table[0].size())) {
      problems.push_back("无法读取文件 " + (root / day / "index.csv").generic_string());
      continue;
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
      CsvRecord row = table[i];
      row.resize(table[0].size());
      rows.push_back({day, row[code], row[thread], row[posted], row[file]});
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
