/*
 * Builds a small forum whose right results are known in advance, and checks what a run of the
 * program made of it: its archive, index, output and requests. One object renders its pictures and
 * fixes its thread dates when it is constructed; the routes serve those values and the checks
 * compare against the same ones. The archived picture's name can't be foretold, so the archive
 * check returns it for the index and output checks. Other dates are worked out afresh at each
 * call, so construction, run and checks have to fall on one local day.
 */
#include "testing/local_forum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <regex>

#include "platform/clock.h"
#include "record/csv.h"
#include "record/index_format.h"
#include "screen/invitation.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"
#include "testing/pictures/card_drawing.h"
#include "testing/pictures/pictures.h"
#include "walk/forum_site.h"

namespace tieba::testing {
namespace {

// Targets are matched exactly, so the forum name 互粉 stands here percent-encoded; the page offset,
// 0 or 50, is appended.
const std::string kList = "/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";
const std::string kPicture = "/forum/w%3D580/sign=";
const std::string kGroup = "NLP技术交流5群";

// The day the invitation's card says its code is valid until: four days
// from today, six after its post.
Date card_day() { return *parse_date(local_date_before(-4)); }

// The group's card, light, as a phone saves it.
std::string invitation_card() {
  const Date day = card_day();
  const std::string line = "该二维码7天内(" + std::to_string(day.month) + "月" +
                           std::to_string(day.day) + "日前)有效，重新进入将更新";
  Typeface typeface(Font::noto_sans_cjk);
  // A fixed seed, so that whatever the drawing takes from the generator repeats from run to run.
  std::mt19937 random(7);
  const DrawnCard card = draw_card(std::string(invite_prefix) + "AbCdEfGhIjKlMnOp",
                                   "群聊：" + kGroup, line, CardStyle{}, typeface, random);
  return encode_jpeg(card.picture, 90);
}

}  // namespace

std::string local_date_before(int days) {
  time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: 126 and 11 mean December 2026. A negative `days`
  // gives a date ahead, which card_day relies on.
  return format_date(days_before({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, days));
}

std::string local_time_now() {
  time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  return format_date_time({{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                           local.tm_hour,
                           local.tm_min,
                           local.tm_sec});
}

Route notice_route(const std::string& text) { return {.target = "/yy/larkspur.txt", .body = text}; }

void check_offline_run(const ProcessResult& run, char separator) {
  EXPECT_EQ(run.status, 0);
  // The empty name is turned down only after the count was asked too, and the questions start
  // over. The second round, of 0 pages, closes with zeros, and the third prompt meets the end of
  // input.
  EXPECT_EQ(run.out, kBanner + kAskName + kAskCount + kEmptyAnswer + kBanner + kAskName +
                         kAskCount + closing(0, 0, 0, 0, 0, local_date_before(0), separator) +
                         kBanner + kAskName);
  // The private network sends every name to 127.0.0.1, where nothing listens.
  EXPECT_EQ(run.err.rfind("提示：无法读取软件公告（服务器拒绝连接，", 0), 0u) << run.err;
  // Together with the check of the beginning, this leaves the middle of the message free to
  // differ.
  EXPECT_TRUE(run.err.ends_with("），继续运行。\n")) << run.err;
}

// The limit is 7 days, so a post 2 days old is walked and one 9 days old is skipped. The card is
// encoded once, because the bytes served are also those the archived copy is compared with.
LocalForum::LocalForum()
    : recent_(local_date_before(2)),
      old_(local_date_before(9)),
      invitation_(invitation_card()),
      elsewhere_(encode_png(qr_picture({"https://example.com/g/x"}), false)) {}

// sig3 has no route and gets the server's 404. sig4 has none either, but it belongs to the old
// thread, so nothing should ask for it. The page at offset 50 ends the walk although kInput
// answers 3 to the count.
std::vector<Route> LocalForum::routes() const {
  return {notice_route("1.0\nhttps://tieba-cai.invalid/dl\n新版本\n欢迎使用"),
          {.target = kList + "0", .body = list_page({"/p/1", "/p/2"})},
          {.target = "/p/1", .body = thread_page(recent_, {"sig1", "sig2", "sig3"})},
          {.target = "/p/2", .body = thread_page(old_, {"sig4"})},
          {.target = kPicture + "sig1.jpg", .body = invitation_},
          {.target = kPicture + "sig2.jpg", .body = elsewhere_},
          {.target = kList + "50", .body = "<html>请输入验证码</html>"}};
}

std::string LocalForum::check_archive(const std::filesystem::path& work_dir) const {
  EXPECT_EQ(folder_entries(work_dir), std::vector<std::string>{"img_ewm"});
  // The page of codes beside the day's folder, with the one code's card.
  EXPECT_EQ(folder_entries(work_dir / "img_ewm"),
            (std::vector<std::string>{local_date_before(0), "index.html"}));
  const std::string page = read_file(work_dir / "img_ewm" / "index.html");
  // Equal first and last positions mean at most one card; with no card both are npos, which the
  // next check rules out.
  EXPECT_EQ(page.find("<article>"), page.rfind("<article>")) << page;
  EXPECT_NE(page.find("<article>"), std::string::npos) << page;
  const std::filesystem::path archive = work_dir / "img_ewm" / local_date_before(0);
  std::vector<std::string> archived = folder_entries(archive);
  const auto index = std::find(archived.begin(), archived.end(), "index.csv");
  EXPECT_NE(index, archived.end()) << "no index";
  if (index != archived.end()) archived.erase(index);
  // gtest's ASSERT macros need a void function, so this one returns by hand before archived[0]
  // could be read from an empty list.
  if (archived.size() != 1) {
    ADD_FAILURE() << "expected one archived picture, found " << archived.size();
    return "";
  }
  const std::string& name = archived[0];
  // The date in the name is the post's, not the run's: a run on 2026-12-18 expects a name ending
  // in _2026-12-16.jpg.
  EXPECT_TRUE(std::regex_match(name, std::regex("[a-z0-9]{16}_" + recent_ + "\\.jpg"))) << name;
  EXPECT_EQ(read_file(archive / name), invitation_);
  return name;
}

void LocalForum::check_index(const std::filesystem::path& work_dir,
                             const std::string& archived_name, const std::string& started,
                             const std::string& ended) const {
  const std::string index = read_file(work_dir / "img_ewm" / local_date_before(0) / "index.csv");
  const std::string header = std::string(byte_order_mark) + csv_line(index_header());
  // The time takes the first 19 characters after the header. The min keeps substr from throwing on
  // a file shorter than the header; the checks below fail instead.
  const std::string found = index.substr(std::min(header.size(), index.size()), 19);
  // Zero-padded and largest unit first, these strings sort as the times do.
  EXPECT_LE(started, found);
  EXPECT_LE(found, ended);
  // The time read back goes into the expected row, since only its range is known. `expiry` is the
  // post's date plus 7 days, so 5 days from today, while `card_expiry` is the date printed on the
  // card, 4 days from today.
  const IndexRow row{.found = found,
                     .file = archived_name,
                     .invitation = invite_prefix + std::string("AbCdEfGhIjKlMnOp"),
                     .thread = "https://tieba.baidu.com/p/1",
                     .post_date = recent_,
                     .expiry = local_date_before(-5),
                     .picture = pic_prefix + std::string("sig1.jpg"),
                     .title = "互粉 1",
                     .group_name = kGroup,
                     .card_expiry = format_date(card_day()),
                     .forum = "互粉"};
  EXPECT_EQ(index, header + csv_line(index_record(row, written_places())));
}

std::string LocalForum::expected_output(const std::string& archived_name, char separator) const {
  const std::string pictures = std::string(pic_prefix);
  // Only sig1 is followed by a detection line, yet the addresses of sig2 and sig3 are printed as
  // well.
  return "\n#################################\n\n欢迎使用\n" + kBanner + kAskName + kAskCount +
         "https://tieba.baidu.com/p/1\n" + recent_ + "\n" + pictures + "sig1.jpg\n" +
         "检测到微信二维码：" + archived_name + "\n" + pictures + "sig2.jpg\n" + pictures +
         "sig3.jpg\n" + "https://tieba.baidu.com/p/2\n帖子非近7天发布，跳过！\n" + kBlocked +
         closing(2, 1, 3, 1, 1, local_date_before(0), separator) + kBanner + kAskName;
}

void LocalForum::check_requests(const std::vector<SeenRequest>& requests) const {
  std::vector<std::string> targets;
  for (const auto& r : requests) {
    targets.push_back(r.target);
    // Pictures are expected over plain HTTP, everything else over TLS.
    EXPECT_EQ(r.tls, r.host != "tiebapic.baidu.com") << r.host << r.target;
    bool has_agent = false;
    for (const auto& [header, value] : r.headers) {
      EXPECT_NE(header, "Cookie");
      // Only the program's own value counts, so another User-Agent sent to a different host
      // doesn't fail the check.
      if (header == "User-Agent") has_agent = value == user_agent;
    }
    EXPECT_EQ(has_agent, r.host == "tieba.baidu.com") << r.host << r.target;
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"/yy/larkspur.txt", kList + "0", "/p/1",
                                               kPicture + "sig1.jpg", kPicture + "sig2.jpg",
                                               kPicture + "sig3.jpg", "/p/2", kList + "50"}));
}

}  // namespace tieba::testing
