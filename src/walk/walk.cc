// The forum walk: list pages, threads, the cutoff and the picture links.
#include <limits>
#include <string>

#include "control/settings.h"
#include "control/tieba_cai.h"
#include "platform/interrupt.h"
#include "walk/cutoff.h"
#include "walk/list_address.h"
#include "walk/patterns.h"

namespace tieba {
namespace {

constexpr long long kThreadsPerPage = 50;
constexpr std::size_t kMaxPageText = std::size_t{64} << 20;
constexpr long kPageTimeoutMs = 5 * 60 * 1000;  // a page trickling in fails like one that stalls

std::string fetch_page(Http& http, const std::string& url, const Headers& headers) {
  HttpOptions options;
  options.headers = headers;
  options.total_timeout_ms = kPageTimeoutMs;
  std::string text = page_text(http.get(url, options));
  if (text.size() > kMaxPageText) throw HttpError(url, "页面超过 64 MiB");
  return text;
}

void print_blocked_notice(Console& console) {
  console.line("");
  console.line(std::string(33, '!'));
  console.line("触发人机验证或者IP被封禁！，采集下一个贴吧请等待几分钟或者切换自己IP地址！");
  console.line(std::string(33, '!'));
  console.line("");
}

void print_closing(Console& console) {
  console.line("等待5秒继续采集下一个贴吧！");
  console.line("已经完成一个贴吧的微信群二维码采集！");
  console.line("采集的二维码请在软件运行目录下的文件夹查看！");
}

}  // namespace

void tieba_cai::ba_content(const std::string& kw, long long yeshu) {
  stats_ = {};
  bool blocked = false;
  for (long long ye = 0; ye < yeshu && !blocked; ++ye) {
    if (ye > std::numeric_limits<long long>::max() / kThreadsPerPage) break;
    walk_page(kw, ye, blocked);
  }
  print_closing(platform_.console);
  print_summary();
}

void tieba_cai::print_summary() {
  auto n = [](long long value) { return std::to_string(value); };
  platform_.console.line("本次统计：打开帖子" + n(stats_.threads) + "个，近期帖子" +
                         n(stats_.recent) + "个，检查图片" + n(stats_.pictures) + "张，未能读取" +
                         n(stats_.failed) + "张，发现微信群二维码" + n(stats_.codes) +
                         "个，存于 img_ewm/" + time1 + "/");
}

void tieba_cai::walk_page(const std::string& kw, long long ye, bool& blocked) {
  std::string page = fetch_page(platform_.http, list_address(kw, ye * kThreadsPerPage), headers);
  std::vector<std::string_view> blocks = find_title_blocks(page);
  if (blocks.empty()) {
    print_blocked_notice(platform_.console);
    blocked = true;
    return;
  }
  for (std::string_view block : blocks) {
    try {
      walk_thread(block);
      throw_if_interrupted();  // one that came while the thread was handled drops it
    } catch (...) {
      // The thread is dropped without a word; the walk goes on.
    }
  }
  platform_.sleeper.sleep_seconds(3);
}

void tieba_cai::walk_thread(std::string_view block) {
  std::optional<std::string_view> link = find_thread_link(block);
  std::string t_url = link ? thread_address(*link) : "";
  if (t_url.empty()) return;
  Console& console = platform_.console;
  console.line(t_url);
  ++stats_.threads;
  std::string page = fetch_page(platform_.http, t_url, headers);
  std::optional<std::string_view> tail = find_tail_text(page);
  std::optional<std::string_view> date = tail ? find_post_date(*tail) : std::nullopt;
  if (!date) return;
  std::string tail_info(*date);
  Date time7 = days_before(platform_.clock.today(), cutoff_days);
  if (posted_before(tail_info, time7)) {
    console.line("帖子非近7天发布，跳过！");
    return;
  }
  console.line(tail_info);
  ++stats_.recent;
  std::optional<std::string_view> body = find_post_body(page);
  if (!body) return;
  for (std::string_view signature : find_picture_signatures(*body)) {
    std::string jpg_url = pic_prefix + std::string(signature) + ".jpg";
    console.line(jpg_url);
    picture_step(jpg_url, tail_info);
  }
  platform_.sleeper.sleep_seconds(2);
}

void tieba_cai::picture_step(const std::string& jpg_url, const std::string& tail_info) {
  ++stats_.pictures;
  try {
    // get_img screens the download in memory, so no candidate file is left
    // in the working folder to delete.
    get_img(jpg_url, tail_info);
    throw_if_interrupted();
  } catch (...) {
    ++stats_.failed;  // the picture is skipped without a word
  }
}

}  // namespace tieba
