#include "testing/code_pages.h"

#include <fstream>

#include "record/csv.h"
#include "record/index.h"

namespace tieba::testing {

namespace fs = std::filesystem;

void write_day(const fs::path& work_dir, const std::string& day,
               const std::vector<IndexedCode>& codes) {
  const fs::path folder = work_dir / "img_ewm" / day;
  fs::create_directories(folder);
  std::vector<CsvRecord> table{CsvRecord(index_columns.begin(), index_columns.end())};
  const Date date = *parse_date(day);
  int second = 0;
  for (const IndexedCode& code : codes) {
    const Detection detection{
        .found = {date, 9, 30, second++},
        .file = code.file,
        .invitation = code.invitation,
        .thread = code.thread,
        .post_date = code.post_date,
        .picture = "http://tiebapic.baidu.com/forum/pic/item/" + std::to_string(second) + ".jpg"};
    table.push_back(index_row(detection, ""));
    if (!code.file.empty()) std::ofstream(folder / code.file, std::ios::binary) << "\xFF\xD8";
  }
  std::ofstream(folder / "index.csv", std::ios::binary) << csv_text(table);
}

namespace {

const std::string kGroup = "https://weixin.qq.com/g/";
const std::string kThread = "https://tieba.baidu.com/p/91234567";

const std::string kFresh = kGroup + "AwYAAHxx-Hb9mQ2";
const std::string kChinese = "扫码进群, " + kGroup + "AwYAAPq3-xK7";
const std::string kScript = "\"><script>alert(1)</script>" + kGroup + "AwYAAJs";
const std::string kImage = "<img src=x onerror=alert(2)>" + kGroup + "AwYAAIm";
const std::string kEmoji = "🙂 福利群 " + kGroup + "AwYAAEm0ji";
const std::string kLastDay = kGroup + "AwYAALa5t-dAy";
const std::string kExpired = kGroup + "AwYAAOld-3xp";

}  // namespace

void write_sample_days(const fs::path& work_dir) {
  write_day(work_dir, "2026-12-10",
            {{kExpired, kThread + "01", "2026-12-10", "a1b2c3d4e5f6g7h8_2026-12-10.jpg"}});
  write_day(work_dir, "2026-12-12",
            {{kEmoji, kThread + "02", "2026-12-12", "emoji000emoji000_2026-12-12.jpg"},
             {kLastDay, kThread + "03", "2026-12-11", "lastday0lastday0_2026-12-11.jpg"}});
  write_day(work_dir, "2026-12-16",
            {{kChinese, kThread + "04", "2026-12-16", "chinese0chinese0_2026-12-16.jpg"},
             {kExpired, kThread + "05", "2026-12-16", "again000again000_2026-12-16.jpg"},
             {kImage, kThread + "06", "2026-12-15", "image000image000_2026-12-15.jpg"}});
  write_day(work_dir, "2026-12-17",
            {{kFresh, kThread + "07", "2026-12-17", "fresh000fresh000_2026-12-17.jpg"},
             {kEmoji, kThread + "08", "2026-12-17", "emoji111emoji111_2026-12-17.jpg"}});
  write_day(work_dir, kSampleToday,
            {{kFresh, kThread + "09", "2026-12-17", "fresh111fresh111_2026-12-17.jpg"},
             {kFresh, "javascript:alert(3)", "2026-12-17", "fresh222fresh222_2026-12-17.jpg"},
             {kScript, kThread + "10", "2026-12-18", "script00script00_2026-12-18.jpg"}});
  fs::remove(work_dir / "img_ewm" / "2026-12-16" / "chinese0chinese0_2026-12-16.jpg");
}

std::vector<std::string> sample_valid_codes() {
  return {kScript, kFresh, kChinese, kImage, kEmoji, kLastDay};
}

}  // namespace tieba::testing
