#include "walk/patterns.h"

#include <cstddef>

#include "walk/forum_site.h"

namespace tieba {
namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr std::string_view kTitleOpen = R"(<div class="threadlist_title pull_left j_th_tit ">)";
constexpr std::string_view kDivClose = "</div>";
constexpr std::string_view kHref = R"(href=")";
constexpr std::string_view kTailWrap = R"(<div class="post-tail-wrap">)";
constexpr std::string_view kTailInfo = R"(<span class="tail-info">)";
constexpr std::string_view kTailClose = "</span></div>";
constexpr std::string_view kBodyOpen = R"(<div id="post_content_)";
constexpr std::string_view kBodyClass =
    R"(" class="d_post_content j_d_post_content " style="display:;">)";
constexpr std::string_view kPicPrefix = pic_prefix;
constexpr std::string_view kJpg = ".jpg";

struct Range {
  std::size_t begin;
  std::size_t end;
};

// The run after `open` (and `middle`, when given) up to `close`, each the
// first occurrence after the one before. A lazy run between literals always ends at the first
// occurrence of what follows it, and if that leaves nothing to close the
// match, no later opener can do better, so one pass decides.
std::optional<Range> delimited(std::string_view text, std::size_t from, std::string_view open,
                               std::string_view middle, std::string_view close) {
  std::size_t at = text.find(open, from);
  if (at == npos) return std::nullopt;
  at += open.size();
  if (!middle.empty()) {
    at = text.find(middle, at);
    if (at == npos) return std::nullopt;
    at += middle.size();
  }
  const std::size_t end = text.find(close, at);
  if (end == npos) return std::nullopt;
  return Range{at, end};
}

std::optional<std::string_view> first_run(std::string_view text, std::string_view open,
                                          std::string_view middle, std::string_view close) {
  const auto range = delimited(text, 0, open, middle, close);
  if (!range) return std::nullopt;
  return text.substr(range->begin, range->end - range->begin);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of `\d{4}-\d{1,2}-\d{1,2}` matched at `at` (greedy groups with
// backtracking), or 0.
std::size_t date_length_at(std::string_view text, std::size_t at) {
  auto digit = [&](std::size_t i) { return i < text.size() && is_digit(text[i]); };
  auto dash = [&](std::size_t i) { return i < text.size() && text[i] == '-'; };
  for (std::size_t i = at; i < at + 4; ++i) {
    if (!digit(i)) return 0;
  }
  std::size_t i = at + 4;
  if (!dash(i) || !digit(i + 1)) return 0;
  i += digit(i + 2) && dash(i + 3) ? 3 : 2;
  if (!dash(i) || !digit(i + 1)) return 0;
  i += digit(i + 2) ? 3 : 2;
  return i - at;
}

}  // namespace

std::vector<std::string_view> find_title_blocks(std::string_view page) {
  std::vector<std::string_view> blocks;
  std::size_t from = 0;
  while (const auto range = delimited(page, from, kTitleOpen, {}, kDivClose)) {
    blocks.push_back(page.substr(range->begin, range->end - range->begin));
    from = range->end + kDivClose.size();
  }
  return blocks;
}

std::optional<std::string_view> find_thread_link(std::string_view block) {
  return first_run(block, kHref, {}, "\"");
}

std::optional<std::string_view> find_tail_text(std::string_view page) {
  return first_run(page, kTailWrap, kTailInfo, kTailClose);
}

std::optional<std::string_view> find_post_date(std::string_view tail) {
  // Every match has a hyphen four characters in, so only those places are tried,
  // in order, which keeps the leftmost match first.
  for (std::size_t dash = tail.find('-', 4); dash != npos; dash = tail.find('-', dash + 1)) {
    if (const std::size_t length = date_length_at(tail, dash - 4)) {
      return tail.substr(dash - 4, length);
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> find_post_body(std::string_view page) {
  return first_run(page, kBodyOpen, kBodyClass, kDivClose);
}

std::vector<std::string_view> find_picture_signatures(std::string_view body) {
  std::vector<std::string_view> signatures;
  // The next ".jpg" and line feed at or after the current run's start; both
  // only move forward, so prefixes cut off by a line feed cost no rescans.
  std::size_t jpg = 0;
  std::size_t line_end = 0;
  std::size_t at = body.find(kPicPrefix);
  while (at != npos) {
    const std::size_t run = at + kPicPrefix.size();
    if (jpg != npos && jpg < run) jpg = body.find(kJpg, run);
    if (jpg == npos) break;
    if (line_end != npos && line_end < run) line_end = body.find('\n', run);
    if (line_end == npos || line_end > jpg) {
      signatures.push_back(body.substr(run, jpg - run));
      at = body.find(kPicPrefix, jpg + kJpg.size());
    } else {
      at = body.find(kPicPrefix, at + 1);
    }
  }
  return signatures;
}

}  // namespace tieba
