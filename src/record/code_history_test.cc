#include "record/code_history.h"

#include <fstream>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

struct Row {
  const char* day;
  const char* invitation;
  const char* post_date;
};

std::string shown(std::optional<Date> date) { return date ? format_date(*date) : "-"; }

TEST(CodeHistoryTest, KeepsTheFirstDayAndTheEarliestPostOfEachText) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    const char* first_day;
    const char* earliest_post;
    const char* expiry;
  };
  for (const Case& c : std::vector<Case>{
           {"posted twice, found later",
            {{"2026-12-18", "A", "2026-12-16"}, {"2026-12-11", "A", "2026-12-10"}},
            "2026-12-11",
            "2026-12-10",
            "2026-12-17"},
           {"a later post does not move it",
            {{"2026-12-11", "A", "2026-12-10"}, {"2026-12-18", "A", "2026-12-16"}},
            "2026-12-11",
            "2026-12-10",
            "2026-12-17"},
           {"one-digit months and days",
            {{"2026-12-18", "A", "2026-12-9"}, {"2026-12-18", "A", "2026-12-10"}},
            "2026-12-18",
            "2026-12-09",
            "2026-12-16"},
           {"a post date that names no day is passed over",
            {{"2026-12-18", "A", "2026-2-30"},
             {"2026-12-17", "A", "2026-12-12"},
             {"2026-12-16", "A", ""}},
            "2026-12-16",
            "2026-12-12",
            "2026-12-19"},
           {"no post date at all", {{"2026-12-18", "A", "yesterday"}}, "2026-12-18", "-", "-"},
           {"across a year",
            {{"2027-01-02", "A", "2026-12-30"}},
            "2027-01-02",
            "2026-12-30",
            "2027-01-06"}}) {
    SCOPED_TRACE(c.what);
    CodeHistory history;
    for (const Row& row : c.rows) history.add(row.day, row.invitation, row.post_date);
    for (const Row& row : c.rows) history.add(row.day, row.invitation, row.post_date);
    ASSERT_EQ(history.size(), 1u);
    const std::optional<CodeSighting> sighting = history.find("A");
    ASSERT_TRUE(sighting);
    EXPECT_EQ(format_date(sighting->first_day), c.first_day);
    EXPECT_EQ(shown(sighting->earliest_post), c.earliest_post);
    EXPECT_EQ(shown(latest_expiry(*sighting)), c.expiry);
  }
}

TEST(CodeHistoryTest, TextsAreTheirOwnAndEmptyOnesAreNone) {
  CodeHistory history;
  history.add("2026-12-18", "A", "2026-12-17");
  history.add("2026-12-17", "a", "2026-12-01");
  history.add("2026-12-16", "", "2026-12-01");
  history.add("not a day", "B", "2026-12-01");
  EXPECT_EQ(history.size(), 2u);
  EXPECT_EQ(shown(history.find("A")->earliest_post), "2026-12-17");
  EXPECT_FALSE(history.find("B"));
  EXPECT_FALSE(history.find(""));
  std::vector<std::string> all;
  history.for_each([&](const std::string& text, const CodeSighting&) { all.push_back(text); });
  std::sort(all.begin(), all.end());
  EXPECT_THAT(all, ElementsAre("A", "a"));
}

TEST(CodeHistoryTest, ValidThroughItsLatestExpiry) {
  CodeHistory history;
  history.add("2026-12-11", "A", "2026-12-10");
  history.add("2026-12-18", "A", "2026-12-16");
  history.add("2026-12-18", "undated", "");
  const CodeSighting a = *history.find("A");
  EXPECT_TRUE(still_valid(a, {2026, 12, 16}));
  EXPECT_TRUE(still_valid(a, {2026, 12, 17}));
  EXPECT_FALSE(still_valid(a, {2026, 12, 18}));
  EXPECT_FALSE(still_valid(*history.find("undated"), {2026, 12, 18}));
}

TEST(CodeHistoryTest, FoldsTheDaysBeforeAGivenOneFromEveryIndexFile) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "img_ewm";
  const std::string header =
      "\xEF\xBB\xBF发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现\r\n";
  auto put = [&](const std::string& day, const std::string& name, const std::string& rows) {
    fs::create_directories(root / day);
    std::ofstream(root / day / name, std::ios::binary) << header + rows;
  };
  put("2026-12-10", "index.csv", ",,A,,2026-12-09\r\n");
  put("2026-12-11", "index-2.csv", ",,B,,2026-12-11\r\n,,A,,2026-12-08\r\n");
  std::ofstream(root / "2026-12-11" / "index.csv", std::ios::binary) << "name\r\nme\r\n";
  put("2026-12-18", "index.csv", ",,C,,2026-12-18\r\n");
  CodeHistory history;
  std::vector<std::string> problems;
  const std::vector<std::string> days = fold_days(
      root, "2026-12-18", history,
      [&](const IndexFileInfo& info) { problems.push_back(info.path.filename().string()); });
  EXPECT_THAT(days, ElementsAre("2026-12-10", "2026-12-11"));
  EXPECT_THAT(problems, ElementsAre("index.csv"));
  EXPECT_EQ(history.size(), 2u);
  EXPECT_EQ(format_date(history.find("A")->first_day), "2026-12-10");
  EXPECT_EQ(shown(history.find("A")->earliest_post), "2026-12-08");
  EXPECT_FALSE(history.find("C"));
  fold_days(root, "", history, [](const IndexFileInfo&) {});
  EXPECT_TRUE(history.find("C"));
}

}  // namespace
}  // namespace tieba
