#include "screen/card_lines.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace tieba {
namespace {

std::string read_date(std::string_view line, const std::string& post) {
  const std::optional<Date> date = validity_date(line, *parse_date(post));
  return date ? format_date(*date) : "none";
}

TEST(CardLinesTest, ValidityLinesOfTheKnownFormsGiveTheirDate) {
  struct Case {
    const char* line;
    const char* post;
    const char* date;
  };
  for (const Case& c : std::vector<Case>{
           {"该二维码7天内(9月4日前)有效，重新进入将更新", "2026-08-30", "2026-09-04"},
           {"该二维码7天内（9月4日前）有效，重新进入将更新", "2026-08-30", "2026-09-04"},
           {"该二维码7月8日前有效", "2026-07-02", "2026-07-08"},
           {"Valid until 1/22 and will update upon joining", "2026-01-20", "2026-01-22"},
           {"Valid until 12/3", "2026-11-30", "2026-12-03"},
           // As the recogniser spaces it: a blank between any two of its words.
           {"该 二 维 码 7 天 内 (9 月 4 日 前 ) 有 效 ， 重 新", "2026-08-30", "2026-09-04"},
           {"Valid until 1 / 22 and will", "2026-01-20", "2026-01-22"},
           {"该二维码7天内〈9月4日前)有效", "2026-08-30", "2026-09-04"},  // a bracket's look-alike
           // The year that puts it nearest the post, across New Year both ways.
           {"该二维码7天内(1月3日前)有效", "2026-12-29", "2027-01-03"},
           {"Valid until 1/5 and will update upon joining", "2027-12-31", "2028-01-05"},
           {"该二维码12月28日前有效", "2027-01-03", "2026-12-28"},
           {"该二维码2月29日前有效", "2028-02-25", "2028-02-29"},  // a leap year
           // A stale card: up to a year before the post.
           {"该二维码5月1日前有效", "2026-10-10", "2026-05-01"},
           {"该二维码10月11日前有效", "2026-10-10", "2026-10-11"},
       }) {
    EXPECT_EQ(read_date(c.line, c.post), c.date) << c.line << " posted " << c.post;
  }
}

TEST(CardLinesTest, LookAlikesAndImplausibleDatesGiveNone) {
  struct Case {
    const char* line;
    const char* post;
  };
  for (const Case& c : std::vector<Case>{
           {"该二维码7天内(1月9日十)有效", "2026-01-05"},  // not 日前
           {"1月9日十", "2026-01-05"},
           {"该二维码5月5上日前有效", "2026-05-01"},
           {"该二维码7天内(13月2日前)有效", "2026-12-30"},
           {"该二维码7天内(2月30日前)有效", "2026-02-25"},
           {"该二维码2月29日前有效", "2026-02-25"},  // no leap year near
           {"该二维码7天内(0月5日前)有效", "2026-01-01"},
           {"该二维码7天内(4月0日前)有效", "2026-04-01"},
           {"该二维码7天内(9月41日前)有效", "2026-09-01"},
           {"该二维码7天内(9月114日前)有效", "2026-09-01"},
           {"Valid until 13/2 and will update upon joining", "2026-12-30"},
           {"Valid until 1/220 and will update upon joining", "2026-01-20"},
           {"Valid until 1/2/2026", "2026-01-01"},
           {"Valid until 1/22x", "2026-01-20"},
           // More than 8 days after the post, more than a year before it.
           {"该二维码9月20日前有效", "2026-09-11"},
           {"该二维码6月10日前有效", "2026-05-30"},
           {"该二维码3月1日前有效", "2026-10-10"},  // nearest is 2027-03-01, too far after
           // A date without the words around it, or with other words.
           {"9月4日前", "2026-09-01"},
           {"活动9月4日前报名有效", "2026-09-01"},
           {"截止9月4日", "2026-09-01"},
           {"Until the end", "2026-09-01"},
           // Two lines' dates in one that disagree.
           {"该二维码9月4日前有效 该二维码9月5日前有效", "2026-09-01"},
           {"", "2026-09-01"},
       }) {
    EXPECT_EQ(read_date(c.line, c.post), "none") << c.line << " posted " << c.post;
  }
}

TEST(CardLinesTest, DigitsReadWithLittleConfidenceGiveNoDate) {
  const Date post{2026, 8, 30};
  const ReadLine sure{{"该二维码7天内", 95}, {"(9月4日前)", 90}, {"有效", 92}};
  ASSERT_TRUE(validity_date(sure, post));
  ReadLine unsure = sure;
  unsure[1].confidence = least_date_confidence - 1;
  EXPECT_FALSE(validity_date(unsure, post));
  unsure = sure;
  unsure[0].confidence = 5;  // the words around the date may be read badly
  EXPECT_TRUE(validity_date(unsure, post));
}

std::vector<ReadLine> lines_of(const std::vector<std::vector<const char*>>& words,
                               float confidence = 90) {
  std::vector<ReadLine> lines;
  for (const auto& line : words) {
    lines.emplace_back();
    for (const char* word : line) lines.back().push_back({word, confidence});
  }
  return lines;
}

TEST(CardLinesTest, NamesLoseTheirPrefixAndTheRecognisersBlanks) {
  struct Case {
    std::vector<std::vector<const char*>> lines;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{
           {{{"群聊:", "NLP技术交流5群"}}, "NLP技术交流5群"},
           {{{"群聊：NLP技术交流5群"}}, "NLP技术交流5群"},
           {{{"群", "聊", ":", "NLP", "技", "术", "交流", "5", "群"}}, "NLP技术交流5群"},
           {{{"Group:", "TransPixar交流群"}}, "TransPixar交流群"},
           {{{"Group", ":", "Stable", "Diffusion", "学习群"}}, "Stable Diffusion学习群"},
           {{{"武汉Steam二手闲置"}, {"福利群"}}, "武汉Steam二手闲置福利群"},  // wrapped
           {{{"Stable"}, {"Diffusion", "群"}}, "Stable Diffusion群"},
           {{{"（新人）追星群"}}, "(新人)追星群"},  // full-width forms folded
           {{{"【新人]】羽毛球群"}}, "【新人】羽毛球群"},
           {{{"ee", "群聊:", "二手闲置群"}}, "二手闲置群"},  // noise before the prefix
           {{{"群聊天室"}}, "群聊天室"},                     // no prefix: a name of its own
           {{{"群聊:"}}, ""},
           {{{"|"}}, ""},
           {{}, ""},
       }) {
    EXPECT_EQ(group_name(lines_of(c.lines)), c.name) << c.name;
  }
}

TEST(CardLinesTest, ANameTheRecogniserIsUnsureOfIsDropped) {
  std::vector<ReadLine> lines = lines_of({{"群聊:", "二手", "闲置群"}});
  ASSERT_EQ(group_name(lines), "二手闲置群");
  lines[0][2].confidence = least_name_confidence - 1;
  EXPECT_EQ(group_name(lines), "");
  lines = lines_of({{"群聊:", "二手", "闲置群"}});
  lines[0][0].confidence = 1;  // the prefix is not the name
  EXPECT_EQ(group_name(lines), "二手闲置群");
}

TEST(CardLinesTest, ANameIsAtMostAHundredCharacters) {
  std::string long_name;
  for (int i = 0; i < 120; ++i) long_name += "群";
  const std::string name = group_name(lines_of({{long_name.c_str()}}));
  EXPECT_EQ(name.size(), max_name_length * 3);
}

}  // namespace
}  // namespace tieba
