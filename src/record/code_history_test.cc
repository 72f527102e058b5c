/*
 * Exercises the merging, dating and expiry of code texts, first with rows added by hand and then
 * with index files written into a temporary folder. Rows go in through add and come back through
 * find and size, and two separate folds are read together through find_in and count_sightings. The
 * last tests reach the same fold from disk, through fold_days and EarlierDays. The expected
 * expiries are seven days after the earliest post day that counts. Dates are compared as
 * format_date text.
 */
#include "record/code_history.h"

#include <algorithm>
#include <fstream>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Dates stay plain text here, so that a row can hold one that names no day, such as "2026-2-30".
struct Row {
  const char* day;
  const char* invitation;
  const char* post_date;
};

// "-" stands for a missing date, so a table row can expect one without an optional of its own.
std::string shown(std::optional<Date> date) { return date ? format_date(*date) : "-"; }

TEST(CodeHistoryTest, KeepsTheFirstDayAndTheEarliestPostOfEachText) {
  struct Case {
    const char* what;
    // In the order of adding. The first two cases hold the same two rows swapped, so a result that
    // depends on the order fails one of them.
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
            "2027-01-06"},
           {"a post after the day it was found counts as that day",
            {{"2026-12-18", "A", "2026-12-25"}, {"2026-12-19", "A", "2026-12-24"}},
            "2026-12-18",
            "2026-12-18",
            "2026-12-25"}}) {
    SCOPED_TRACE(c.what);
    CodeHistory history;
    for (const Row& row : c.rows) history.add(row.day, row.invitation, row.post_date);
    // The second pass adds the same rows again; the size must stay 1 and both dates must not move.
    for (const Row& row : c.rows) history.add(row.day, row.invitation, row.post_date);
    ASSERT_EQ(history.size(), 1u);
    const std::optional<CodeSighting> sighting = history.find("A");
    ASSERT_TRUE(sighting);
    EXPECT_EQ(format_date(sighting->first_day), c.first_day);
    // In the last case the posts of 2026-12-25 and 2026-12-24 count as their find days, 2026-12-18
    // and 2026-12-19. The lesser, 2026-12-18, is kept, and seven days on gives 2026-12-25.
    EXPECT_EQ(shown(sighting->earliest_post), c.earliest_post);
    EXPECT_EQ(shown(latest_expiry(*sighting)), c.expiry);
  }
}

TEST(CodeHistoryTest, TextsAreTheirOwnAndEmptyOnesAreNone) {
  CodeHistory history;
  history.add("2026-12-18", "A", "2026-12-17");
  // Differs from the row before only in case. Were the two merged, the earliest post of "A" would
  // become 2026-12-01.
  history.add("2026-12-17", "a", "2026-12-01");
  history.add("2026-12-16", "", "2026-12-01");
  history.add("not a day", "B", "2026-12-01");
  EXPECT_EQ(history.size(), 2u);
  EXPECT_EQ(shown(history.find("A")->earliest_post), "2026-12-17");
  EXPECT_FALSE(history.find("B"));
  EXPECT_FALSE(history.find(""));
}

