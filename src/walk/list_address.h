// Addresses of the forum's pages.
#pragma once

#include <string>
#include <string_view>

namespace tieba {

// Every byte percent-encoded but A-Z a-z 0-9 - . _ ~.
std::string percent_encode(std::string_view text);

// The list page of forum `kw` that begins at thread offset `pn`.
std::string list_address(std::string_view kw, long long pn);

// The thread address for a link taken from a title block, or "" when the
// link does not begin with "/" (it could lead to another host) or holds a
// terminal control character (it is printed).
std::string thread_address(std::string_view link);

}  // namespace tieba
