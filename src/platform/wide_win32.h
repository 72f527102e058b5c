// UTF-8 and UTF-16 text for the Windows interfaces.
#pragma once

#include <string>
#include <string_view>

namespace tieba {

// Malformed input becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace tieba
