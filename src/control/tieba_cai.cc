#include "control/tieba_cai.h"

#include <filesystem>
#include <utility>

#include "control/notice_check.h"
#include "control/settings.h"
#include "platform/interrupt.h"
#include "platform/shown_path.h"
#include "walk/forum_site.h"

namespace tieba {

tieba_cai::tieba_cai(Platform& platform)
    : headers{{"User-Agent", user_agent}},
      time1(format_date(platform.clock.today())),
      banben(version),
      platform_(platform),
      earlier_(EarlierDays::before_run(platform.work_dir / "img_ewm", *parse_date(time1))),
      record_(
          platform.work_dir, time1,
          [this](const std::string& sentence) {
            platform_.console.error_line("提示：" + sentence);
          },
          earlier_),
      page_(platform.work_dir, earlier_) {}

void tieba_cai::bbgx() { check_notice(platform_, banben); }

void tieba_cai::ba_content(const std::string& kw, long long yeshu) {
  const WalkTools tools{platform_.http, platform_.console, platform_.clock, platform_.sleeper,
                        platform_.interrupts};
  const WalkCounts counts = walk_forum(
      tools, headers, kw, yeshu, [this](const PictureLink& link) { return picture_step(link); });
  print_summary(counts);
  if (page_due_) write_page();
}

void tieba_cai::finish() {
  if (page_due_) write_page();
}

// A page that cannot be written is said once for as long as the reason
// stays the same, and is tried again with the next code.
void tieba_cai::write_page() {
  try {
    page_.write(platform_.clock.today());
    page_due_ = false;
    page_problem_.clear();
  } catch (const std::exception& error) {
    const std::string line =
        "提示：" + std::string(error.what()) + "，仍有效的二维码页面没有更新。";
    if (line != page_problem_) platform_.console.error_line(line);
    page_problem_ = line;
  }
}

std::string tieba_cai::get_img(const std::string& img_url, const std::string& tail_info) {
  const PictureOutcome outcome = screen(img_url, tail_info);
  if (outcome.failed()) std::rethrow_exception(outcome.failure);
  if (!outcome.invitations.empty()) {
    record_.archive(outcome.name, outcome.picture);
  }
  for (std::size_t i = 0; i < outcome.invitations.size(); ++i) print_detection(outcome);
  return outcome.name;
}

PictureOutcome tieba_cai::screen(const std::string& link, const std::string& post_date) {
  const ScreeningTools tools{platform_.http, platform_.random, platform_.interrupts};
  return screen_picture(tools, link, post_date);
}

void tieba_cai::print_detection(const PictureOutcome& outcome) {
  platform_.console.line("检测到微信二维码：" + outcome.name);
}

// The picture is archived once; each detection line gets its row in the
// index right after it is printed, and the page is written when the rows
// are in, so that it shows every code archived however the program ends: a
// second interrupt meanwhile ends the program once the page is written. A
// failed screening, an interrupt among them, goes on to the walk, which
// tells the user of an interrupt; a copy that cannot be made is said here.
PictureReport tieba_cai::picture_step(const PictureLink& link) {
  const PictureOutcome outcome = screen(link.url, link.post_date);
  if (outcome.failed()) std::rethrow_exception(outcome.failure);
  if (outcome.invitations.empty()) return {.read = true, .codes = 0};
  // The cards are read first: an interrupt then skips only the reading, and
  // one that comes while the copy is written is left for what follows.
  const std::vector<CardText> cards = read_cards(outcome, link.post_date);
  const FinishBeforeEnding record_whole;
  try {
    record_.archive(outcome.name, outcome.picture);
  } catch (const Failure& failure) {
    platform_.console.error_line("提示：" + std::string(failure.what()) + "，这个二维码没有保存。");
    return {.read = true, .codes = 0, .lost = true};
  }
  page_due_ = true;
  int expired = 0;
  for (std::size_t i = 0; i < outcome.invitations.size(); ++i) {
    const CardText card = i < cards.size() ? cards[i] : CardText{};
    expired += !card.valid_until.empty() && card.valid_until < time1;
    print_detection(outcome);
    record_.add_row({.found = format_date_time(platform_.clock.now()),
                     .file = outcome.name,
                     .invitation = outcome.invitations[i],
                     .thread = link.thread,
                     .post_date = link.post_date,
                     .picture = link.url,
                     .title = link.title,
                     .group_name = card.group_name,
                     .card_expiry = card.valid_until,
                     .forum = link.forum});
  }
  write_page();
  return {.read = true,
          .codes = static_cast<int>(outcome.invitations.size()),
          .expired_by_card = expired};
}

// What the cards say beside the codes; nothing where an interrupt comes
// meanwhile, which skips only the reading, or where the recogniser fails,
// which is said once a run.
std::vector<CardText> tieba_cai::read_cards(const PictureOutcome& outcome,
                                            const std::string& post_date) {
  const std::optional<Date> posted = parse_date(post_date);
  if (cards_failed_ || !posted || !is_calendar_date(*posted)) return {};
  try {
    return cards_.read(outcome.raster, outcome.codes, *posted, platform_.interrupts);
  } catch (const Interrupted&) {
    platform_.console.line("");
    platform_.console.line("已跳过：读取二维码卡片上的群名称和有效期（图片照常存档）");
  } catch (const std::exception& error) {
    cards_failed_ = true;
    platform_.console.error_line("提示：" + std::string(error.what()) +
                                 "，本次运行不再读取二维码卡片上的群名称和有效期。");
  }
  return {};
}

void tieba_cai::print_summary(const WalkCounts& counts) {
  auto n = [](long long value) { return std::to_string(value); };
  platform_.console.line(
      "本次统计：打开帖子" + n(counts.threads) + "个，近期帖子" + n(counts.recent) +
      "个，检查图片" + n(counts.pictures) + "张，未能读取" + n(counts.unread) + "张，" +
      (counts.lost > 0 ? "存档失败" + n(counts.lost) + "张，" : "") + "发现微信群二维码" +
      n(counts.codes) + "个" +
      (counts.expired_by_card > 0 ? "（其中" + n(counts.expired_by_card) + "个卡片写明已过期）"
                                  : "") +
      "，存于 " + shown_path(std::filesystem::path("img_ewm") / time1 / ""));
}

}  // namespace tieba
