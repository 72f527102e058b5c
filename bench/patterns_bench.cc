// Throughput of the page matchers on generated forum pages of 1, 4 and 16 MiB,
// and on hostile pages that would make a backtracking matcher go quadratic.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "walk/forum_site.h"
#include "walk/patterns.h"

namespace tieba {
namespace {

// These five fragments go into both the generated pages and the hostile ones. If the markup the
// matchers look for changes, they must change with it: run() reports a generated page that no
// longer matches, but a hostile page of stale markup would still pass as one without a match.
const std::string kTitle = R"(<div class="threadlist_title pull_left j_th_tit ">)";
const std::string kWrap = R"(<div class="post-tail-wrap">)";
const std::string kInfo = R"(<span class="tail-info">)";
const std::string kBody = R"(<div id="post_content_)";
const std::string kClass = R"(" class="d_post_content j_d_post_content " style="display:;">)";

// Adds whole pieces only, so the result can pass `size` by less than one piece, which the reserve
// covers. The 50 bytes of kTitle repeated for 1 MiB give 20,972 copies, 1,048,600 bytes. An empty
// piece would never end the loop.
std::string repeat_to(std::string_view piece, std::size_t size) {
  std::string out;
  out.reserve(size + piece.size());
  while (out.size() < size) out += piece;
  return out;
}

// Script and style noise as it stands around the posts of a real page.
std::string filler(std::mt19937_64& rng, std::size_t size) {
  std::string out;
  while (out.size() < size) {
    out += "<script>PageData.user = {\"id\": " + std::to_string(rng() % 100000000) +
           ", \"name\": \"\\u5927\", \"time\": \"2026-0" + std::to_string(rng() % 9 + 1) +
           "\"};</script>\n<link rel=\"stylesheet\" href=\"//tb1.bdstatic.com/tb/_/frs_" +
           std::to_string(rng() % 1000) +
           ".css\" />\n<div class=\"head_inner\"><a href=\"/\">贴吧</a></div>\n";
  }
  return out;
}

std::string list_item(std::mt19937_64& rng) {
  // Ten digits, 7000000000 to 7999999999; the same id stands in data-field and in the link.
  const std::string id = std::to_string(7000000000 + rng() % 1000000000);
  const std::string replies = std::to_string(rng() % 500);
  return "<li class=\" j_thread_list clearfix thread_item_box\" data-field='{\"id\":" + id +
         ",\"author_name\":\"x\",\"reply_num\":" + replies +
         "}' >\n<div class=\"t_con cleafix\">\n<div class=\"col2_left j_threadlist_li_left\">\n"
         "<span class=\"threadlist_rep_num center_text\" title=\"回复\">" +
         replies +
         "</span>\n</div>\n<div class=\"col2_right j_threadlist_li_right \">\n"
         "<div class=\"threadlist_lz clearfix\">\n" +
         kTitle + "\n<a rel=\"noreferrer\" href=\"/p/" + id +
         "\" title=\"互粉互赞，进群交流\" target=\"_blank\" class=\"j_th_tit "
         "\">互粉互赞，进群交流</a>\n"
         "</div><div class=\"threadlist_author pull_right\">\n<span class=\"tb_icon_author \" "
         "title=\"主题作者: x\"><a href=\"/home/main?id=tb.1\">x</a></span>\n</div>\n</div>\n"
         "<div class=\"threadlist_abs threadlist_abs_onlyline \">加群看图</div>\n</div>\n</li>\n";
}

std::string list_page(std::size_t size) {
  // Seeded with the size, so that the same build searches the same text in every run.
  std::mt19937_64 rng(size);
  std::string page = "<!DOCTYPE html><html><head><title>贴吧</title></head><body>\n";
  page += filler(rng, size / 16);
  page += "<ul id=\"thread_list\" class=\"threadlist_bright j_threadlist_bright\">\n";
  while (page.size() < size) page += list_item(rng);
  return page + "</ul></body></html>\n";
}

std::string picture(std::mt19937_64& rng) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string sign;
  for (int i = 0; i < 40; ++i) sign += kHex[rng() % 16];
  return "<img class=\"BDE_Image\" src=\"" + std::string(pic_prefix) + sign + "/" + sign +
         ".jpg\" size=\"" + std::to_string(rng() % 100000) +
         "\" width=\"560\" height=\"560\"><br>扫码进群<br>\n";
}

