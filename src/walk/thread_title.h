// The title of a thread as its list page shows it, for the index.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tieba {

// A title keeps at most this many bytes, cut at a character.
inline constexpr std::size_t max_title_bytes = 400;

// The text of the title block's link (the element that holds the first
// `href="`): its markup taken out, character references read, each run of
// white space and control characters made one blank and the ends trimmed,
// bytes that are not UTF-8 replaced by U+FFFD. Empty when there is no link.
std::string thread_title(std::string_view block);

}  // namespace tieba
