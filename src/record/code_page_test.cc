#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/shown_path.h"
#include "record/page.h"
#include "record/record.h"
#include "testing/code_pages.h"
#include "testing/fakes.h"
#include "testing/shown_page.h"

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
// 20 MB, costs the page nothing but a line that names the file: on every
// page written from it, in a day of the last 15 as in a day read once a
// run (EarlierDays).
TEST_F(CodePageTest, ARecordPastTheReadersBoundsIsSkippedAndNamedOnEveryPage) {
  for (const std::string day : {"2026-12-17", "2026-11-20"}) {
    SCOPED_TRACE(day);
    testing::TempDir own;
    testing::write_day(own.path(), day, {{kCode, "https://x/p/1", day, "a.jpg"}});
    const fs::path index = own.path() / "img_ewm" / day / "index.csv";
    std::ofstream(index, std::ios::binary | std::ios::app)
        << std::string(std::size_t{1} << 20, ',') << "x\r\n"
        << ",," << std::string(std::size_t{20} << 20, 'y') << "\r\n"
        << day << " 10:00:00,b.jpg,https://weixin.qq.com/g/after,t," << day << "\r\n";
    CodePage page_writer(own.path(), EarlierDays::before_run(own.path() / "img_ewm", kToday));
    for (int write = 1; write <= 2; ++write) {
      SCOPED_TRACE(write);
      page_writer.write(kToday);
      const std::string html = testing::read_file(own.path() / "img_ewm" / page_name);
      if (day == "2026-12-17") {
        EXPECT_NE(html.find("2 个仍有效的二维码"), std::string::npos) << html;
      }
      const std::string said = "文件 " + shown_path(index) + " 中有过长的记录，已跳过";
      EXPECT_NE(html.find(said), std::string::npos) << html;
      EXPECT_EQ(html.find(said), html.rfind(said));
      EXPECT_EQ(html.find("yyyy"), std::string::npos);
    }
  }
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
    EXPECT_EQ(testing::card_texts(html), std::vector<std::string>{kCode}) << html;
    EXPECT_NE(html.find("<p class=\"warn\">"), std::string::npos) << html;
    EXPECT_NE(html.find(shown_path(broken)), std::string::npos) << html;
  }
}

TEST_F(CodePageTest, ThePageIsReplacedWholeOrNotAtAll) {
  testing::write_day(dir.path(), "2026-12-18", {{kCode, "https://x/p/1", "2026-12-18", "a.jpg"}});
  std::ofstream(root() / page_name) << "old";
  CodePage writer(dir.path());
  writer.write(kToday);
  EXPECT_EQ(testing::card_texts(page()), std::vector<std::string>{kCode});

  fs::remove(root() / page_name);
  fs::create_directories(root() / page_name / "in the way");
  EXPECT_THROW(writer.write(kToday), Failure);
  EXPECT_TRUE(fs::is_directory(root() / page_name / "in the way"));
  EXPECT_EQ(testing::folder_entries(root()), (std::vector<std::string>{"2026-12-18", page_name}));
}