std::string tail(std::string_view date) {
  // Of the three tail-info spans only the last holds a date, so a search for it has to get past
  // the first two.
  return kWrap + kInfo + "来自Android客户端</span>" + kInfo + "1楼</span>" + kInfo +
         std::string(date) + " 10:00</span></div>\n";
}

// Noise, then an opening post whose body holds half the page, its tail, and
// replies: the body and tail searches both cross three quarters of the page.
std::string thread_page(std::size_t size) {
  std::mt19937_64 rng(size + 1);
  std::string page = "<!DOCTYPE html><html><head><title>求互粉</title></head><body>\n";
  page += filler(rng, size / 4);
  page += kBody + "150000000001" + kClass + "进群的看这里<br>\n";
  // Counted from the end of the opening tag. For 1 MiB: about 256 KiB of noise, 512 KiB of
  // pictures, the tail near 768 KiB, and replies for the rest.
  const std::size_t body_end = page.size() + size / 2;
  while (page.size() < body_end) page += picture(rng);
  page += "</div><br></cc>\n" + tail("2026-01-05");
  while (page.size() < size) {
    page += kBody + std::to_string(150000000002 + rng() % 1000) + kClass + "顶<br>" + picture(rng) +
            "</div>\n" + tail("2026-01-06");
  }
  return page;
}

// Tail-info spans full of digits and hyphens with the date only at the end.
std::string tail_text(std::size_t size) {
  // Near misses of a date: "12-31" has no year, and "2026-123" has a third digit where the second
  // hyphen belongs.
  std::string text = repeat_to("1楼</span><span class=\"tail-info\">12-31 10:00 2026-123 ", size);
  return text + "2026-01-05 10:00";
}

// Every copy opens a block that nothing closes. A matcher that ran to the end of the text from
// each of the 20,972 openings in 1 MiB would read about 11 GB.
std::string hostile_title(std::size_t size) { return repeat_to(kTitle, size); }
// Each "href=" is followed by another "href", not by a quote, and no thread path stands anywhere.
std::string hostile_link(std::size_t size) { return repeat_to("href=href'", size); }
std::string hostile_tail(std::size_t size) { return repeat_to(kWrap + kInfo, size); }
// Neither inside a piece nor across the seam of two do four, two and two digits stand joined by
// single hyphens.
std::string hostile_date(std::size_t size) { return repeat_to("2026-123-1234567--1-", size); }
std::string hostile_body(std::size_t size) { return repeat_to(kBody + "1" + kClass, size); }
// Prefixes on one line with the only ".jpg" after the line feed.
std::string hostile_pictures(std::size_t size) {
  // A search that crossed the line feed would reach ".jpg" and match, which run() reports as an
  // error.
  return repeat_to(std::string(pic_prefix) + "x", size) + "\n.jpg";
}

// Makes each page once per generator and size, since the library may call a benchmark function
// several times and several benchmarks share thread_page. The reference stays good until the
// program exits: adding to a std::map does not move its other entries. There is no lock, so calls
// must come from one thread.
const std::string& cached(std::string (*make)(std::size_t), std::size_t size) {
  static std::map<std::pair<std::string (*)(std::size_t), std::size_t>, std::string> pages;
  auto [it, fresh] = pages.try_emplace({make, size});
  if (fresh) it->second = make(size);
  return it->second;
}

// Only presence counts: an optional holding an empty view is still a match.
bool found(const std::optional<std::string_view>& result) { return result.has_value(); }
bool found(const std::vector<std::string_view>& result) { return !result.empty(); }

