#include "walk/walk.h"

#include <exception>
#include <limits>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "platform/utf8.h"
#include "walk/cutoff.h"
#include "walk/forum_site.h"
#include "walk/list_address.h"
#include "walk/patterns.h"
#include "walk/thread_title.h"

namespace tieba {
namespace {

constexpr std::size_t kMaxPageText = std::size_t{64} << 20;
constexpr long kPageTimeoutMs = 5 * 60 * 1000;  // a page trickling in fails like one that stalls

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

// One walk's state: its tools, what it sends, and what it has done so far.
class ForumWalk {
 public:
  ForumWalk(const WalkTools& tools, const Headers& headers, std::string_view forum,
            const PictureStep& picture_step)
      : tools_(tools), headers_(headers), forum_(forum), picture_step_(picture_step) {}

  // False when the page showed no title blocks (the blocked notice).
  bool walk_page(long long page_index);
  const WalkCounts& counts() const { return counts_; }

 private:
  std::string fetch_page(const std::string& url);
  std::string fetch_list_page(long long page_index);
  void handle_thread(std::string_view block);
  ThreadOutcome visit_thread(std::string_view block);
  void hand_on(const PictureLink& link);
  void say_skipped(const std::string& what);

  const WalkTools& tools_;
  const Headers& headers_;
  const std::string forum_;  // as the user typed it
  const PictureStep& picture_step_;
  WalkCounts counts_;
  std::string thread_;  // the address of the thread under way, once printed
};

std::string ForumWalk::fetch_page(const std::string& url) {
  HttpOptions options;
  options.headers = headers_;
  options.total_timeout_ms = kPageTimeoutMs;
  std::string text = page_text(tools_.http.get(url, options));
  if (text.size() > kMaxPageText) throw HttpError(url, "页面超过 64 MiB");
  return text;
}

// A list page that cannot be fetched ends the program: its line names the
// forum as typed, not the percent-encoded address.
std::string ForumWalk::fetch_list_page(long long page_index) {
  try {
    return fetch_page(list_address(forum_, page_index * threads_per_page));
  } catch (const HttpError& error) {
    throw Failure("无法打开贴吧“" + forum_ + "”的第 " + std::to_string(page_index + 1) + " 页（" +
                  error.reason() + "）");
  }
}

bool ForumWalk::walk_page(long long page_index) {
  const std::string page = fetch_list_page(page_index);
  const std::vector<std::string_view> blocks = find_title_blocks(page);
  if (blocks.empty()) {
    print_blocked_notice(tools_.console);
    return false;
  }
  for (std::string_view block : blocks) handle_thread(block);
  tools_.sleeper.sleep_seconds(page_pause_seconds);
  return true;
}

// Every failure within a thread drops that thread without a word, but for
// an interrupt, which is said; a dropped thread gets no pause.
void ForumWalk::handle_thread(std::string_view block) {
  thread_.clear();
  try {
    if (visit_thread(block) == ThreadOutcome::handled) {
      tools_.sleeper.sleep_seconds(thread_pause_seconds);
    }
    tools_.interrupts.throw_if_pending();  // one that came during the thread drops it
  } catch (const Interrupted&) {
    if (!thread_.empty()) say_skipped(thread_);
  } catch (...) {
    // ThreadOutcome::failed: nothing more is said or done for this thread.
  }
}

// On a line of its own after the "^C" that a terminal shows at the cursor.
void ForumWalk::say_skipped(const std::string& what) {
  tools_.console.line("");
  tools_.console.line("已跳过：" + what);
}

ThreadOutcome ForumWalk::visit_thread(std::string_view block) {
  const std::optional<std::string_view> link = find_thread_link(block);
  const std::string address = link ? thread_address(*link) : "";
  if (address.empty()) return ThreadOutcome::no_link;
  tools_.console.line(address);
  thread_ = address;
  ++counts_.threads;
  const std::string page = fetch_page(address);
  const std::optional<std::string_view> tail = find_tail_text(page);
  const std::optional<std::string_view> date = tail ? find_post_date(*tail) : std::nullopt;
  if (!date) return ThreadOutcome::no_date;
  const std::string post_date(*date);
  const Date cutoff_date = days_before(tools_.clock.today(), cutoff_days);
  if (posted_before(post_date, cutoff_date)) {
    tools_.console.line("帖子非近7天发布，跳过！");
    return ThreadOutcome::too_old;
  }
  tools_.console.line(post_date);
  ++counts_.recent;
  const std::optional<std::string_view> body = find_post_body(page);
  if (!body) return ThreadOutcome::no_body;
  const std::string title = thread_title(block);
  for (std::string_view signature : find_picture_signatures(*body)) {
    if (has_control_character(signature)) continue;  // it would reach the console
    hand_on({pic_prefix + std::string(signature) + ".jpg", post_date, address, title, forum_});
  }
  return ThreadOutcome::handled;
}

// Prints the link and screens it; whatever goes wrong drops this picture
// only. An interrupt that came while the step wrote what it found, which it
// finishes, stays for the next wait to take: it skips what comes next.
void ForumWalk::hand_on(const PictureLink& link) {
  tools_.console.line(link.url);
  ++counts_.pictures;
  PictureReport report{.read = false};
  try {
    report = picture_step_(link);
  } catch (const Interrupted&) {
    say_skipped(link.url);
  } catch (...) {
  }
  counts_.codes += report.codes;
  counts_.expired_by_card += report.expired_by_card;
  if (!report.read) ++counts_.unread;
  if (report.lost) ++counts_.lost;
}

}  // namespace

WalkCounts walk_forum(const WalkTools& tools, const Headers& headers, std::string_view forum,
                      long long pages, const PictureStep& picture_step) {
  ForumWalk walk(tools, headers, forum, picture_step);
  constexpr long long last_page = std::numeric_limits<long long>::max() / threads_per_page;
  for (long long page_index = 0; page_index < pages && page_index <= last_page; ++page_index) {
    if (!walk.walk_page(page_index)) break;
  }
  print_closing(tools.console);
  return walk.counts();
}

}  // namespace tieba
