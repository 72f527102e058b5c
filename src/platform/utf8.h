// UTF-8 checks and decoding.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tieba {

// The code points of the text; nullopt when it is not valid UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF are not).
std::optional<std::vector<char32_t>> decode_utf8(std::string_view text);

bool is_valid_utf8(std::string_view text);

}  // namespace tieba
