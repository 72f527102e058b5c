// Gzip-compressed bodies for fixture routes that send Content-Encoding: gzip.
#pragma once

#include <string>
#include <string_view>

namespace tieba::testing {

std::string gzip(std::string_view bytes);

}  // namespace tieba::testing
