#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "record/page.h"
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
    EXPECT_NE(html.find(broken.generic_string()), std::string::npos) << html;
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

}  // namespace
}  // namespace tieba