// Enough texts that the rows added are folded in many times over, each
// text seen again after its first fold.
TEST(CodeHistoryTest, ManyTextsKeepTheirOwnDaysAcrossEveryFold) {
  constexpr int texts = 200000;
  auto text = [](int n) { return "https://weixin.qq.com/g/" + std::to_string(n); };
  // Days run from 2026-01-01 and start over after 300, so a larger n can mean an earlier day.
  auto day = [](int n) { return format_date(days_after({2026, 1, 1}, n % 300)); };
  CodeHistory history;
  for (int n = 0; n < texts; ++n) history.add(day(n + 7), text(n), day(n + 5));
  // Asking for the size here makes the fold settle, so the second pass meets texts already folded
  // in.
  ASSERT_EQ(history.size(), static_cast<std::size_t>(texts));
  // Goes down from the last text in steps of two, so only odd n are seen again, and in the reverse
  // order of the first pass.
  for (int n = texts - 1; n >= 0; n -= 2) history.add(day(n + 3), text(n), day(n + 9));
  // The step 997 is odd, so the samples alternate between texts added once and texts added twice.
  for (int n = 0; n < texts; n += 997) {
    SCOPED_TRACE(n);
    const std::optional<CodeSighting> sighting = history.find(text(n));
    ASSERT_TRUE(sighting);
    const bool again = (texts - 1 - n) % 2 == 0;
    // Days wrap at 300; a post counts as no later than the day found.
    std::string first = day(n + 7), posted = std::min(day(n + 5), day(n + 7));
    // The text forms are zero-padded, so the least string is also the least date. For n = 997 the
    // first row is found on day 104 with a post of day 102, the second on day 100 with a post of
    // day 106. The later post counts as day 100, so both expected dates become day 100.
    if (again) {
      first = std::min(first, day(n + 3));
      posted = std::min({posted, day(n + 9), day(n + 3)});
    }
    EXPECT_EQ(format_date(sighting->first_day), first);
    EXPECT_EQ(shown(sighting->earliest_post), posted);
  }
  // The first number past those added, so a text that was never seen must not be found.
  EXPECT_FALSE(history.find(text(texts)));
  EXPECT_EQ(history.size(), static_cast<std::size_t>(texts));
}

TEST(CodeHistoryTest, TwoFoldsReadAsOne) {
  CodeHistory earlier, recent;
  earlier.add("2026-11-01", "both", "2026-10-30");
  earlier.add("2026-11-02", "old", "2026-11-01");
  // Has its first day in this fold but its only post date in the other, so a right answer needs
  // one half from each.
  earlier.add("2026-11-03", "dated later", "");
  recent.add("2026-12-17", "both", "2026-12-16");
  recent.add("2026-12-18", "new", "2026-12-18");
  recent.add("2026-12-18", "dated later", "2026-12-17");
  const CodeSighting both = *find_in(recent, earlier, "both");
  EXPECT_EQ(format_date(both.first_day), "2026-11-01");
  EXPECT_EQ(shown(both.earliest_post), "2026-10-30");
  EXPECT_EQ(shown(find_in(recent, earlier, "dated later")->earliest_post), "2026-12-17");
  EXPECT_EQ(format_date(find_in(recent, earlier, "dated later")->first_day), "2026-11-03");
  EXPECT_EQ(shown(find_in(recent, earlier, "new")->earliest_post), "2026-12-18");
  EXPECT_FALSE(find_in(recent, earlier, "none"));
  // "both" expired by its earliest post, "old" too; "dated later" and "new"
  // valid until 2026-12-24 and 2026-12-25.
  for (const auto& [today, expired] : std::vector<std::pair<Date, int>>{
           {{2026, 12, 18}, 2}, {{2026, 12, 24}, 2}, {{2026, 12, 25}, 3}, {{2026, 12, 26}, 4}}) {
    SCOPED_TRACE(format_date(today));
    const SightingCounts counts = count_sightings(recent, earlier, today);
    EXPECT_EQ(counts.undated, 0);
    EXPECT_EQ(counts.expired, expired);
    // Swapping the two folds must not change the count.
    EXPECT_EQ(count_sightings(earlier, recent, today).expired, expired);
  }
  CodeHistory undated;
  undated.add("2026-12-18", "undated", "");
  undated.add("2026-12-18", "dated later", "");
  // "dated later" takes its post date 2026-12-17 from recent, which leaves one undated text.
  // Against earlier, where it has no date either, both stay undated.
  EXPECT_EQ(count_sightings(undated, recent, {2026, 12, 18}).undated, 1);
  EXPECT_EQ(count_sightings(undated, earlier, {2026, 12, 18}).undated, 2);
  EXPECT_EQ(count_sightings(undated, CodeHistory(), {2026, 12, 18}).undated, 2);
  // Folding one into another gives the same.
  recent.add(earlier);
  // Six rows over four texts: "both" and "dated later" are in each fold and count once.
  EXPECT_EQ(recent.size(), 4u);
  EXPECT_EQ(shown(recent.find("both")->earliest_post), "2026-10-30");
}

