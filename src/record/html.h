// Pieces of the page of codes (page.h) made from text that comes from
// outside: a code, a forum page, a file name. The page is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tieba {

// `text` as HTML text or as a quoted attribute value: &, <, >, " and ' as
// character references; bytes that are not UTF-8 and control characters
// other than tab and line ends as U+FFFD, so that the page stays valid.
std::string html_escaped(std::string_view text);
// The same, added to `out`.
void append_escaped(std::string& out, std::string_view text);

// The length of the valid UTF-8 sequence at text[i], 0 when there is none.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// True for the only links the page makes: a web address (is_web_address:
// http or https, the scheme in any case) with something after the scheme
// and no control or other invisible character (shown_text.h).
bool is_link_address(const std::string& text);

// `name` as one segment of a relative address: every byte but letters,
// digits and -._~ percent-encoded, so that a name holding '/', '?', '#',
// '%' or ':' still names that file.
std::string address_segment(std::string_view name);
void append_address_segment(std::string& out, std::string_view name);

}  // namespace tieba
