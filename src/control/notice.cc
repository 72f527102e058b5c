#include "control/notice.h"

#include <vector>

#include "platform/utf8.h"

namespace tieba {
namespace {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // The piece after the last newline counts as a line even when empty, so the result has at
    // least one element and read_notice can use lines[0] unchecked.
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

void require_lines(const std::vector<std::string_view>& lines, size_t needed) {
  if (lines.size() < needed) {
    throw NoticeUnreadable("只有 " + std::to_string(lines.size()) + " 行，需要 " +
                           std::to_string(needed) + " 行");
  }
}

std::vector<std::string_view> checked_lines(const HttpReply& reply) {
  if (reply.status < 200 || reply.status > 299) {
    throw NoticeUnreadable(http_status_reason(reply.status));
  }
  if (!is_valid_utf8(reply.body)) throw NoticeUnreadable("内容不是 UTF-8 文本");
  return split_lines(reply.body);
}

}  // namespace

Notice read_notice(const HttpReply& reply, const Version& own) {
  std::vector<std::string_view> lines = checked_lines(reply);
  std::optional<Version> newest = Version::parse(lines[0]);
  if (!newest) throw NoticeUnreadable("第 1 行不是版本号");
  Notice notice;
  if (*newest > own) {
    require_lines(lines, 3);
    notice.kind = Notice::Kind::update;
    notice.address = lines[1];
    notice.message = lines[2];
  } else {
    require_lines(lines, 4);
    if (lines[3] != "0") {
      notice.kind = Notice::Kind::announcement;
      notice.announcement = lines[3];
    }
  }
  return notice;
}

}  // namespace tieba
