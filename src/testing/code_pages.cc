/*
 * Puts day folders on disk: an index.csv for each day and a stub picture for each named copy.
 * write_day turns a list of codes into rows through the program's own index functions;
 * write_sample_days calls it for five days, then deletes one copy and writes a sixth index by hand
 * in GBK. Dates are counted from `today`, and the list in sample_valid_codes depends on them, so a
 * change to a row's code or post date may need a change there too.
 */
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
  std::vector<CsvRecord> table{index_header()};
  // The result is dereferenced unchecked, so `day` has to be a date that parse_date accepts.
  const Date date = *parse_date(day);
  int second = 0;
  for (const IndexedCode& code : codes) {
    // Initialisers run in the order written, so `second` has already grown when the picture
    // address uses it: the first code is found at 9:30:00 and gets 1.jpg.
    const IndexRow line{
        .found = format_date_time({date, 9, 30, second++}),
        .file = code.file,
        .invitation = code.invitation,
        .thread = code.thread,
        .post_date = code.post_date,
        .picture = "http://tiebapic.baidu.com/forum/pic/item/" + std::to_string(second) + ".jpg",
        .title = code.title,
        .group_name = code.group_name,
        .card_expiry = code.card_expiry,
        .forum = code.forum};
    // The latest expiry comes from the post date, not from `day`: kLastDay lies in the folder of
    // six days ago but was posted seven days ago.
    table.push_back(
        index_record(written_row(line, "", latest_expiry(code.post_date)), written_places()));
    // The two bytes are the marker that opens a JPEG; there is no image behind them to decode.
    if (!code.file.empty()) std::ofstream(folder / code.file, std::ios::binary) << "\xFF\xD8";
  }
  std::ofstream(folder / "index.csv", std::ios::binary) << csv_text(table);
}

namespace {

const std::string kGroup = "https://weixin.qq.com/g/";
const std::string kThread = "https://tieba.baidu.com/p/91234567";

const std::string kFresh = kGroup + "AwYAAHxx-Hb9mQ2";
const std::string kChinese = "扫码进群, " + kGroup + "AwYAAPq3-xK7";
// The alerts are numbered by where they sit: 1 and 2 in invitation texts, 3 in a thread address, 4
// in a title.
const std::string kScript = "\"><script>alert(1)</script>" + kGroup + "AwYAAJs";
const std::string kImage = "<img src=x onerror=alert(2)>" + kGroup + "AwYAAIm";
const std::string kEmoji = "🙂 福利群 " + kGroup + "AwYAAEm0ji";
const std::string kLastDay = kGroup + "AwYAALa5t-dAy";
const std::string kExpired = kGroup + "AwYAAOld-3xp";
const std::string kSpreadsheet = "进群领福利 " + kGroup + "AwYAAGbk";
const std::string kStaleCard = kGroup + "AwYAASta1e";

// The index header and the words of kSpreadsheet in GBK, as a spreadsheet
// on a Chinese Windows saves them.
const std::string kGbkHeader =
    "\xB7\xA2\xCF\xD6\xCA\xB1\xBC\xE4,\xCE\xC4\xBC\xFE,\xD1\xFB\xC7\xEB\xC1\xB4\xBD\xD3,"
    "\xCC\xFB\xD7\xD3,\xB7\xA2\xCC\xFB\xC8\xD5\xC6\xDA,\xD7\xEE\xCD\xED\xCA\xA7\xD0\xA7,"
    "\xCD\xBC\xC6\xAC\xC1\xB4\xBD\xD3,\xB4\xCB\xC7\xB0\xB7\xA2\xCF\xD6";
const std::string kGbkWords = "\xBD\xF8\xC8\xBA\xC1\xEC\xB8\xA3\xC0\xFB ";

}  // namespace

void write_sample_days(const fs::path& work_dir, Date today) {
  auto day = [&](int before) { return format_date(days_before(today, before)); };
  auto file = [&](std::string stem, int before) {
    stem += '_';
    stem += day(before);
    return stem += ".jpg";
  };
  // kExpired comes back two days ago with a newer post date, yet sample_valid_codes leaves it out:
  // a repost does not revive a code.
  write_day(work_dir, day(8), {{kExpired, kThread + "01", day(8), file("a1b2c3d4e5f6g7h8", 8)}});
  write_day(work_dir, day(6),
            {{kEmoji, kThread + "02", day(6), file("emoji000emoji000", 6)},
             {kLastDay, kThread + "03", day(7), file("lastday0lastday0", 7)}});
  write_day(work_dir, day(2),
            {{kChinese, kThread + "04", day(2), file("chinese0chinese0", 2)},
             {kExpired, kThread + "05", day(2), file("again000again000", 2)},
             {kImage, kThread + "06", day(3), file("image000image000", 3)}});
  // Has to follow write_day, which creates the copy; the index row goes on naming a file that is
  // gone.
  fs::remove(work_dir / "img_ewm" / day(2) / file("chinese0chinese0", 2));
  // The card's date is the seventh field. kFresh gets a day three days ahead, kStaleCard one
  // twenty days back, which keeps it out of the valid codes although it was posted yesterday.
  write_day(work_dir, day(1),
            {{kFresh, kThread + "07", day(1), file("fresh000fresh000", 1), "互粉 交友一群",
              "NLP技术交流5群", day(-3), "互粉"},
             {kEmoji, kThread + "08", day(1), file("emoji111emoji111", 1), "", "", "", "交友"},
             {kStaleCard, kThread + "12", day(1), file("stale000stale000", 1), "加群", "旧群",
              day(20), "互粉"}});
  write_day(work_dir, day(0),
            {{kFresh, kThread + "09", day(1), file("fresh111fresh111", 1)},
             {kFresh, "javascript:alert(3)", day(1), file("fresh222fresh222", 1)},
             {kScript, kThread + "10", day(0), file("script00script00", 0),
              "\"><script>alert(4)</script>", "", "", "<b>互粉</b>"}});
  const fs::path resaved = work_dir / "img_ewm" / day(4);
  fs::create_directories(resaved);
  // Eight columns, the last one empty, with no title, group, card or forum. The digits and
  // addresses are ASCII, which GBK leaves unchanged, so only the header and kGbkWords need GBK
  // bytes.
  std::ofstream(resaved / "index.csv", std::ios::binary)
      << kGbkHeader << "\r\n"
      << day(4) << " 10:00:00,gbk00000gbk00000_" << day(4) << ".jpg," << kGbkWords << kGroup
      << "AwYAAGbk," << kThread << "11," << day(4) << "," << format_date(days_after(today, 3))
      << ",http://tiebapic.baidu.com/forum/pic/item/gbk.jpg,\r\n";
}

// Newest first by the earliest post date: today, then 1, 2, 3, 4, 6 and 7 days ago. kEmoji counts
// from six days ago although it was posted again yesterday.
std::vector<std::string> sample_valid_codes() {
  return {kScript, kFresh, kChinese, kImage, kSpreadsheet, kEmoji, kLastDay};
}

}  // namespace tieba::testing
