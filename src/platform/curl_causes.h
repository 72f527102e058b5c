// The common causes of libcurl's failures, in words for the user.
#pragma once

#include <curl/curl.h>

#include <string_view>

namespace tieba {

// The cause of a transfer that ended with `code`; `os_error` is the system's
// code for a failed connection (CURLINFO_OS_ERRNO, 0 when none), which tells
// a refusal and a missing network from other failures to connect. Empty
// where there is no common cause to name.
std::string_view curl_cause(CURLcode code, long os_error);

}  // namespace tieba