// Between two walks the day's index grows while one of its texts goes: a
// code corrected by hand, or a row that the page's day did not keep before
// the clock was set back.
TEST_F(CodePageTest, AnIndexThatGrowsWhileATextGoesShowsOnlyTheTextsItHolds) {
  const std::string corrected = kCode + "-corrected";
  const std::string other = "https://weixin.qq.com/g/AwYAAOther";
  using Days = std::vector<std::pair<std::string, std::vector<testing::IndexedCode>>>;
  struct Case {
    const char* what;
    Days first, then;
    Date then_today;
    std::vector<std::string> shown;  // in the page's order
  };
  const std::vector<Case> cases{
      {"a code corrected by hand",
       {{"2026-12-18", {{kCode, "https://x/p/1", "2026-12-17", "a.jpg"}}}},
       {{"2026-12-18",
         {{corrected, "https://x/p/1", "2026-12-17", "a.jpg"},
          {other, "https://x/p/2", "2026-12-18", "b.jpg"}}}},
       kToday,
       {other, corrected}},
      {"the clock set back a day",
       {{"2026-12-17", {{kCode, "https://x/p/1", "2026-12-10", "a.jpg"}}},
        {"2026-12-18", {{other, "https://x/p/2", "2026-12-17", "b.jpg"}}}},
       {{"2026-12-18",
         {{other, "https://x/p/2", "2026-12-17", "b.jpg"},
          {other, "https://x/p/3", "2026-12-17", "c.jpg"}}}},
       {2026, 12, 17},
       {other, kCode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir own;
    for (const auto& [day, codes] : c.first) testing::write_day(own.path(), day, codes);
    CodePage writer(own.path());
    writer.write(kToday);
    for (const auto& [day, codes] : c.then) testing::write_day(own.path(), day, codes);
    writer.write(c.then_today);
    const std::string html = testing::read_file(own.path() / "img_ewm" / page_name);
    EXPECT_EQ(testing::card_texts(html), c.shown) << html;
    // A new writer, reading every index afresh, makes the same page.
    CodePage(own.path()).write(c.then_today);
    EXPECT_EQ(testing::read_file(own.path() / "img_ewm" / page_name), html);
  }
}

// The index and the page of a run fold the days long past once, together:
// what the index read at its first row is what the page counts, though the
// folder went since.
TEST_F(CodePageTest, TheDaysLongPastAreFoldedOnceForTheIndexAndThePage) {
  const std::string reposted = "https://weixin.qq.com/g/AwYAAReposted";
  testing::write_day(dir.path(), "2026-11-20", {{reposted, "https://x/p/1", "2026-11-20", ""}});
  testing::write_day(dir.path(), "2026-12-17", {{kCode, "https://x/p/2", "2026-12-17", "a.jpg"}});
  const std::shared_ptr<EarlierDays> earlier =
      EarlierDays::before_run(dir.path() / "img_ewm", kToday);
  Record record(
      dir.path(), "2026-12-18", [](const std::string&) {}, earlier);
  record.add_row({.found = "2026-12-18 09:00:00",
                  .file = "b.jpg",
                  .invitation = reposted,
                  .thread = "https://x/p/3",
                  .post_date = "2026-12-18"});
  EXPECT_NE(testing::read_file(root() / "2026-12-18" / "index.csv")
                .find(reposted + ",https://x/p/3,2026-12-18,2026-11-27,,2026-11-20,"),
            std::string::npos);
  fs::remove_all(root() / "2026-11-20");

  CodePage(dir.path(), earlier).write(kToday);
  std::string html = page();
  EXPECT_EQ(testing::card_texts(html), std::vector<std::string>{kCode});
  EXPECT_NE(html.find("已过期的 1 个未列出"), std::string::npos);
  // A page that folds every day itself finds no trace of the first post.
  CodePage(dir.path()).write(kToday);
  html = page();
  EXPECT_EQ(testing::card_texts(html), (std::vector<std::string>{reposted, kCode}));
  EXPECT_EQ(html.find("已过期的"), std::string::npos);
}

TEST_F(CodePageTest, ThePageShowsTheNewestCodesAndSaysHowManyMoreAreValid) {
  std::vector<testing::IndexedCode> codes;
  for (std::size_t n = 0; n < page_cards + 3; ++n) {
    // The last three are the oldest posts.
    codes.push_back({"https://weixin.qq.com/g/" + std::to_string(100000 + n), "https://x/p/1",
                     n < page_cards ? "2026-12-18" : "2026-12-12", ""});
  }
  testing::write_day(dir.path(), "2026-12-18", codes);
  CodePage(dir.path()).write(kToday);
  const std::string html = page();
  std::size_t cards = 0;
  for (std::size_t at = 0; (at = html.find("<article>", at)) != std::string::npos; ++at) ++cards;
  EXPECT_EQ(cards, page_cards);
  EXPECT_NE(html.find(std::to_string(page_cards + 3) + " 个仍有效的二维码"), std::string::npos);
  EXPECT_NE(
      html.find("这里列出最新的 " + std::to_string(page_cards) + " 个，另有 3 个仍有效的未列出"),
      std::string::npos);
  for (std::size_t n = page_cards; n < page_cards + 3; ++n) {
    EXPECT_EQ(html.find(std::to_string(100000 + n)), std::string::npos) << n;
  }
}

// Until when a code works, in words with the day, since a page is read days
// after it was written: by its card where one was read, else by its post.
TEST_F(CodePageTest, EachCardSaysUntilWhenItsCodeWorks) {
  struct Case {
    const char* posted;
    const char* card;
    Date today;
    std::string line;  // "" for a code left out
  };
  for (const Case& c : std::vector<Case>{
           {"2026-12-17", "2026-12-21", kToday,
            "<p class=\"left\">卡片写明 12月21日前有效<span class=\"w\">（还剩 3 天）</span></p>"},
           {"2026-12-17", "2026-12-19", kToday,
            "<p class=\"left soon\">卡片写明 12月19日前有效<span class=\"w\">（还剩 1 "
            "天）</span></p>"},
           {"2026-12-17", "2026-12-18", kToday,
            "<p class=\"left soon\">卡片写明 12月18日前有效<span "
            "class=\"w\">（今天是最后一天）</span></p>"},
           {"2026-12-17", "", kToday,
            "<p class=\"left\">按发帖日期推算，最晚 12月24日失效<span class=\"w\">（还剩 6 "
            "天）</span></p>"},
           {"2026-12-11", "", kToday,
            "<p class=\"left soon\">按发帖日期推算，最晚 12月18日失效<span "
            "class=\"w\">（今天是最后一天）</span></p>"},
           {"2026-12-28",
            "",
            {2026, 12, 30},
            "<p class=\"left\">按发帖日期推算，最晚 2027年1月4日失效<span class=\"w\">（还剩 5 "
            "天）</span></p>"},
           {"2026-12-28",
            "2027-01-02",
            {2026, 12, 30},
            "<p class=\"left\">卡片写明 2027年1月2日前有效<span class=\"w\">（还剩 3 "
            "天）</span></p>"},
           {"2026-12-17", "2026-12-17", kToday, ""}}) {
    SCOPED_TRACE(std::string(c.posted) + ", card " + c.card);
    testing::TempDir own;
    testing::write_day(own.path(), c.posted,
                       {{.invitation = kCode,
                         .thread = "https://x/p/1",
                         .post_date = c.posted,
                         .card_expiry = c.card}});
    CodePage(own.path()).write(c.today);
    const std::string html = testing::read_file(own.path() / "img_ewm" / page_name);
    if (c.line.empty()) {
      EXPECT_TRUE(testing::card_texts(html).empty()) << html;
      EXPECT_NE(html.find("目前没有仍有效的二维码。卡片写明已过期的 1 个未列出。"),
                std::string::npos)
          << html;
    } else {
      EXPECT_NE(html.find(c.line), std::string::npos) << html;
      EXPECT_EQ(html.find("卡片写明已过期"), std::string::npos) << html;
    }
  }
}

// The group's name heads the card, the thread's title beneath it; the
// forums are named; each as text, whatever it holds. The index holds the
// name's bidi override as the escape the page would show.
TEST_F(CodePageTest, TheGroupsNameHeadsTheCardAndTheForumsAreNamed) {
  testing::write_day(
      dir.path(), "2026-12-17",
      {{kCode, "https://x/p/1", "2026-12-17", "a.jpg", "加群", "<i>群</i>\u202E", "", "互粉"},
       {kCode, "https://x/p/2", "2026-12-17", "b.jpg", "", "", "", "<b>交友</b>"}});
  CodePage(dir.path()).write(kToday);
  const std::string html = page();
  EXPECT_NE(html.find("<hgroup><h2><bdi>&lt;i&gt;群&lt;/i&gt;\\u202E"
                      "</bdi></h2><p><bdi>加群</bdi></p></hgroup>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<dt>贴吧</dt><dd><bdi>互粉</bdi>、<bdi>&lt;b&gt;交友&lt;/b&gt;</bdi></dd>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("\u202E"), std::string::npos);
}

}  // namespace
}  // namespace tieba