// The post of 2026-12-10 sets the last valid day to 2026-12-17, inclusive. The later post of
// 2026-12-16 would alone reach 2026-12-23, but must not extend it.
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
  // Binary mode keeps the line ends as written on every platform.
  auto put = [&](const std::string& day, const std::string& name, const std::string& rows) {
    fs::create_directories(root / day);
    std::ofstream(root / day / name, std::ios::binary) << header + rows;
  };
  put("2026-12-10", "index.csv", ",,A,,2026-12-09\r\n");
  // A second index file in one folder, with an earlier post for "A" than the day before had; its
  // first day must still come from the older folder.
  put("2026-12-11", "index-2.csv", ",,B,,2026-12-11\r\n,,A,,2026-12-08\r\n");
  // Its header is not that of an index, so this file goes to the problem callback while its
  // neighbour index-2.csv is still folded.
  std::ofstream(root / "2026-12-11" / "index.csv", std::ios::binary) << "name\r\nme\r\n";
  put("2026-12-18", "index.csv", ",,C,,2026-12-18\r\n");
  CodeHistory history;
  std::vector<std::string> problems;
  const std::vector<std::string> days = fold_days(
      root, "", "2026-12-18", history,
      [&](const IndexFileInfo& info) { problems.push_back(info.path.filename().string()); });
  // 2026-12-18 is left out because the upper bound is exclusive; 2026-12-11 counts as read despite
  // its bad file.
  EXPECT_THAT(days, ElementsAre("2026-12-10", "2026-12-11"));
  EXPECT_THAT(problems, ElementsAre("index.csv"));
  EXPECT_EQ(history.size(), 2u);
  EXPECT_EQ(format_date(history.find("A")->first_day), "2026-12-10");
  EXPECT_EQ(shown(history.find("A")->earliest_post), "2026-12-08");
  EXPECT_FALSE(history.find("C"));
  CodeHistory later;
  // The lower bound is inclusive and an empty upper bound leaves the end open. Without 2026-12-10,
  // the first day of "A" moves to 2026-12-11.
  EXPECT_THAT(fold_days(root, "2026-12-11", "", later, [](const IndexFileInfo&) {}),
              ElementsAre("2026-12-11", "2026-12-18"));
  EXPECT_TRUE(later.find("C"));
  EXPECT_EQ(format_date(later.find("A")->first_day), "2026-12-11");
}

TEST(CodeHistoryTest, TheEarlierDaysAreReadOnceAndOnlyBeforeTheirEnd) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "img_ewm";
  const std::string header = "发现时间,文件,邀请链接,帖子,发帖日期\r\n";
  auto put = [&](const std::string& day, const std::string& rows) {
    fs::create_directories(root / day);
    std::ofstream(root / day / "index.csv", std::ios::binary) << header + rows;
  };
  put("2026-12-02", ",,A,,2026-12-01\r\n");
  put("2026-12-03", ",,B,,2026-12-03\r\n");
  // A folder that bears the name of an index file, which gives the fold one problem to report.
  fs::create_directories(root / "2026-11-30" / "index.csv");  // cannot be read
  const std::shared_ptr<EarlierDays> earlier = EarlierDays::before_run(root, {2026, 12, 18});
  // 2026-12-18 less the 15 recent days. That day itself is not among the earlier ones, so "B" is
  // not found.
  EXPECT_EQ(earlier->until(), "2026-12-03");
  // The first call of history() does the fold; later calls answer from it.
  EXPECT_TRUE(earlier->history().find("A"));
  EXPECT_FALSE(earlier->history().find("B"));
  put("2026-12-01", ",,C,,2026-12-01\r\n");  // after the fold: not read
  EXPECT_FALSE(earlier->history().find("C"));
  ASSERT_EQ(earlier->problems().size(), 1u);
  EXPECT_THAT(earlier->problems()[0], ::testing::HasSubstr("2026-11-30"));
  // An empty end names no days, so even the unreadable entry of 2026-11-30 is not reported.
  EarlierDays none(root, "");
  EXPECT_EQ(none.history().size(), 0u);
  EXPECT_TRUE(none.problems().empty());
}

}  // namespace
}  // namespace tieba
