#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "record/page.h"
#include "testing/code_pages.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

const std::string kCode = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
const Date kToday{2026, 12, 18};

class CodePageTest : public ::testing::Test {
 protected:
  fs::path root() const { return dir.path() / "img_ewm"; }
  std::string page() const { return testing::read_file(root() / page_name); }

  testing::TempDir dir;
};

TEST_F(CodePageTest, TheSampleDaysMakeTheirCardsAndNothingElseIsLeft) {
  testing::write_sample_days(dir.path(), kToday);
  CodePage(dir.path()).write(kToday);
  EXPECT_EQ(testing::folder_entries(root()),
            (std::vector<std::string>{"2026-12-10", "2026-12-12", "2026-12-14", "2026-12-16",
                                      "2026-12-17", "2026-12-18", page_name}));
  const std::string html = page();
  EXPECT_NE(html.find("7 个仍有效的二维码"), std::string::npos) << html;
  EXPECT_NE(html.find("已过期的 1 个未列出"), std::string::npos) << html;
  // Only the copies that exist, and only web addresses, are linked.
  EXPECT_NE(html.find("<a href=\"2026-12-17/fresh000fresh000_2026-12-17.jpg\">"),
            std::string::npos);
  EXPECT_EQ(html.find("chinese0chinese0"), std::string::npos);
  EXPECT_EQ(html.find("javascript:"), std::string::npos);
  std::size_t cards = 0;
  for (std::size_t at = 0; (at = html.find("<article>", at)) != std::string::npos; ++at) ++cards;
  EXPECT_EQ(cards, 7u);
}

// An earlier day as a spreadsheet on a Chinese Windows saves it back: GBK,
// the dates as y/m/d, a time of day with them. Its codes keep their dates:
// one posted then and again today is expired; one posted on 12-16 at 9:30
// has five days left.
TEST_F(CodePageTest, ADaySavedBackBySpreadsheetKeepsItsPostDates) {
  const std::string gbk_header =
      "\xB7\xA2\xCF\xD6\xCA\xB1\xBC\xE4,\xCE\xC4\xBC\xFE,\xD1\xFB\xC7\xEB\xC1\xB4\xBD\xD3,"
      "\xCC\xFB\xD7\xD3,\xB7\xA2\xCC\xFB\xC8\xD5\xC6\xDA,\xD7\xEE\xCD\xED\xCA\xA7\xD0\xA7,"
      "\xCD\xBC\xC6\xAC\xC1\xB4\xBD\xD3,\xB4\xCB\xC7\xB0\xB7\xA2\xCF\xD6\r\n";
  const std::string again = "https://weixin.qq.com/g/again", once = "https://weixin.qq.com/g/once";
  fs::create_directories(root() / "2026-12-16");
  std::ofstream(root() / "2026-12-16" / "index.csv", std::ios::binary)
      << gbk_header << "2026/12/16 9:30,a.jpg," << again << ",t,2026/12/10,2026/12/17,p,\r\n"
      << "2026/12/16 9:31,b.jpg," << once << ",t,2026/12/16 9:30,2026/12/23,p,\r\n";
  testing::write_day(dir.path(), "2026-12-18", {{again, "https://x/p/1", "2026-12-17", "c.jpg"}});
  CodePage(dir.path()).write(kToday);
  const std::string html = page();
  EXPECT_NE(html.find("1 个仍有效的二维码"), std::string::npos) << html;
  EXPECT_NE(html.find("已过期的 1 个未列出"), std::string::npos) << html;
  EXPECT_EQ(html.find("发帖日期不明"), std::string::npos) << html;
  EXPECT_NE(html.find("<dt>最晚失效</dt><dd>2026-12-23</dd>"), std::string::npos) << html;
  EXPECT_EQ(html.find(again), std::string::npos) << html;
}

// A record of a million commas before the last field, or of a field of
// 20 MB, costs the page nothing but a line that names the file.
TEST_F(CodePageTest, ARecordPastTheReadersBoundsIsSkippedAndNamedOnce) {
  testing::write_day(dir.path(), "2026-12-17", {{kCode, "https://x/p/1", "2026-12-17", "a.jpg"}});
  const fs::path index = root() / "2026-12-17" / "index.csv";
  std::ofstream(index, std::ios::binary | std::ios::app)
      << std::string(std::size_t{1} << 20, ',') << "x\r\n"
      << ",," << std::string(std::size_t{20} << 20, 'y') << "\r\n"
      << "2026-12-17 10:00:00,b.jpg,https://weixin.qq.com/g/after,t,2026-12-17\r\n";
  CodePage page_writer(dir.path());
  page_writer.write(kToday);
  const std::string html = page();
  EXPECT_NE(html.find("2 个仍有效的二维码"), std::string::npos) << html;
  const std::string said = "文件 " + index.generic_string() + " 中有过长的记录，已跳过";
  EXPECT_NE(html.find(said), std::string::npos) << html;
  EXPECT_EQ(html.find(said), html.rfind(said));
  EXPECT_EQ(html.find("yyyy"), std::string::npos);
}

TEST_F(CodePageTest, AnIndexThatCannotBeReadIsNamedAndTheOtherDaysStillShow) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& index)> make;
  };
  for (const Case& c : std::vector<Case>{
           {"a folder", [](const fs::path& index) { fs::create_directories(index / "x"); }},
           {"not an index",
            [](const fs::path& index) { std::ofstream(index) << "名字,电话\r\n张三,123\r\n"; }}}) {
    SCOPED_TRACE(c.what);
    testing::TempDir own;
    testing::write_day(own.path(), "2026-12-17", {{kCode, "https://x/p/1", "2026-12-17", "a.jpg"}});
    const fs::path broken = own.path() / "img_ewm" / "2026-12-18" / "index.csv";
    fs::create_directories(broken.parent_path());
    c.make(broken);
    CodePage(own.path()).write(kToday);
    const std::string html = testing::read_file(own.path() / "img_ewm" / page_name);
    EXPECT_NE(html.find("<p class=\"text\">" + kCode + "</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p class=\"warn\">"), std::string::npos) << html;
    EXPECT_NE(html.find(broken.generic_string()), std::string::npos) << html;
  }
}

TEST_F(CodePageTest, ThePageIsReplacedWholeOrNotAtAll) {
  testing::write_day(dir.path(), "2026-12-18", {{kCode, "https://x/p/1", "2026-12-18", "a.jpg"}});
  std::ofstream(root() / page_name) << "old";
  CodePage writer(dir.path());
  writer.write(kToday);
  EXPECT_NE(page().find(kCode), std::string::npos);

  fs::remove(root() / page_name);
  fs::create_directories(root() / page_name / "in the way");
  EXPECT_THROW(writer.write(kToday), Failure);
  EXPECT_TRUE(fs::is_directory(root() / page_name / "in the way"));
  EXPECT_EQ(testing::folder_entries(root()), (std::vector<std::string>{"2026-12-18", page_name}));
}

}  // namespace
}  // namespace tieba
