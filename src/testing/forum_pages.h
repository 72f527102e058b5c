// Pages shaped like the forum's markup, for tests.
#pragma once

#include <string>
#include <vector>

namespace tieba::testing {

// A thread list with one title block per link.
std::string list_page(const std::vector<std::string>& thread_links);

// A thread page whose opening post carries `date` in its tail and links to
// the given picture signatures (each becomes pic_prefix + sig + ".jpg").
std::string thread_page(const std::string& date, const std::vector<std::string>& signatures);

}  // namespace tieba::testing
