// UTF-8 checks and decoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tieba {

// The code points of the text; nullopt when it is not valid UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF are not).
std::optional<std::vector<char32_t>> decode_utf8(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The text with every byte that is not part of valid UTF-8 written as %XX
// (RFC 3986), so that an address stays one and the text becomes UTF-8.
std::string percent_encode_non_utf8(std::string_view text);

// The text with every byte that is not part of valid UTF-8 written as
// U+FFFD, for a text that is read rather than followed.
std::string replace_invalid_utf8(std::string_view text);

// True when the text holds a terminal control character: C0 (U+0000 to
// U+001F), DEL, or C1 (U+0080 to U+009F). A byte that is not part of valid
// UTF-8 counts as the character of its value, so a lone 0x9B is one too.
bool has_control_character(std::string_view text);

}  // namespace tieba
