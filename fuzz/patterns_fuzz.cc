// One input through everything the walk reads out of its pages, taken both
// as a list page and as a thread page: title blocks, thread links and their
// addresses, the tail, the post date and the cutoff, the post body and its
// picture signatures, and the list address with the input as forum name.
// Each answer is checked against what the matcher's contract says of it; a
// violation traps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/utf8.h"
#include "testing/forum_pages.h"
#include "testing/fuzz_seeds.h"
#include "walk/cutoff.h"
#include "walk/forum_site.h"
#include "walk/list_address.h"
#include "walk/patterns.h"

namespace {

namespace t = tieba::testing;

constexpr std::string_view kTitleOpen = R"(<div class="threadlist_title pull_left j_th_tit ">)";
constexpr std::string_view kDivClose = "</div>";
constexpr std::string_view kHref = R"(href=")";
constexpr std::size_t npos = std::string_view::npos;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::uintptr_t address(const char* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The part lies inside the whole; returns its offset there.
std::size_t offset_in(std::string_view whole, std::string_view part) {
  check(address(part.data()) >= address(whole.data()));
  const std::size_t at = address(part.data()) - address(whole.data());
  check(at <= whole.size() && part.size() <= whole.size() - at);
  return at;
}

// `part` lies inside `whole`, right after `before` and right before `after`.
std::size_t check_run(std::string_view whole, std::string_view part, std::string_view before,
                      std::string_view after) {
  const std::size_t at = offset_in(whole, part);
  check(at >= before.size() && whole.substr(at - before.size(), before.size()) == before);
  check(whole.substr(at + part.size()).starts_with(after));
  return at;
}

// Runs in order, each after the end of the one before and its closer.
void check_in_order(std::string_view whole, const std::vector<std::string_view>& runs,
                    std::string_view open, std::string_view close) {
  std::size_t free_from = 0;
  for (std::string_view run : runs) {
    const std::size_t at = check_run(whole, run, open, close);
    check(at - open.size() >= free_from);
    check(run.find(close) == npos);  // the shortest run
    free_from = at + run.size() + close.size();
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// C0, DEL, and C1 written as UTF-8 (C2 80 to C2 9F).
bool has_c0_del_or_c1(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// The groups of a date dddd-d(d)-d(d), read without the matcher's help.
std::tuple<int, int, int> date_groups(std::string_view date) {
  int groups[3] = {0, 0, 0};
  int lengths[3] = {0, 0, 0};
  int group = 0;
  for (char c : date) {
    if (c == '-') {
      check(++group < 3);
      continue;
    }
    check(is_digit(c));
    groups[group] = groups[group] * 10 + (c - '0');
    ++lengths[group];
  }
  check(group == 2 && lengths[0] == 4);
  check(lengths[1] >= 1 && lengths[1] <= 2 && lengths[2] >= 1 && lengths[2] <= 2);
  return {groups[0], groups[1], groups[2]};
}

void check_date(std::string_view tail, std::string_view date) {
  const std::size_t at = offset_in(tail, date);
  const auto [year, month, day] = date_groups(date);
  // The last group takes two digits when two follow.
  const std::string_view after = tail.substr(at + date.size());
  if (date.size() - date.rfind('-') == 2) check(after.empty() || !is_digit(after.front()));
  const std::string tail_info(date);  // as the walk hands it on
  check(!tieba::posted_before(tail_info, {year, month, day}));
  check(tieba::posted_before(tail_info, {year, month, day + 1}));
  check(tieba::posted_before(tail_info, {year, month + 1, 0}));
  check(!tieba::posted_before(tail_info, {year - 1, 12, 31}));
  const tieba::Date cutoff = tieba::days_before({2026, 12, 18}, tieba::cutoff_days);
  check(tieba::posted_before(tail_info, cutoff) ==
        (std::tie(year, month, day) < std::tie(cutoff.year, cutoff.month, cutoff.day)));
}

void as_list_page(std::string_view page) {
  const std::vector<std::string_view> blocks = tieba::find_title_blocks(page);
  check_in_order(page, blocks, kTitleOpen, kDivClose);
  std::size_t from = 0;  // each block is the leftmost match after the one before, and none is left
  for (std::string_view block : blocks) {
    check(page.find(kTitleOpen, from) + kTitleOpen.size() == offset_in(page, block));
    from = offset_in(page, block) + block.size() + kDivClose.size();
  }
  const std::size_t next = page.find(kTitleOpen, from);
  check(next == npos || page.find(kDivClose, next + kTitleOpen.size()) == npos);
  for (std::string_view block : blocks) {
    const std::optional<std::string_view> link = tieba::find_thread_link(block);
    const std::size_t href = block.find(kHref);
    check(link.has_value() == (href != npos && block.find('"', href + kHref.size()) != npos));
    if (!link) continue;
    check(check_run(block, *link, kHref, "\"") == href + kHref.size());
    check(link->find('"') == npos);
    const std::string url = tieba::thread_address(*link);
    if (link->starts_with('/') && !tieba::has_control_character(*link)) {
      check(url.starts_with(std::string(tieba::tieba_base) + "/"));
      check(url == tieba::tieba_base + std::string(*link));
    } else {
      check(url.empty());
    }
    // What the walk prints holds no terminal control character.
    check(!has_c0_del_or_c1(url));
  }
}

void as_thread_page(std::string_view page) {
  if (const auto tail = tieba::find_tail_text(page)) {
    check_run(page, *tail, R"(<span class="tail-info">)", "</span></div>");
    check(page.find(R"(<div class="post-tail-wrap">)") < offset_in(page, *tail));
    if (const auto date = tieba::find_post_date(*tail)) check_date(*tail, *date);
    tieba::posted_before(*tail, {2026, 12, 10});  // any text, for memory faults only
  }
  if (const auto body = tieba::find_post_body(page)) {
    check_run(page, *body, R"(" class="d_post_content j_d_post_content " style="display:;">)",
              kDivClose);
    check(body->find(kDivClose) == npos);
    const std::vector<std::string_view> signatures = tieba::find_picture_signatures(*body);
    check_in_order(*body, signatures, tieba::pic_prefix, ".jpg");
    for (std::string_view signature : signatures) {
      check(signature.find('\n') == npos);
    }
  }
}

// Percent-encoding keeps the unreserved bytes and writes every other as %XX.
std::string percent_decode(std::string_view encoded) {
  auto hex = [](char c) {
    check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    return c <= '9' ? c - '0' : c - 'A' + 10;
  };
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c != '%') {
      const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) ||
                              c == '-' || c == '.' || c == '_' || c == '~';
      check(unreserved);
      out += c;
      continue;
    }
    check(i + 2 < encoded.size());
    out += static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
    i += 2;
  }
  return out;
}

