#include "control/notice_check.h"

#include <cstddef>
#include <optional>
#include <string>

#include "control/notice.h"
#include "control/settings.h"

namespace tieba {
namespace {

// The notice can name an address for the browser: it comes over TLS or not
// at all, redirects included. A small file, it has a minute to arrive.
HttpOptions notice_options() {
  HttpOptions options;
  options.connect_timeout_ms = 30000;
  options.stall_timeout_s = 60;
  options.total_timeout_ms = 60000;
  options.max_body = std::size_t{1} << 20;
  options.https_redirects_only = true;
  return options;
}

// nullopt, after a warning on standard error, when the notice can't be read:
// the program is then used as if there were no notice.
std::optional<Notice> fetch_notice(Platform& platform, const Version& own) {
  std::string reason;
  try {
    return read_notice(platform.http.get(notice_url, notice_options()), own);
  } catch (const HttpError& error) {
    reason = error.reason();
  } catch (const NoticeUnreadable& error) {
    reason = error.what();
  }
  platform.console.error_line("提示：无法读取软件公告（" + reason + "），继续运行。");
  return std::nullopt;
}

[[noreturn]] void update(Platform& platform, const Notice& notice) {
  platform.console.line(notice.message + notice.address);
  platform.sleeper.sleep_seconds(3);
  if (is_web_address(notice.address)) platform.browser.open(notice.address);
  throw EndProgram{0};
}

void announce(Console& console, const std::string& announcement) {
  console.line("");
  console.line(std::string(33, '#'));
  console.line("");
  console.line(announcement);
}

}  // namespace

void check_notice(Platform& platform, const std::string& own_version) {
  std::optional<Notice> notice = fetch_notice(platform, Version::parse(own_version).value());
  if (!notice) return;
  if (notice->kind == Notice::Kind::update) update(platform, *notice);
  if (notice->kind == Notice::Kind::announcement) announce(platform.console, notice->announcement);
}

}  // namespace tieba