// A generated page must give a match, a hostile one none; otherwise the
// figures would measure a generator fault. Each iteration searches another
// copy, over 64 MiB of copies in all, so that no size runs from a warm cache
// and the times of the sizes compare byte for byte, as a page fresh off the
// network would.
template <typename Find>
void run(benchmark::State& state, std::string_view text, Find find, bool hostile = false) {
  // Both wrong cases in one test: a match on a hostile page, or none on a generated one. It also
  // has to stop an empty text, by whose length the next step divides.
  if (found(find(text)) == hostile) {
    state.SkipWithError(hostile ? "hostile page matched" : "generated page did not match");
    return;
  }
  // The division rounds down, so the added copy takes the total past 64 MiB: a page slightly over
  // 16 MiB gives 3 + 1 = 4 copies.
  const std::vector<std::string> copies((64 << 20) / text.size() + 1, std::string(text));
  std::size_t next = 0;
  for (auto _ : state) {
    auto result = find(copies[next]);
    benchmark::DoNotOptimize(result);
    next = (next + 1) % copies.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

std::size_t size_of(const benchmark::State& state) {
  // The argument counts MiB: 16 becomes 16,777,216 bytes.
  return static_cast<std::size_t>(state.range(0)) << 20;
}

void BM_TitleBlocks(benchmark::State& state) {
  run(state, cached(list_page, size_of(state)), find_title_blocks);
}

// The link of every title block of a list page, found beforehand, per byte
// of the page.
void BM_ThreadLinks(benchmark::State& state) {
  const std::string& page = cached(list_page, size_of(state));
  std::vector<std::pair<std::size_t, std::size_t>> blocks;
  for (std::string_view block : find_title_blocks(page)) {
    // Kept as offsets, because the views point into the cached page while run() searches copies at
    // other addresses; the same offsets hold in every copy.
    blocks.emplace_back(block.data() - page.data(), block.size());
  }
  run(state, page, [&blocks](std::string_view copy) {
    std::vector<std::string_view> links;
    for (const auto& [at, size] : blocks) {
      if (const auto link = find_thread_link(copy.substr(at, size))) links.push_back(*link);
    }
    return links;
  });
}

void BM_TailText(benchmark::State& state) {
  run(state, cached(thread_page, size_of(state)), find_tail_text);
}

void BM_PostDate(benchmark::State& state) {
  run(state, cached(tail_text, size_of(state)), find_post_date);
}

void BM_PostBody(benchmark::State& state) {
  run(state, cached(thread_page, size_of(state)), find_post_body);
}

void BM_PictureSignatures(benchmark::State& state) {
  // The body is found outside the timed loop and is a view into the cached page. It is about half
  // the page, and the throughput counts its bytes, not the page's.
  const auto body = find_post_body(cached(thread_page, size_of(state)));
  run(state, body.value_or(""), find_picture_signatures);
}

void BM_HostileTitleBlocks(benchmark::State& state) {
  run(state, cached(hostile_title, size_of(state)), find_title_blocks, true);
}

void BM_HostileThreadLink(benchmark::State& state) {
  run(state, cached(hostile_link, size_of(state)), find_thread_link, true);
}

void BM_HostileTailText(benchmark::State& state) {
  run(state, cached(hostile_tail, size_of(state)), find_tail_text, true);
}

void BM_HostilePostDate(benchmark::State& state) {
  run(state, cached(hostile_date, size_of(state)), find_post_date, true);
}

void BM_HostilePostBody(benchmark::State& state) {
  run(state, cached(hostile_body, size_of(state)), find_post_body, true);
}

void BM_HostilePictureSignatures(benchmark::State& state) {
  run(state, cached(hostile_pictures, size_of(state)), find_picture_signatures, true);
}

void page_sizes(benchmark::internal::Benchmark* b) {
  // With 16 times the text, a linear matcher keeps its bytes per second, while a quadratic one
  // takes about 256 times as long.
  b->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TitleBlocks)->Apply(page_sizes);
BENCHMARK(BM_ThreadLinks)->Apply(page_sizes);
BENCHMARK(BM_TailText)->Apply(page_sizes);
BENCHMARK(BM_PostDate)->Apply(page_sizes);
BENCHMARK(BM_PostBody)->Apply(page_sizes);
BENCHMARK(BM_PictureSignatures)->Apply(page_sizes);
BENCHMARK(BM_HostileTitleBlocks)->Apply(page_sizes);
BENCHMARK(BM_HostileThreadLink)->Apply(page_sizes);
BENCHMARK(BM_HostileTailText)->Apply(page_sizes);
BENCHMARK(BM_HostilePostDate)->Apply(page_sizes);
BENCHMARK(BM_HostilePostBody)->Apply(page_sizes);
BENCHMARK(BM_HostilePictureSignatures)->Apply(page_sizes);

}  // namespace
}  // namespace tieba