void as_forum_name(std::string_view kw) {
  const long long pn = static_cast<long long>(kw.size()) * 50;
  const std::string url = tieba::list_address(kw, pn);
  const std::string head = std::string(tieba::tieba_base) + "/f?kw=";
  const std::string tail = "&ie=utf-8&pn=" + std::to_string(pn);
  check(url.starts_with(head) && url.ends_with(tail) && url.size() >= head.size() + tail.size());
  check(percent_decode(std::string_view(url).substr(head.size(),
                                                    url.size() - head.size() - tail.size())) == kw);
}

t::Seeds make_seeds() {
  const std::string sig = "f3e2b1a0c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9/0123456789abcdef";
  return {
      {"list", t::list_page({"/p/7001", "/p/7002?pid=1", "//elsewhere.example/p/1", "p/3"})},
      {"list-empty", t::list_page({})},
      {"thread", t::thread_page("2026-12-15", {sig, sig + "x"})},
      {"thread-short-date", t::thread_page("2026-1-5", {})},
      {"thread-long-date", t::thread_page("12026-12-151", {"a\nb", ""})},
      {"both", t::list_page({"/p/1"}) + t::thread_page("2026-3-07", {sig})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  as_list_page(page);
  as_thread_page(page);
  as_forum_name(page);
  return 0;
}
