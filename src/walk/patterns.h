// The matchers that take a forum page apart. Each runs in time linear in
// its input and returns views into it. Runs named "shortest" end at the
// first occurrence of what follows them; matches are taken left to right
// without overlap.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tieba {

// List page: every run between `<div class="threadlist_title pull_left j_th_tit ">`
// and the next `</div>` (across lines).
std::vector<std::string_view> find_title_blocks(std::string_view page);

// Title block: the run between the first `href="` and the next `"`.
std::optional<std::string_view> find_thread_link(std::string_view block);

// Thread page: after the first `<div class="post-tail-wrap">`, the run between
// the next `<span class="tail-info">` and the next `</span></div>`.
std::optional<std::string_view> find_tail_text(std::string_view page);

// Tail text: the first dddd-d(d)-d(d), each one-or-two group taking two
// digits when two follow.
std::optional<std::string_view> find_post_date(std::string_view tail);

// Thread page: the first `<div id="post_content_`, a shortest run,
// `" class="d_post_content j_d_post_content " style="display:;">`, then the
// run up to the next `</div>`; returns that second run.
std::optional<std::string_view> find_post_body(std::string_view page);

// Post body: every run between `pic_prefix` and the next `.jpg` on the same
// line (the run holds no line feed).
std::vector<std::string_view> find_picture_signatures(std::string_view body);

}  // namespace tieba
