/*
 * Composes a card's words and dates by picking from fixed lists and phrasings with the caller's
 * generator. The group name is built first, name_line_of then puts a prefix before it, and
 * validity_line_of turns a date into the line below the code. Lists and draws together decide what
 * a seed yields, so adding an entry or a draw changes the texts of existing seeds.
 */
#include "testing/pictures/card_words.h"

#include <cstdio>
#include <vector>

namespace tieba::testing {

namespace {

// The array's length is deduced from the argument, so the index stays in range when a list grows.
template <typename T, std::size_t n>
const T& pick(const T (&choices)[n], std::mt19937& random) {
  return choices[random() % n];
}

const char* const places[] = {"北京", "上海", "深圳", "杭州", "成都", "武汉",
                              "南京", "西安", "广州", "重庆", "苏州", "长沙"};
const char* const topics[] = {"技术交流", "学习",     "考研",     "互助",   "福利",   "吃瓜",
                              "宝妈",     "租房",     "二手闲置", "读书会", "摄影",   "跑步",
                              "编程",     "游戏开黑", "考公上岸", "英语角", "副业",   "理财",
                              "健身打卡", "追星",     "美食探店", "旅行",   "自习室", "求职内推",
                              "家长",     "钓鱼",     "露营",     "宠物",   "剧本杀", "羽毛球"};
const char* const latin[] = {
    "NLP",  "AI",   "Python", "Java", "GPT", "TransPixar", "ComfyUI", "Stable Diffusion",
    "LLM",  "Rust", "iOS",    "Vlog", "CPA", "PS5",        "Steam",   "MBTI",
    "AIGC", "Go"};
const char* const suffixes[] = {"群",     "交流群", "粉丝群", "福利群", "互助群",
                                "学习群", "大群",   "分享群", "小组"};
const char* const circled[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩"};
const char* const tags[] = {"官方", "内部", "新人", "2群", "已满", "禁广告", "限女生", "福利"};

// "(官方)", "（官方）" or "【官方】".
std::string bracketed(const std::string& tag, std::mt19937& random) {
  switch (random() % 3) {
    case 0:
      return "(" + tag + ")";
    case 1:
      return "（" + tag + "）";
    default:
      return "【" + tag + "】";
  }
}

// A third of the numbers are circled, 1 to 10. Of the rest a quarter run up to 2025, the others up
// to 20.
std::string number(std::mt19937& random) {
  if (random() % 3 == 0) return pick(circled, random);
  const unsigned largest = random() % 4 == 0 ? 2025 : 20;
  return std::to_string(1 + random() % largest);
}

}  // namespace

std::string iso_date(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  return text;
}

// Goes through a day count, so that month and year ends roll over: 29 December 2025 plus 5 is 3
// January 2026. Negative days go back.
Date days_after(const Date& date, int days) {
  return Date(std::chrono::sys_days(date) + std::chrono::days(days));
}

Date random_post_date(std::mt19937& random) {
  const Date first{std::chrono::year(2025), std::chrono::January, std::chrono::day(1)};
  // 1095 is three years of 365 days, none of them a leap year, so the last day possible is 31
  // December 2027.
  return days_after(first, int(random() % 1095));
}

// A topic and a suffix are added whatever the draws, so the name is not empty; the other parts
// come and go.
std::string random_group_name(std::mt19937& random, bool long_name) {
  std::string name;
  if (random() % 6 == 0) name += bracketed(pick(tags, random), random);
  if (random() % 4 == 0) name += pick(places, random);
  if (random() % 3 == 0) name += pick(latin, random);
  name += pick(topics, random);
  if (long_name) {
    name += pick(topics, random);
    name += pick(latin, random);
    name += pick(topics, random);
  }
  if (random() % 2 == 0) name += number(random);
  name += pick(suffixes, random);
  if (random() % 4 == 0) name += number(random);
  if (long_name || random() % 5 == 0) name += bracketed(pick(tags, random), random);
  return name;
}

std::string name_line_of(const std::string& name, bool english, std::mt19937& random) {
  // With two choices an English card cannot reach the default, which is Chinese.
  switch (random() % (english ? 2 : 3)) {
    case 0:
      return name;
    case 1:
      return (english ? "Group: " : "群聊: ") + name;
    default:
      return "群聊：" + name;
  }
}

std::string validity_line_of(const Date& until, bool english, std::mt19937& random) {
  const std::string month = std::to_string(unsigned(until.month()));
  const std::string day = std::to_string(unsigned(until.day()));
  if (english) return "Valid until " + month + "/" + day + " and will update upon joining";
  const std::string date = month + "月" + day + "日前";
  // The default takes two of the four values, so half-width brackets come up half the time. An
  // English line returns earlier and uses no draw.
  switch (random() % 4) {
    case 0:
      return "该二维码" + date + "有效";
    case 1:
      return "该二维码7天内（" + date + "）有效，重新进入将更新";
    default:
      return "该二维码7天内(" + date + ")有效，重新进入将更新";
  }
}

}  // namespace tieba::testing
